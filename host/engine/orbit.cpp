#include "host/engine/orbit.h"

#include <cstring>
#include <type_traits>

namespace fhost {

bool isBareReturn(PluginEntryFn fn)
{
    if (!fn)
        return false;
    const auto *code = reinterpret_cast<const uint8_t *>(fn);
    static const uint8_t endbr64[4] = {0xf3, 0x0f, 0x1e, 0xfa};
    if (std::memcmp(code, endbr64, sizeof endbr64) == 0)
        code += sizeof endbr64;
    if (code[0] == 0xf3 && code[1] == 0xc3)  // rep ret
        return true;
    return code[0] == 0xc3 || code[0] == 0xc2;
}

OrbitDriver::OrbitDriver(const Library &formula, int formulaEntry, const Library &coloring, int coloringEntry)
    : coloring_(coloring), formulaEntry_(formula.entry(formulaEntry)),
      coloringEntry_(coloring.entry(coloringEntry)), layout_(&fullLayout)
{
}

void OrbitDriver::select()
{
    for (int slot : {fullLayout.finalSlot, fullLayout.dialogSlot, fullLayout.releaseSlot, compactLayout.finalSlot})
        record.put<PluginWord>(slot, 0);
    formulaEntry_.select(record.data());
    coloringEntry_.select(record.data());
    layout_ = &layoutAfterSelect(record.bytes);
    const RecordLayout &l = *layout_;
    final_ = coloring_.slotEntry(record.get<PluginWord>(l.finalSlot));
    if (isBareReturn(final_))
        final_ = nullptr;
    formulaStart_ = isBareReturn(formulaEntry_.start) ? nullptr : formulaEntry_.start;
    coloringStart_ = isBareReturn(coloringEntry_.start) ? nullptr : coloringEntry_.start;
    coloringIterate_ = isBareReturn(coloringEntry_.iterate) ? nullptr : coloringEntry_.iterate;
    dialog_ = l.dialogSlot >= 0 ? coloring_.slotDialog(record.get<PluginWord>(l.dialogSlot)) : nullptr;
    release_ = l.releaseSlot >= 0 ? coloring_.slotEntry(record.get<PluginWord>(l.releaseSlot)) : nullptr;
}

void OrbitDriver::release()
{
    if (release_)
        release_(record.data());
}

namespace {

// Inlined where the layout is a constant (every orbit's begin), its offsets and the checks for
// fields a layout lacks are folded away.
[[gnu::always_inline]] inline void putParams(Record &record, const OrbitParams &p, const RecordLayout &l)
{
    record.put(offsetof(ContextRecord, hostPair), p.hostPair[0]);
    record.put(offsetof(ContextRecord, hostPair) + 8, p.hostPair[1]);
    record.put(offsetof(ContextRecord, derivativeOffset), p.derivativeOffset);
    record.put(offsetof(ContextRecord, z4) + 16, p.z3);
    record.put(offsetof(ContextRecord, z4) + 24, p.z4);
    record.put(offsetof(ContextRecord, c3), p.c3);
    record.put(offsetof(ContextRecord, c4), p.c4);
    record.put(offsetof(ContextRecord, algebraSelector), int32_t(p.algebraSelector));
    record.put(int(offsetof(ContextRecord, work) + offsetof(WorkAreaNamed, juliaFlag)), int32_t(p.juliaFlag));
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
    putIf(l.bailOut, int32_t(0));
}

[[gnu::always_inline]] inline void putInputs(Record &record, const OrbitInput &in, const OrbitParams &params, const RecordLayout &layout)
{
    record.put(offsetof(ContextRecord, zx), in.zx);
    record.put(offsetof(ContextRecord, zy), in.zy);
    record.put(offsetof(ContextRecord, cx), in.cx);
    record.put(offsetof(ContextRecord, cy), in.cy);
    record.put(offsetof(ContextRecord, hostPointX), in.px);
    record.put(offsetof(ContextRecord, hostPointY), in.py);
    // zn belongs to the formula; a formula that keeps none leaves the starting z there, so a
    // coloring that reads it never sees the previous pixel.
    record.put(offsetof(ContextRecord, zn1), in.zx);
    record.put(offsetof(ContextRecord, zn2), in.zy);
    putParams(record, params, layout);
}

// An orbit's record: its inputs, and the results too: an entry that leaves one unwritten must
// not show the previous pixel's, which would make the image depend on the order the lanes take
// the pixels in. (validate writes inputs alone, so that it still sees an entry that reads what
// it did not write.)
[[gnu::always_inline]] inline void putOrbit(Record &record, const OrbitInput &in, const OrbitParams &params, const RecordLayout &layout)
{
    putInputs(record, in, params, layout);
    for (int result : {layout.colorMean, layout.color1, layout.color2, layout.color3})
        record.put(result, 0.0);
}

}  // namespace

void writeParams(Record &record, const OrbitParams &p, const RecordLayout &l) { putParams(record, p, l); }

// The dialog's fields of writeParams, read back: alike in shape only, each list in its direction.
void readDialogParams(const Record &record, OrbitParams &p, const RecordLayout &l)
{
    auto getIf = [&](int offset, auto &v) {
        if (offset >= 0)
            v = record.get<std::remove_reference_t<decltype(v)>>(offset);
    };
    getIf(l.modeCode, p.modeCode);
    getIf(l.param3, p.param3);
    getIf(l.width, p.width);
    getIf(l.param2, p.param2);
    getIf(l.magnify, p.magnify);
    getIf(l.intParam, p.intParam);
}

void writeInputs(Record &record, const OrbitInput &in, const OrbitParams &params, const RecordLayout &layout)
{
    putInputs(record, in, params, layout);
}

void OrbitDriver::begin(const OrbitInput &in)
{
    if (layout_ == &fullLayout)
        putOrbit(record, in, params, fullLayout);
    else
        putOrbit(record, in, params, compactLayout);
    // The formula start runs first: newtonforms reads juliaFlag, which lies in the coloring's
    // work area, and one coloring start reads the formula's zn.
    if (formulaStart_)
        formulaStart_(record.bytes);
    if (coloringStart_)
        coloringStart_(record.bytes);
    static const int32_t noBailOut = 0;
    step_ = {formulaEntry_.iterate,
             coloringIterate_,
             record.bytes,
             record.bytes + layout_->iteration,
             layout_->bailOut >= 0 ? record.bytes + layout_->bailOut : reinterpret_cast<const uint8_t *>(&noBailOut),
             params.maxiter,
             params.bailout};
    count_ = 0;
    escaped_ = false;
}

OrbitResult OrbitDriver::run(const OrbitInput &in)
{
    begin(in);
    if (canStep()) {
        const OrbitStep local = step_;
        int32_t count = 0;
        bool escaped = false;
        if (local.coloring)
            while (local.advance<true>(count, escaped)) {
            }
        else
            while (local.advance<false>(count, escaped)) {
            }
        count_ = count;
        escaped_ = escaped;
    }
    return finish();
}

bool OrbitDriver::allocationFailed() const
{
    constexpr int work = int(offsetof(ContextRecord, work));
    return release_ && record.get<int32_t>(work + int(offsetof(WorkAreaNamed, allocatedFlag))) != 0 &&
           record.get<int32_t>(work + int(offsetof(WorkAreaNamed, allocatedCount))) > 0 &&
           record.get<PluginWord>(work + int(offsetof(WorkAreaNamed, pXTemp))) == 0;
}

}  // namespace fhost
