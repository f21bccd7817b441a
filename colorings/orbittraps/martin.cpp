// qx-martin-coloring: the orbit point at the 10th iteration, sent through ten Martin steps.
// qx-martin-trap: every orbit point sent through ten Martin steps, trapped by how far the image's
// modulus lies from the point's own.
#include "orbittraps.h"

#include <cmath>

namespace orbittraps {

namespace {

struct MartinColoringWork {
    float a;               // 176 Martin constant
    uint8_t unused180[184 - 180];
    float sample[2];       // 184 z at the sampled iteration; (0, 0) when the orbit ended before it
    uint8_t unused192[200 - 192];
    double threshold;      // 200 the final point is used when x^2 + y^2 exceeds it
    uint8_t unused208[336 - 208];
    int32_t count;         // 336 iterate calls so far
    int32_t sampleAt;      // 340 the call that samples z and ends the orbit
    int32_t martinSteps;   // 344
};
ORBITTRAPS_AT(MartinColoringWork, a, 176);
ORBITTRAPS_AT(MartinColoringWork, sample, 184);
ORBITTRAPS_AT(MartinColoringWork, threshold, 200);
ORBITTRAPS_AT(MartinColoringWork, count, 336);
ORBITTRAPS_AT(MartinColoringWork, sampleAt, 340);
ORBITTRAPS_AT(MartinColoringWork, martinSteps, 344);

// The arrangement the trap entries share (qx-martin-trap uses all of it).
struct MartinTrapWork {
    float hitZ[2];         // 176 z at the recorded hit
    float hitTrap[2];      // 184 Martin image at the hit
    float aux[2];          // 192 Martin point while iterate runs the map
    float auxPrev;         // 200 previous x of the map
    float stepDistance;    // 204 distance of the latest iteration
    uint8_t unused208[224 - 208];
    float hitDistance;     // 224
    float best;            // 228 smallest value in the window so far
    float trapWidth;       // 232 Trap Width (480)
    float mapParameter;    // 236 Martin constant
    uint8_t unused240[336 - 240];
    int32_t count;         // 336 iterate calls so far
    int32_t windowEnd;     // 340 maxiter - Skip
    int32_t mapStep;       // 344 loop counter of the map
    int32_t hitIteration;  // 348
    int32_t trapped;       // 352 1 once First or Last recorded a hit
    int32_t windowStart;   // 356 Skip
    int32_t cleared360;    // 360
    int32_t trapMode;      // 364 0 Closest, 1 Smallest, 2 First, 3 Last
    int32_t colorMode;     // 368 0..10
    int32_t mapSteps;      // 372 Martin steps per iteration
    int32_t cleared376;    // 376
    int32_t cleared380;    // 380
};
ORBITTRAPS_AT(MartinTrapWork, hitZ, 176);
ORBITTRAPS_AT(MartinTrapWork, hitTrap, 184);
ORBITTRAPS_AT(MartinTrapWork, aux, 192);
ORBITTRAPS_AT(MartinTrapWork, auxPrev, 200);
ORBITTRAPS_AT(MartinTrapWork, stepDistance, 204);
ORBITTRAPS_AT(MartinTrapWork, hitDistance, 224);
ORBITTRAPS_AT(MartinTrapWork, best, 228);
ORBITTRAPS_AT(MartinTrapWork, trapWidth, 232);
ORBITTRAPS_AT(MartinTrapWork, mapParameter, 236);
ORBITTRAPS_AT(MartinTrapWork, count, 336);
ORBITTRAPS_AT(MartinTrapWork, windowEnd, 340);
ORBITTRAPS_AT(MartinTrapWork, mapStep, 344);
ORBITTRAPS_AT(MartinTrapWork, hitIteration, 348);
ORBITTRAPS_AT(MartinTrapWork, trapped, 352);
ORBITTRAPS_AT(MartinTrapWork, windowStart, 356);
ORBITTRAPS_AT(MartinTrapWork, cleared360, 360);
ORBITTRAPS_AT(MartinTrapWork, trapMode, 364);
ORBITTRAPS_AT(MartinTrapWork, colorMode, 368);
ORBITTRAPS_AT(MartinTrapWork, mapSteps, 372);
ORBITTRAPS_AT(MartinTrapWork, cleared376, 376);
ORBITTRAPS_AT(MartinTrapWork, cleared380, 380);

enum TrapMode { closest, smallest, first, last };

constexpr int32_t maxTrapMode = 3;
constexpr int32_t maxColorMode = 10;

}  // namespace

void PLUGIN_CALL martinColoringStart(void *record)
{
    MartinColoringWork *w = workArea<MartinColoringWork>(fullRecord(record));
    *w = MartinColoringWork{};
    w->a = martinFloatA;
    w->threshold = -1.0;
    w->sampleAt = 10;
    w->martinSteps = martinColourSteps;
}

void PLUGIN_CALL martinColoringIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    MartinColoringWork *w = workArea<MartinColoringWork>(r);
    if (++w->count != w->sampleAt)
        return;
    w->sample[0] = float(r->zx);
    w->sample[1] = float(r->zy);
    r->bailOut = 1;
}

