// shapetraps: colorings that measure, at every iteration, how near the orbit comes to a figure
// (astroid, five-pointed star, conic, polar curve, spiral), to a band of magnitudes, to integer
// points, or that colour by Truchet tiles, orbit statistics and a bubble test. Every entry keeps
// its per-pixel state in 32-bit floats and ints of the work area (176..399) and has a parameter
// dialog.
#ifndef SHAPETRAPS_H
#define SHAPETRAPS_H

#include "colorings/traps/trap_rules.h"
#include "contract/plugin_library.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace shapetraps {

// ---- shared arithmetic ------------------------------------------------------------------------

inline constexpr double pi = 3.14159265358979323846;
inline constexpr float hugeStart = 1.0e12f;  // 999999995904.0: start of the smallest measure so far

using traps::clampGroup;
using traps::modeGroups;
using traps::modulus;
using traps::wholeModeCode;
using traps::writeColours;

// The angle colour modes: atan2 with the real part first, as a fraction of a turn in [0, 1).
double turnFraction(double a, double b);

// The entries that keep angles as floats: an angle in [-pi, pi] moved to [0, 2 pi), and as a
// fraction of a turn, both with the float 2 pi the entry keeps in its work area.
float wrapAngle(float angle, float twoPi);
float turnOf(float angle, float twoPi);

inline float power(float base, float exponent) { return float(std::pow(double(base), double(exponent))); }

inline void setColour(ContextRecord *r, double v) { writeColours(r, v, v); }

// The entry's work area, cleared: start sets only what is not 0.
template <class W> W *clearedWork(ContextRecord *r)
{
    std::memset(r->work.bytes, 0, sizeof(W));
    return workArea<W>(r);
}

// ---- entry points ---------------------------------------------------------------------------

void PLUGIN_CALL astroidStart(void *record);
void PLUGIN_CALL astroidIterate(void *record);
void PLUGIN_CALL astroidFinal(void *record);

void PLUGIN_CALL starStart(void *record);
void PLUGIN_CALL starIterate(void *record);
void PLUGIN_CALL starFinal(void *record);

void PLUGIN_CALL conicStart(void *record);
void PLUGIN_CALL conicIterate(void *record);
void PLUGIN_CALL conicFinal(void *record);

void PLUGIN_CALL polarStart(void *record);
void PLUGIN_CALL polarIterate(void *record);
void PLUGIN_CALL polarFinal(void *record);

void PLUGIN_CALL rangeStart(void *record);
void PLUGIN_CALL rangeIterate(void *record);
void PLUGIN_CALL rangeFinal(void *record);

void PLUGIN_CALL tripleStart(void *record);
void PLUGIN_CALL tripleIterate(void *record);
void PLUGIN_CALL tripleFinal(void *record);

void PLUGIN_CALL spiralStart(void *record);
void PLUGIN_CALL spiralIterate(void *record);
void PLUGIN_CALL spiralFinal(void *record);

void PLUGIN_CALL truchetStart(void *record);
void PLUGIN_CALL truchetIterate(void *record);
void PLUGIN_CALL truchetFinal(void *record);

void PLUGIN_CALL statisticsStart(void *record);
void PLUGIN_CALL statisticsIterate(void *record);
void PLUGIN_CALL statisticsFinal(void *record);

void PLUGIN_CALL bubbleStart(void *record);
void PLUGIN_CALL bubbleIterate(void *record);
void PLUGIN_CALL bubbleFinal(void *record);

}  // namespace shapetraps

#define SHAPETRAPS_AT(type, field, off) static_assert(176 + offsetof(type, field) == (off), #type "." #field " must sit at " #off)

#endif
