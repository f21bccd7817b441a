// The complex modulus, the colour pair and the reading of the packed mode code, shared by the
// orbittraps and shapetraps colorings.
#ifndef COLORINGS_TRAPS_TRAP_RULES_H
#define COLORINGS_TRAPS_TRAP_RULES_H

#include "contract/plugin_library.h"
#include "dialogs/param_dialog.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace traps {

// |(x, y)|: |x| on the real axis, 0 where x^2 + y^2 underflows below the smallest normal double.
inline double modulus(double x, double y)
{
    if (y == 0.0)
        return std::fabs(x);
    const double s = x * x + y * y;
    return s > DBL_MIN ? std::sqrt(s) : 0.0;
}

inline void writeColours(ContextRecord *r, double c1, double c2)
{
    r->color1 = c1;
    r->color2 = c2;
}

// Splits the mode code at 96 into count decimal digit groups, units first, as the dialogs pack it.
inline void modeGroups(double code, int32_t *groups, int count) { dlg::unpackModeCode(code, groups, count); }

// The whole mode code as one number, truncated toward zero (saturating outside the int32 range).
inline int32_t wholeModeCode(double code)
{
    int32_t g;
    modeGroups(code, &g, 1);
    return g;
}

// A group above max or below 0 falls back to 0.
inline int32_t clampGroup(int32_t value, int32_t max) { return value < 0 || value > max ? 0 : value; }

}  // namespace traps

#endif
