// Conversions to int32 that are defined for every value a record may hold: a plain conversion
// of a NaN, an infinity or an out-of-range value is undefined behaviour.
#ifndef PLUGIN_SATURATE_H
#define PLUGIN_SATURATE_H

#include <cmath>
#include <cstdint>

// Truncation toward zero; outside the int32 range the nearest int32, NaN 0.
inline int32_t truncateToInt32(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return int32_t(x);
}

// A 64-bit result of int32 arithmetic, clamped back into int32.
inline int32_t saturateToInt32(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

#endif
