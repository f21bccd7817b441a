// The orbit driver: one record serving a formula entry and a coloring entry, called in the
// contract's order.
#ifndef HOST_ORBIT_H
#define HOST_ORBIT_H

#include "host/engine/layout.h"
#include "host/engine/loader.h"

#include <cstdint>
#include <cstring>

namespace fhost {

// The host-owned record, aligned for its doubles.
struct Record {
    alignas(8) uint8_t bytes[PLUGIN_RECORD_SIZE] = {};

    template <class T> T get(int offset) const
    {
        T v;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    }
    template <class T> void put(int offset, T v) { std::memcpy(bytes + offset, &v, sizeof v); }
    void *data() { return bytes; }
};

// Everything the host writes before each orbit besides z, c and the pixel position. Written
// anew for every pixel: some formulas overwrite fields a coloring reads (96) and juliaFlag lies
// in the coloring's work area.
struct OrbitParams {
    int maxiter = 200;
    double bailout = 4.0;  // escape when |z|^2 exceeds it; also stored at 464
    double width = 0.05;
    double magnify = 1.0;
    double param2 = 0.0;
    double param3 = 0.0;
    double modeCode = 0.0;
    int intParam = 0;
    int juliaFlag = 0;
    int algebraSelector = 0;
    double z3 = 0.0, z4 = 0.0;  // third and fourth components of the starting z
    double c3 = 0.0, c4 = 0.0;  // and of c
    double derivativeOffset = 0.0;
    double hostPair[2] = {0.0, 0.0};
};

// Writes every parameter of p where layout l keeps it (everything but z, c and the pixel).
void writeParams(Record &record, const OrbitParams &p, const RecordLayout &l);
// Reads back the fields a parameter dialog edits (96, 472, 480, 488, 504, 588).
void readDialogParams(const Record &record, OrbitParams &p, const RecordLayout &l);

struct OrbitInput {
    double zx, zy;  // starting z
    double cx, cy;  // the pixel's parameter
    double px, py;  // the pixel's position in the plane
};

// Everything the host writes before one orbit: the inputs of in and every parameter of params.
void writeInputs(Record &record, const OrbitInput &in, const OrbitParams &params, const RecordLayout &layout);

struct OrbitResult {
    // Left unset on purpose: a render's results are each written once, by the thread that ran
    // the orbit, and zeroing millions of them first took a tenth of a fast render.
    OrbitResult() {}
    OrbitResult(int iterations, bool escaped, double colorMean, double color1, double color2, double color3)
        : iterations(iterations), escaped(escaped), colorMean(colorMean), color1(color1), color2(color2), color3(color3)
    {
    }

    int iterations;
    bool escaped;
    double colorMean, color1, color2, color3;
};

// Whether the code of fn is a bare return (ret, ret imm16, or endbr64 then ret). The contract
// gives a call no effect but what its code does, so such a call is skipped rather than made.
bool isBareReturn(PluginEntryFn fn);

class OrbitDriver {
public:
    // What one iteration needs, fixed at begin so that a step reads no indirections; run keeps
    // a copy in locals, which stay in registers across the calls, and render's lanes one each
    // on their stack.
    struct OrbitStep {
        PluginEntryFn formula = nullptr;
        PluginEntryFn coloring = nullptr;
        uint8_t *record = nullptr;
        uint8_t *iterationField = nullptr;
        const uint8_t *bailOutField = nullptr;  // a zero word for a layout without the flag
        int32_t maxiter = 0;
        double bailout = 0.0;

        // callColoring is false when the coloring's iterate does nothing (see isBareReturn).
        // With the offsets of a layout's iteration and bail-out fields given (-1: the layout has
        // no flag, which is then not read), they are built in rather than found through the
        // pointers above.
        static constexpr int fromStep = -2;
        template <bool callColoring, int iterationAt = fromStep, int bailOutAt = fromStep>
        [[gnu::always_inline]] bool advance(int32_t &count, bool &escaped) const
        {
            formula(record);
            std::memcpy(iterationAt == fromStep ? iterationField : record + iterationAt, &count, sizeof count);
            if constexpr (callColoring)
                coloring(record);
            ++count;
            double x, y;
            std::memcpy(&x, record, sizeof x);
            std::memcpy(&y, record + 8, sizeof y);
            if (x * x + y * y > bailout) {
                escaped = true;
                return false;
            }
            if constexpr (callColoring && bailOutAt != -1) {
                int32_t bailOut;
                std::memcpy(&bailOut, bailOutAt == fromStep ? bailOutField : record + bailOutAt, sizeof bailOut);
                if (bailOut != 0)
                    return false;
            }
            return count < maxiter;
        }
    };
    OrbitDriver(const Library &formula, int formulaEntry, const Library &coloring, int coloringEntry);

    // Clears the callback slots and calls both selects; reads the callbacks they registered and
    // from them the coloring's record layout.
    void select();
    // One pixel: inputs, both starts, the iterations, the final-colour callback.
    // The whole orbit keeps its state in locals, which stay in registers across the calls.
    OrbitResult run(const OrbitInput &in);
    // The same in three pieces, so a thread can advance several orbits in turn.
    void begin(const OrbitInput &in);
    // False when the iteration limit allows no iteration at all.
    bool canStep() const { return step_.maxiter > 0; }
    // One iteration; false once the orbit has ended (escape, bail-out flag, iteration limit).
    // Called only while canStep() and every earlier step returned true.
    bool step() { return step_.coloring ? step_.advance<true>(count_, escaped_) : step_.advance<false>(count_, escaped_); }
    // Here rather than out of line: a lane's result is then written straight into its place
    // among a render's results, not built apart and copied there.
    OrbitResult finish()
    {
        const RecordLayout &l = *layout_;
        record.put(l.iteration, int32_t(count_));
        if (final_)
            final_(record.bytes);
        return {count_, escaped_, record.get<double>(l.colorMean), record.get<double>(l.color1), record.get<double>(l.color2),
                record.get<double>(l.color3)};
    }
    // A loop of its own advanced steps() from begin: the orbit ended after count iterations.
    const OrbitStep &steps() const { return step_; }
    // Whether a step calls the coloring's iterate: known from select on.
    bool callsColoringIterate() const { return coloringIterate_ != nullptr; }
    void ended(int32_t count, bool escaped)
    {
        count_ = count;
        escaped_ = escaped;
    }
    // Calls the release callback if the coloring registered one.
    void release();
    // Whether the coloring said it could not allocate its history buffers: it registered a
    // release callback, marked them allocated for a positive count, and left them null.
    bool allocationFailed() const;

    OrbitParams params;
    Record record;
    const RecordLayout &layout() const { return *layout_; }
    PluginDialogFn dialog() const { return dialog_; }

private:
    const Library &coloring_;
    const InfoEntry &formulaEntry_;
    const InfoEntry &coloringEntry_;
    const RecordLayout *layout_;
    PluginEntryFn formulaStart_ = nullptr;
    PluginEntryFn coloringStart_ = nullptr;
    PluginEntryFn coloringIterate_ = nullptr;  // null when it is a bare return
    PluginEntryFn final_ = nullptr;
    PluginEntryFn release_ = nullptr;
    PluginDialogFn dialog_ = nullptr;

    OrbitStep step_;
    int32_t count_ = 0;
    bool escaped_ = false;
};

}  // namespace fhost

#endif
