// qx-beads and qx-beads&squiggles trap the orbit between trigonometric curves of the plane:
// |x| < |cos y| and |y| < |sin x| for the beads, x = cos(w y) and |y| = |w sin x| for the squiggles.
#include "orbittraps.h"

#include <algorithm>
#include <cmath>

namespace orbittraps {

namespace {

struct BeadsWork {
    float hitZ[2];         // 176
    uint8_t unused184[224 - 184];
    float hitDistance;     // 224
    uint8_t unused228[336 - 228];
    int32_t count;         // 336
    int32_t windowEnd;     // 340
    uint8_t unused344[348 - 344];
    int32_t hitIteration;  // 348
    int32_t trapped;       // 352
    int32_t windowStart;   // 356
    int32_t cleared360;    // 360
    uint8_t unused364[368 - 364];
    int32_t colorMode;     // 368 0..5
    uint8_t unused372[388 - 372];
    int32_t stopAfterHit;  // 388 nonzero: no tests once something is recorded
};
ORBITTRAPS_AT(BeadsWork, hitZ, 176);
ORBITTRAPS_AT(BeadsWork, hitDistance, 224);
ORBITTRAPS_AT(BeadsWork, count, 336);
ORBITTRAPS_AT(BeadsWork, windowEnd, 340);
ORBITTRAPS_AT(BeadsWork, hitIteration, 348);
ORBITTRAPS_AT(BeadsWork, trapped, 352);
ORBITTRAPS_AT(BeadsWork, windowStart, 356);
ORBITTRAPS_AT(BeadsWork, cleared360, 360);
ORBITTRAPS_AT(BeadsWork, colorMode, 368);
ORBITTRAPS_AT(BeadsWork, stopAfterHit, 388);

struct SquigglesWork {
    float hitZ[2];         // 176
    uint8_t unused184[192 - 184];
    float d1, d2;          // 192 the two measures of the latest iteration
    uint8_t unused200[204 - 200];
    float threshold;       // 204 a measure below it traps the point
    uint8_t unused208[224 - 208];
    float hitDistance;     // 224
    uint8_t unused228[236 - 228];
    float w;               // 236 Width (480)
    uint8_t unused240[348 - 240];
    int32_t hitIteration;  // 348 stays 0
    int32_t trapped;       // 352
    uint8_t unused356[368 - 356];
    int32_t colorMode;     // 368 0..4
};
ORBITTRAPS_AT(SquigglesWork, hitZ, 176);
ORBITTRAPS_AT(SquigglesWork, d1, 192);
ORBITTRAPS_AT(SquigglesWork, d2, 196);
ORBITTRAPS_AT(SquigglesWork, threshold, 204);
ORBITTRAPS_AT(SquigglesWork, hitDistance, 224);
ORBITTRAPS_AT(SquigglesWork, w, 236);
ORBITTRAPS_AT(SquigglesWork, hitIteration, 348);
ORBITTRAPS_AT(SquigglesWork, trapped, 352);
ORBITTRAPS_AT(SquigglesWork, colorMode, 368);

constexpr int32_t maxBeadsColorMode = 5;
constexpr int32_t maxSquigglesColorMode = 4;
// The same band as the near traps of qx-curves.
constexpr float squiggleThreshold = 0.1f;

template <class W> void recordZ(W *w, const ContextRecord *r, float distance)
{
    w->trapped = 1;
    w->hitZ[0] = float(r->zx);
    w->hitZ[1] = float(r->zy);
    w->hitDistance = distance;
}

template <class W> void paintHit(ContextRecord *r, const W *w)
{
    if (w->trapped == 0)
        writeColours(r, 0.0, 0.0);
    else
        paintMode(r, w->colorMode, {w->hitZ[0], w->hitZ[1], 0.0f, 0.0f, w->hitDistance, 0.0f, w->hitIteration}, false);
}

}  // namespace

void PLUGIN_CALL beadsStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    BeadsWork *w = workArea<BeadsWork>(r);
    *w = BeadsWork{};
    w->colorMode = clampGroup(wholeModeCode(r->modeCode), maxBeadsColorMode);
    setWindow(w, r->maxiter, r->intParam);
}

// Until the first record every iteration is tested; afterwards only those inside the window.
void PLUGIN_CALL beadsIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    BeadsWork *w = workArea<BeadsWork>(r);
    const bool tests = w->trapped == 0 || (w->stopAfterHit == 0 && inWindow(w->count, w->windowStart, w->windowEnd));
    if (tests) {
        const float ax = float(std::fabs(r->zx)), c = float(std::fabs(std::cos(r->zy)));
        if (ax < c) {
            recordZ(w, r, std::fabs(ax - c));
            w->hitIteration = w->count;
        }
        const float ay = float(std::fabs(r->zy)), s = float(std::fabs(std::sin(r->zx)));
        if (ay < s) {
            recordZ(w, r, std::fabs(ay - s));
            w->hitIteration = w->count;
        }
    }
    ++w->count;
}

void PLUGIN_CALL beadsFinal(void *record) { paintHit(fullRecord(record), workArea<BeadsWork>(fullRecord(record))); }

void PLUGIN_CALL squigglesStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    SquigglesWork *w = workArea<SquigglesWork>(r);
    *w = SquigglesWork{};
    w->w = float(r->width);
    w->threshold = squiggleThreshold;
    w->colorMode = clampGroup(wholeModeCode(r->modeCode), maxSquigglesColorMode);
}

// d2 keeps its sign: every point between the squiggle and the axis traps.
void PLUGIN_CALL squigglesIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    SquigglesWork *w = workArea<SquigglesWork>(r);
    w->d1 = float(std::fabs(r->zx - std::cos(w->w * r->zy)));
    w->d2 = float(std::fabs(r->zy) - std::fabs(w->w * std::sin(r->zx)));
    if (w->d1 < w->threshold || w->d2 < w->threshold)
        recordZ(w, r, std::max(w->d1, w->d2));
}

void PLUGIN_CALL squigglesFinal(void *record) { paintHit(fullRecord(record), workArea<SquigglesWork>(fullRecord(record))); }

}  // namespace orbittraps
