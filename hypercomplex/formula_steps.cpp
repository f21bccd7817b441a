/*
 * Computes single iteration values and returns them without writing to the record. The plane maps
 * work on one pair at a time, and mapPairs runs such a map over both halves of z and c. The other
 * functions work on whole four-component values, passing the algebra selector to each product and
 * quotient.
 */
#include "hypercomplex/formula_steps.h"

#include "hypercomplex/hyper_entry.h"

// At x = 0 both branches agree.
ComplexValue ifsMap(ComplexValue p, ComplexValue q)
{
    // Both branches start from p squared minus q; the second adds x times q, which vanishes at x =
    // 0.
    double x = p.re, y = p.im, a = q.re, b = q.im;
    if (x > 0.0)
        return {x * x - y * y - a, 2 * x * y - b};
    return {x * x - y * y - a + x * a, x * (2 * y + b) - b};
}

ComplexValue strangeAttractorMap(ComplexValue p, ComplexValue q)
{
    // The sign of q flips between branches, so x = 0 belongs to the second: p = (0, 1), q = (2, 3)
    // gives (-1, -3).
    double x = p.re, y = p.im, a = q.re, b = q.im;
    if (x > 0.0)
        return {y * y + a, b - x * x};
    return {y * y - a, -x * x - b};
}

// x' = x - xy, y' = xy - y: an Euler predictor with step b, then the trapezoidal corrector
// with half-step a / 2.
ComplexValue volterraLotkaMap(ComplexValue p, ComplexValue q)
{
    double x = p.re, y = p.im, a = q.re, b = q.im;
    // g and l are the slopes at the start, px and py the predicted point. With p = (2, 1) and a =
    // b = 0.1, the prediction is (2, 1.1), m is 2.2 and the result (1.99, 1.105).
    double g = x - x * y, l = (x - 1) * y;
    double px = x + b * g, py = y + b * l;
    double m = px * py, h = a / 2;
    return {x + h * (g + px - m), y + h * (l + m - py)};
}

WideValue mapPairs(const ContextRecord *r, PairMap map)
{
    HyperPair z = pairSplit(recordZ(r)), c = pairSplit(recordC(r));
    return pairJoin(map(z.p1, c.p1), map(z.p2, c.p2));
}

WideValue chaosGameValue(const ContextRecord *r, HyperValue s, HyperValue rest)
{
    // The tests read the record's z, not s, and the first match wins: x = 0.7, y = 0.6 subtracts
    // only c.y. Exactly 0.5 does not match.
    WideValue old = recordZ(r), c = recordC(r);
    WideValue next = 2.0 * s;
    if (old.y > 0.5)
        next.y -= c.y;
    else if (old.x > 0.5)
        next.x -= c.x;
    else if (old.z > 0.5)
        next.z -= c.z;
    else if (old.w > 0.5)
        next.w -= c.w;
    else
        next = 2.0 * rest - c;
    return next;
}

HyperValue normalizationTwoValue(int32_t a, HyperValue z, HyperValue c)
{
    // Numerator and denominator share p. For real z = 1, c = 3, p is 2 and both come to 9, giving
    // 1.
    HyperValue p = hyperMul(a, c - 1.0, c - 2.0);
    HyperValue num = 3.0 * hyperMul(a, c - 1.0, z) + hyperCube(a, z) + p;
    HyperValue den = 3.0 * hyperMul(a, c - 2.0, z) + 3.0 * hyperSqr(a, z) + p + 1.0;
    return hyperSqr(a, hyperDiv(a, num, den));
}

HyperValue foggyCoastlineOneValue(const ContextRecord *r, const HyperStep &s)
{
    if (r->z4[0] >= 0.0)
        return hyperDiv(s.algebra, s.z - s.c, s.c);
    return hyperDiv(s.algebra, s.z + s.c, hyperConj(s.c));
}

HyperValue foggyCoastlineTwoValue(const ContextRecord *r, const HyperStep &s)
{
    // Equality takes this branch, so a zero z does too.
    if (r->z4[1] * r->cx <= r->z4[0] * r->cy)
        return hyperDiv(s.algebra, s.z - s.c, s.c);
    return hyperDiv(s.algebra, s.z + s.c, s.c);
}

// For real z = 1, c = 2 the stages are -1, 3, 7 and finally 49.
HyperValue spiralNetworkValue(int32_t a, HyperValue z, HyperValue c) { return hyperSqr(a, hyperSqr(a, hyperSqr(a, hyperSqr(a, z) - c) + c) - c); }

HyperValue secantSquared(int32_t a, HyperValue z) { return hyperRecip(a, hyperSqr(a, hyperCos(a, z))); }