// With the threshold -1 only a point that is not a number gets the zero colour.
void PLUGIN_CALL martinColoringFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    const MartinColoringWork *w = workArea<MartinColoringWork>(r);
    double x = w->sample[0];
    float y = w->sample[1];
    martinSteps(x, y, w->a, w->martinSteps);
    if (x * x + double(y) * y > w->threshold)
        writeColours(r, std::fabs(x), std::fabs(y));
    else
        writeColours(r, 0.0, 0.0);
}

void PLUGIN_CALL martinTrapStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[2];
    MartinTrapWork *w = startWork<MartinTrapWork>(r, groups);
    w->trapMode = clampGroup(groups[0], maxTrapMode);
    w->colorMode = clampGroup(groups[1], maxColorMode);
    startMapTrap(w, r);
    w->trapWidth = float(r->width);
    w->mapParameter = martinFloatA;
}

// Not trapImage: Smallest keeps l as the step distance outside the window, and First and Last
// trap by the width.
void PLUGIN_CALL martinTrapIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    MartinTrapWork *w = workArea<MartinTrapWork>(r);
    runMap(w, r, [](MartinTrapWork *m) { martinFloatStep(m->aux[0], m->aux[1], m->mapParameter); });
    const float l = float(std::fabs(modulus(r->zx, r->zy) - modulus(w->aux[0], w->aux[1])));
    w->stepDistance = l;
    if (inWindow(w->count, w->windowStart, w->windowEnd)) {
        switch (w->trapMode) {
        case closest:
            if (l < w->best) {
                w->best = l;
                recordImageHit(w, r, l);
            }
            break;
        case smallest: {
            const float q = float(double(w->aux[0]) * w->aux[0] + double(w->aux[1]) * w->aux[1]);
            w->stepDistance = q;
            if (q < w->best) {
                w->best = q;
                recordImageHit(w, r, l);
            }
            break;
        }
        case first:
            if (w->trapped == 0 && l < w->trapWidth) {
                recordImageHit(w, r, l);
                w->trapped = 1;
            }
            break;
        case last:
            if (l < w->trapWidth) {
                recordImageHit(w, r, l);
                w->trapped = 1;
            }
            break;
        }
    }
    ++w->count;
}

void PLUGIN_CALL martinTrapFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    const MartinTrapWork *w = workArea<MartinTrapWork>(r);
    if ((w->trapMode == first || w->trapMode == last) && w->trapped == 0) {
        writeColours(r, 0.0, 0.0);
        return;
    }
    paintMode(r, w->colorMode, hitOf(w, 0.0f), false);
}

}  // namespace orbittraps
