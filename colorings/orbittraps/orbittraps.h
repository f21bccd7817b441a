// orbittraps: orbit traps driven by auxiliary maps (Martin, popcorn, vine, gnarl), geometric
// traps and curves. Each entry keeps its per-pixel state as 32-bit floats and ints in the work
// area (176..399) and turns the recorded hit into two colour values after the orbit.
#ifndef ORBITTRAPS_H
#define ORBITTRAPS_H

#include "colorings/traps/trap_rules.h"
#include "contract/plugin_library.h"
#include "contract/saturate.h"

#include <cstdint>

namespace orbittraps {

// ---- shared arithmetic ------------------------------------------------------------------------

inline constexpr float martinFloatA = 3.14159f;   // Martin constant of the two Martin entries
inline constexpr double martinDoubleA = 3.14159;  // and of the "11; Martin" colour mode
inline constexpr float farAway = 1.0e30f;         // start value of the best distance
inline constexpr int32_t mapStepsPerIteration = 10;
inline constexpr int32_t martinColourSteps = 10;

using traps::clampGroup;
using traps::modeGroups;
using traps::modulus;
using traps::wholeModeCode;
using traps::writeColours;

inline double square(double v) { return v * v; }

// atan2(v, u) as a fraction of a turn, in [0, 1).
double turn(double u, double v);

// The vine flavour is not clamped to the dialog's 0..3: digits up to 9 nest the sines deeper.
// A group beyond one digit (only from a huge or infinite code) falls back to 0, so no record can
// make the nesting run for billions of steps.
inline int32_t flavourGroup(int32_t value) { return value > 9 ? 0 : value; }

// The end of the iteration window, maxiter - Skip, saturated to int32 so that no record contents
// can overflow it.
inline int32_t windowEndOf(int32_t maxiter, int32_t skip) { return saturateToInt32(int64_t(maxiter) - int64_t(skip)); }

// The iteration window: a hit may be recorded from iteration Skip up to, excluding, maxiter - Skip.
inline bool inWindow(int32_t count, int32_t windowStart, int32_t windowEnd) { return windowStart <= count && count < windowEnd; }

// The opening of every start that reads the mode code: its groups decoded, the work area cleared.
template <class W, int N> W *startWork(ContextRecord *r, int32_t (&groups)[N])
{
    modeGroups(r->modeCode, groups, N);
    W *w = workArea<W>(r);
    *w = W{};
    return w;
}

template <class W> void setWindow(W *w, int32_t maxiter, int32_t skip)
{
    w->windowStart = skip;
    w->windowEnd = windowEndOf(maxiter, skip);
}

// The start the map traps share: nothing trapped yet, ten map steps an iteration, the window.
template <class W> void startMapTrap(W *w, const ContextRecord *r)
{
    w->best = farAway;
    w->mapSteps = mapStepsPerIteration;
    setWindow(w, r->maxiter, r->intParam);
}

// One Martin step (x, y) -> (y - sin x, a - x), both coordinates kept as floats.
void martinFloatStep(float &x, float &y, double a);

// Martin steps of the final-colour callbacks: x carried as a double, y rounded to a float.
void martinSteps(double &x, float &y, double a, int32_t steps);

// What the colour-mode table reads.
struct Hit {
    float zx, zy;          // z at the hit
    float tx, ty;          // trap point at the hit
    float distance;        // distance recorded with the hit
    float distance2;       // squared distance recorded with the hit (qx-curves)
    int32_t iteration;     // iteration of the hit
};

// The hit of the trap entries that keep z and the trap point at 176 and 184 (hitZ, hitTrap).
template <class W> void recordHit(W *w, const ContextRecord *r, float tx, float ty)
{
    w->hitIteration = w->count;
    w->hitZ[0] = float(r->zx);
    w->hitZ[1] = float(r->zy);
    w->hitTrap[0] = tx;
    w->hitTrap[1] = ty;
}

// A hit of the map entries: the trap point is the map image aux, recorded with its distance.
template <class W> void recordImageHit(W *w, const ContextRecord *r, float distance)
{
    w->hitDistance = distance;
    recordHit(w, r, w->aux[0], w->aux[1]);
}

// The steps of a map entry's iterate: the map runs mapSteps times from z in aux, auxPrev keeping
// the x before each step.
template <class W, class Step> void runMap(W *w, const ContextRecord *r, Step step)
{
    w->aux[0] = float(r->zx);
    w->aux[1] = float(r->zy);
    for (w->mapStep = 0; w->mapStep < w->mapSteps; ++w->mapStep) {
        w->auxPrev = w->aux[0];
        step(w);
    }
}

template <class W> Hit hitOf(const W *w, float distance2)
{
    return {w->hitZ[0], w->hitZ[1], w->hitTrap[0], w->hitTrap[1], w->hitDistance, distance2, w->hitIteration};
}

// Colour modes 0..10 and 12 of the table; absolute: modes 2, 3, 7 and 8 write magnitudes.
void paintMode(ContextRecord *r, int32_t mode, const Hit &h, bool absolute);
// Colour mode 11: Martin steps from (x, y); the end point is written back, C1 = x^2, C2 = y^2.
void paintMartin(ContextRecord *r, float &x, float &y, double a, int32_t steps);

// ---- entry points ---------------------------------------------------------------------------

void PLUGIN_CALL martinColoringStart(void *record);
void PLUGIN_CALL martinColoringIterate(void *record);
void PLUGIN_CALL martinColoringFinal(void *record);

void PLUGIN_CALL unpluggedStart(void *record);
void PLUGIN_CALL unpluggedIterate(void *record);
void PLUGIN_CALL unpluggedFinal(void *record);

void PLUGIN_CALL popcornStart(void *record);
void PLUGIN_CALL popcornIterate(void *record);
void PLUGIN_CALL popcornFinal(void *record);

void PLUGIN_CALL martinTrapStart(void *record);
void PLUGIN_CALL martinTrapIterate(void *record);
void PLUGIN_CALL martinTrapFinal(void *record);

void PLUGIN_CALL vineStart(void *record);
void PLUGIN_CALL vineIterate(void *record);
void PLUGIN_CALL vineFinal(void *record);

void PLUGIN_CALL curvesStart(void *record);
void PLUGIN_CALL curvesIterate(void *record);
void PLUGIN_CALL curvesFinal(void *record);

void PLUGIN_CALL beadsStart(void *record);
void PLUGIN_CALL beadsIterate(void *record);
void PLUGIN_CALL beadsFinal(void *record);

void PLUGIN_CALL squigglesStart(void *record);
void PLUGIN_CALL squigglesIterate(void *record);
void PLUGIN_CALL squigglesFinal(void *record);

void PLUGIN_CALL gnarlyStart(void *record);
void PLUGIN_CALL gnarlyIterate(void *record);
void PLUGIN_CALL gnarlyFinal(void *record);

void PLUGIN_CALL softGnarlyStart(void *record);
void PLUGIN_CALL softGnarlyIterate(void *record);
void PLUGIN_CALL softGnarlyFinal(void *record);

}  // namespace orbittraps

// Each entry has its own work-area struct, checked field by field with this: alike in shape only.
#define ORBITTRAPS_AT(type, field, off) static_assert(176 + offsetof(type, field) == (off), #type "." #field " must sit at " #off)

#endif
