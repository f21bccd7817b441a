// Stalk test values, the hit test and the dimension of an exponent, shared by the stalks
// colorings. Pure arithmetic over doubles: each library applies its own guards and updates.
#ifndef COLORINGS_STALKS_STALK_RULES_H
#define COLORINGS_STALKS_STALK_RULES_H

#include <cmath>

namespace stalks {

// |v|. Not std::fabs: on i686 mingw's math.h makes ::fabs, which std::fabs(double) is, a volatile
// x87 asm, so every call went through a store, fld, fabs, fstp and a reload, where the builtin
// is one andpd. The same bits for every value, the sign cleared (x87 would also quiet a
// signalling NaN, which no arithmetic produces).
inline double magnitude(double v) { return __builtin_fabs(v); }

// |a/b|: small when a is small against b.
inline double quotientTest(double a, double b) { return magnitude(a / b); }

// |a*a/b|.
inline double squareQuotientTest(double a, double b) { return magnitude(a * a / b); }

// |a|/|b|.
inline double ratioTest(double a, double b) { return magnitude(a) / magnitude(b); }

// |k*a|/|b|: a against b, weighted by a part k of c.
inline double weightedRatioTest(double k, double a, double b) { return magnitude(k * a) / magnitude(b); }

// |zy^3| + |zx^3|, the term the first extension adds to both quotients.
inline double cubeTerm(double zx, double zy) { return magnitude(zy * zy * zy) + magnitude(zx * zx * zx); }

// |zy^2| + |zx^2|, the term of the second extension.
inline double squareTerm(double zx, double zy) { return magnitude(zy * zy) + magnitude(zx * zx); }

// A test value hits when it lies strictly below the width; NaN never hits.
inline bool isHit(double test, double width) { return width > test; }

// How deep a hit lies inside the stalk: 1 at the centre, towards 0 at its edge.
inline double closeness(double test, double width) { return 1.0 - test / width; }

// The value both results take when they are equalised: the second unless the first is larger,
// so a NaN on either side gives the second.
inline double larger(double first, double second) { return first > second ? first : second; }

// Dimension of a range-over-deviation exponent h: 2 at h = 0.5, 1 at h = 0 and h = 1. NaN takes
// the second branch.
inline double dimensionOf(double h) { return h > 0.5 ? 1.0 / h : 1.0 / (1.0 - h); }

}  // namespace stalks

#endif
