/*
 * Runs a formula plugin and a coloring plugin over one shared record, a point at a time. select()
 * lets both set up the record and fetches the coloring's functions from its slots, so it comes
 * before run(). run() writes the inputs, calls both starts, then alternates formula and coloring
 * steps until the point escapes, the coloring stops it or maxiter is reached. release() calls the
 * coloring's release function if there is one.
 */
#include "host/orbit.h"

namespace fhost {

OrbitDriver::OrbitDriver(const Library &formula, int formulaEntry, const Library &coloring, int coloringEntry)
    : formula_(formula), coloring_(coloring), formulaEntry_(formula.entry(formulaEntry)),
      coloringEntry_(coloring.entry(coloringEntry)), layout_(&layoutOfLibrary(coloring.name()))
{
}

void OrbitDriver::select()
{
    const RecordLayout &l = *layout_;
    // Zeroed first, so that a slot the plugins leave alone does not still hold an earlier
    // selection's value.
    for (int slot : {l.finalSlot, l.dialogSlot, l.releaseSlot})
        if (slot >= 0)
            record.put<PluginWord>(slot, 0);
    formulaEntry_.select(record.data());
    coloringEntry_.select(record.data());
    // finalSlot is used unchecked, so a layout must have it; the other two may be -1 and then give
    // null.
    final_ = coloring_.slotEntry(record.get<PluginWord>(l.finalSlot));
    dialog_ = l.dialogSlot >= 0 ? coloring_.slotDialog(record.get<PluginWord>(l.dialogSlot)) : nullptr;
    release_ = l.releaseSlot >= 0 ? coloring_.slotEntry(record.get<PluginWord>(l.releaseSlot)) : nullptr;
}

void OrbitDriver::release()
{
    if (release_)
        release_(record.data());
}

void OrbitDriver::writeInputs(const OrbitInput &in)
{
    const OrbitParams &p = params;
    record.put(offsetof(ContextRecord, zx), in.zx);
    record.put(offsetof(ContextRecord, zy), in.zy);
    record.put(offsetof(ContextRecord, cx), in.cx);
    record.put(offsetof(ContextRecord, cy), in.cy);
    record.put(offsetof(ContextRecord, hostPair), p.hostPair[0]);
    record.put(offsetof(ContextRecord, hostPair) + 8, p.hostPair[1]);
    record.put(offsetof(ContextRecord, hostPointX), in.px);
    record.put(offsetof(ContextRecord, hostPointY), in.py);
    record.put(offsetof(ContextRecord, derivativeOffset), p.derivativeOffset);
    record.put(offsetof(ContextRecord, z4) + 16, p.z3);
    record.put(offsetof(ContextRecord, z4) + 24, p.z4);
    record.put(offsetof(ContextRecord, c3), p.c3);
    record.put(offsetof(ContextRecord, c4), p.c4);
    record.put(offsetof(ContextRecord, algebraSelector), int32_t(p.algebraSelector));
    record.put(int(offsetof(ContextRecord, work) + offsetof(WorkAreaNamed, juliaFlag)), int32_t(p.juliaFlag));

    const RecordLayout &l = *layout_;
    // The type of v sets what is stored, hence the int32_t casts on the integer fields below.
    auto putIf = [&](int offset, auto v) {
        if (offset >= 0)
            record.put(offset, v);
    };
    putIf(l.modeCode, p.modeCode);
    putIf(l.bailout, p.bailout);
    putIf(l.param3, p.param3);
    putIf(l.width, p.width);
    putIf(l.param2, p.param2);
    putIf(l.magnify, p.magnify);
    putIf(l.intParam, int32_t(p.intParam));
    putIf(l.maxiter, int32_t(p.maxiter));
    putIf(l.iteration, int32_t(0));
    // Without this reset, a stop flag left by the last orbit could end this one after its first
    // step.
    putIf(l.bailOut, int32_t(0));
}

OrbitResult OrbitDriver::run(const OrbitInput &in)
{
    const RecordLayout &l = *layout_;
    writeInputs(in);
    void *rec = record.data();
    // The formula start runs first: newtonforms reads juliaFlag, which lies in the coloring's
    // work area, and one coloring start reads the formula's zn.
    formulaEntry_.start(rec);
    coloringEntry_.start(rec);

    const PluginEntryFn formulaStep = formulaEntry_.iterate;
    const PluginEntryFn coloringStep = coloringEntry_.iterate;
    const double bailout = params.bailout;
    const int maxiter = params.maxiter;
    int count = 0;
    bool escaped = false;
    while (count < maxiter) {
        formulaStep(rec);
        // The coloring sees a zero-based index during the loop, and the final function sees the
        // count: an escape on the third step gives 0, 1, 2, then 3.
        record.put(l.iteration, int32_t(count));
        coloringStep(rec);
        ++count;
        const double x = record.get<double>(0), y = record.get<double>(8);
        // bailout is compared with the squared modulus: 4 means radius 2. A NaN compares false and
        // so never counts as escaped.
        if (x * x + y * y > bailout) {
            escaped = true;
            break;
        }
        // A stop by the coloring leaves escaped false, unless the point passed the bailout in the
        // same step, which is tested first.
        if (l.bailOut >= 0 && record.get<int32_t>(l.bailOut) != 0)
            break;
    }
    record.put(l.iteration, int32_t(count));
    if (final_)
        final_(rec);
    // Read after the final function, so that the colours include what it writes. With maxiter 0 no
    // step runs, but the starts and the final function still do.
    return {count, escaped, record.get<double>(l.colorMean), record.get<double>(l.color1), record.get<double>(l.color2),
            record.get<double>(l.color3)};
}

}  // namespace fhost
