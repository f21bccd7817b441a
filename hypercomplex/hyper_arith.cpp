#include "hypercomplex/hyper_arith.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_POW_23 = 8388608.0;                // scale of the near-zero reciprocal substitutes
constexpr double TWO_POW_126 = 8.5070591730234616e37;   // scale of the near-zero unit-vector substitute
constexpr double SMALLEST_RECIPROCAL_NORM = 1e-12;

bool outOfRange(float v, float bound) { return v > bound || v < -bound; }

bool outOfRange(HyperValue q, float bound)
{
    return outOfRange(q.x, bound) || outOfRange(q.y, bound) || outOfRange(q.z, bound) || outOfRange(q.w, bound);
}

// Beyond TRIG_LIMIT cosh saturates at 3e8 and sinh at 3e8 with the sign of its argument.
double saturatedCosh(double t) { return t > TRIG_LIMIT || t < -TRIG_LIMIT ? HYPERBOLIC_SATURATION : std::cosh(t); }

double saturatedSinh(double t)
{
    if (t > TRIG_LIMIT)
        return HYPERBOLIC_SATURATION;
    if (t < -TRIG_LIMIT)
        return -HYPERBOLIC_SATURATION;
    return std::sinh(t);
}

HyperValue quatConj(HyperValue q) { return {q.x, -q.y, -q.z, -q.w}; }

HyperValue defaultMul(WideValue a, WideValue b)
{
    return WideValue{a.x * b.x - a.y * b.y - a.z * b.z + a.w * b.w, a.x * b.y + a.y * b.x - a.z * b.w - a.w * b.z,
                     a.x * b.z + a.z * b.x - a.y * b.w - a.w * b.y, a.x * b.w + a.w * b.x + a.y * b.z + a.z * b.y};
}

HyperValue alternateMul(WideValue a, WideValue b)
{
    return WideValue{a.x * b.x - a.y * b.y + a.z * b.z + a.w * b.w, a.x * b.y + a.y * b.x + a.z * b.w + a.w * b.z,
                     a.x * b.z + a.z * b.x - a.y * b.w - a.w * b.y, a.x * b.w + a.w * b.x - a.y * b.z - a.z * b.y};
}

using ComplexFn = ComplexValue (*)(ComplexValue);

HyperValue inPairs(HyperValue q, ComplexFn f)
{
    HyperPair p = pairSplit(q);
    return pairJoin(f(p.p1), f(p.p2));
}

ComplexValue cplxRecip(ComplexValue z) { return cplxDiv({1.0, 0.0}, z); }

}  // namespace

double reduceAngle(double angle) { return angle > TRIG_LIMIT || angle < -TRIG_LIMIT ? std::fmod(angle, ANGLE_PERIOD) : angle; }

// ---- complex kernels ----

ComplexValue cplxMul(ComplexValue a, ComplexValue b) { return {a.re * b.re - a.im * b.im, a.im * b.re + a.re * b.im}; }

ComplexValue cplxSqr(ComplexValue z) { return {z.re * z.re - z.im * z.im, 2.0 * z.re * z.im}; }

ComplexValue cplxCube(ComplexValue z)
{
    double x = z.re, y = z.im;
    return {x * (x * x - 3.0 * y * y), y * (3.0 * x * x - y * y)};
}

// A squared modulus at or below TINY counts as zero, so no root of a denormal is taken.
double cplxAbs(ComplexValue z)
{
    if (z.im == 0.0)
        return std::fabs(z.re);
    double s = z.re * z.re + z.im * z.im;
    return s <= TINY ? 0.0 : std::sqrt(s);
}

double cplxArg(ComplexValue z)
{
    if (std::fabs(z.re) > TINY) {
        double t = std::atan(z.im / z.re);
        if (z.re >= 0.0)
            return t;
        return z.im >= 0.0 ? t + PI : t - PI;
    }
    if (z.im == 0.0)
        return 0.0;
    return z.im > 0.0 ? PI / 2 : -PI / 2;
}

// A zero divisor gives (c, -d) * 2^23 whatever the numerator: the reciprocal of zero is a
// signed zero, not infinity.
ComplexValue cplxDiv(ComplexValue a, ComplexValue b)
{
    double g = b.re * b.re + b.im * b.im;
    if (g == 0.0)
        return {b.re * TWO_POW_23, -b.im * TWO_POW_23};
    ComplexValue r{b.re / g, -b.im / g};
    if (a.re == 1.0 && a.im == 0.0)
        return r;
    return cplxMul(a, r);
}

// The real part is clamped to [-100, 100], so the result never overflows a double.
ComplexValue cplxExp(ComplexValue z)
{
    double e = std::exp(std::clamp(z.re, -EXPONENT_CLAMP, EXPONENT_CLAMP));
    double y = reduceAngle(z.im);
    return {e * std::cos(y), e * std::sin(y)};
}

ComplexValue cplxSin(ComplexValue z)
{
    double x = reduceAngle(z.re);
    return {std::sin(x) * saturatedCosh(z.im), std::cos(x) * saturatedSinh(z.im)};
}

ComplexValue cplxCos(ComplexValue z)
{
    double x = reduceAngle(z.re);
    return {std::cos(x) * saturatedCosh(z.im), -std::sin(x) * saturatedSinh(z.im)};
}

ComplexValue cplxTan(ComplexValue z) { return cplxDiv(cplxSin(z), cplxCos(z)); }

// The squared modulus is floored at TINY: the logarithm of zero is ln(2^-126) / 2 = -43.67.
ComplexValue cplxLog(ComplexValue z)
{
    double s = std::max(z.re * z.re + z.im * z.im, TINY);
    return {std::log(s) / 2.0, cplxArg(z)};
}

// Zero to the power zero is zero: the zero test comes after the p = 0 rule.
ComplexValue cplxPowReal(ComplexValue z, double p)
{
    bool zero = z.re == 0.0 && z.im == 0.0;
    if (p == 0.0 && !zero)
        return {1.0, 0.0};
    if (p == 2.0)
        return cplxSqr(z);
    if (p == 3.0)
        return cplxCube(z);
    if (zero)
        return {0.0, 0.0};
    double t = reduceAngle(cplxArg(z) * p);
    double r = std::pow(cplxAbs(z), p);
    return {r * std::cos(t), r * std::sin(t)};
}

ComplexValue cplxPow(ComplexValue z, ComplexValue w)
{
    if (z.re == 0.0 && z.im == 0.0)
        return {0.0, 0.0};
    if (w.im != 0.0 || std::floor(w.re) != w.re)
        return cplxExp(cplxMul(w, cplxLog(z)));
    return cplxPowReal(z, w.re);
}

// ---- quaternion kernels ----

HyperValue quatMul(HyperValue qa, HyperValue qb)
{
    WideValue a = qa, b = qb;
    return WideValue{a.x * b.x - a.y * b.y - a.z * b.z - a.w * b.w, a.x * b.y + a.y * b.x + a.z * b.w - a.w * b.z,
                     a.x * b.z - a.y * b.w + a.z * b.x + a.w * b.y, a.x * b.w + a.y * b.z - a.z * b.y + a.w * b.x};
}

// Out-of-range values give conj(q) / 1e7; a squared norm below 1e-12 gives 2^23 conj(q). In
// range the squared norm is at most 4e16, so the division never needs a bound.
HyperValue quatRecip(HyperValue q)
{
    WideValue conj = quatConj(q);
    if (outOfRange(q, RANGE_LIMIT))
        return conj / VECTOR_LIMIT;
    WideValue w = q;
    double n = w.x * w.x + w.y * w.y + w.z * w.z + w.w * w.w;
    if (n < SMALLEST_RECIPROCAL_NORM)
        return TWO_POW_23 * conj;
    return conj / n;
}

HyperValue quatDiv(HyperValue a, HyperValue b) { return quatMul(a, quatRecip(b)); }

// y or z beyond 1e7 gives the bound itself; w is not tested.
double quatVecNorm(HyperValue q)
{
    if (outOfRange(q.y, VECTOR_LIMIT) || outOfRange(q.z, VECTOR_LIMIT))
        return VECTOR_LIMIT;
    double y = q.y, z = q.z, w = q.w;
    double s = y * y + z * z + w * w;
    return s <= TINY ? 0.0 : std::sqrt(s);
}

// Out-of-range vectors are divided by 1e7 instead of their length. A squared length at or below
// TINY is scaled by 2^126; every caller multiplies that by the sinh of a zero norm.
HyperValue quatVecUnit(HyperValue q)
{
    WideValue v{0.0, q.y, q.z, q.w};
    if (outOfRange(q.y, VECTOR_LIMIT) || outOfRange(q.z, VECTOR_LIMIT) || outOfRange(q.w, VECTOR_LIMIT))
        return v / VECTOR_LIMIT;
    double s = v.y * v.y + v.z * v.z + v.w * v.w;
    if (s <= TINY)
        return TWO_POW_126 * v;
    return v / std::sqrt(s);
}

// The real part is clamped from above only.
HyperValue quatExp(HyperValue q)
{
    double v = quatVecNorm(q);
    double a = v > TRIG_LIMIT ? reduceAngle(v) : v;
    double e = std::exp(std::min(double(q.x), EXPONENT_CLAMP));
    double k = v > TINY ? e * std::sin(a) / v : e * std::sin(a) * TWO_POW_126;
    return WideValue{e * std::cos(a), k * q.y, k * q.z, k * q.w};
}

// Real values are exact: ln(-x) + pi i for x < 0, the logarithm of 2^-126 at or below the
// smallest normal float. Out-of-range values take 1e7 as the vector length.
HyperValue quatLog(HyperValue q)
{
    double x = q.x, h, m;
    if (outOfRange(q, RANGE_LIMIT)) {
        h = VECTOR_LIMIT;
        m = std::sqrt(double(VECTOR_LIMIT));
    } else {
        double s = double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
        if (s == 0.0) {
            if (x < 0.0)
                return HyperValue{float(std::log(-x)), float(PI), 0.0f, 0.0f};
            return HyperValue{float(std::log(x > TINY ? x : TINY)), 0.0f, 0.0f, 0.0f};
        }
        // s > 0 here, and a float's square never underflows a double: the root is the true
        // length even below TINY, so the angle keeps its size for a negative real part.
        h = std::sqrt(s);
        double m2 = x * x + s;
        m = m2 > TINY ? std::sqrt(m2) : TINY;
    }
    double k = std::atan2(h, x) / h;
    return WideValue{std::log(m), k * q.y, k * q.z, k * q.w};
}

// The exponent multiplies from the left.
HyperValue quatPow(HyperValue a, HyperValue b) { return quatExp(quatMul(b, quatLog(a))); }

HyperValue quatSin(HyperValue q)
{
    double x = reduceAngle(q.x), v = quatVecNorm(q);
    WideValue u = quatVecUnit(q);
    double k = std::cos(x) * saturatedSinh(v);
    return WideValue{std::sin(x) * saturatedCosh(v), k * u.y, k * u.z, k * u.w};
}

HyperValue quatCos(HyperValue q)
{
    double x = reduceAngle(q.x), v = quatVecNorm(q);
    WideValue u = quatVecUnit(q);
    double k = -std::sin(x) * saturatedSinh(v);
    return WideValue{std::cos(x) * saturatedCosh(v), k * u.y, k * u.z, k * u.w};
}

HyperValue quatTan(HyperValue q) { return quatDiv(quatSin(q), quatCos(q)); }

// ---- pair form ----

HyperPair pairSplit(WideValue q) { return {{q.x - q.w, q.y + q.z}, {q.x + q.w, q.y - q.z}}; }

WideValue pairJoin(ComplexValue r1, ComplexValue r2)
{
    return {(r1.re + r2.re) / 2.0, (r1.im + r2.im) / 2.0, (r1.im - r2.im) / 2.0, (r2.re - r1.re) / 2.0};
}

// ---- dispatched operations ----

// Out-of-range operands return a unchanged, so an escaping orbit stops growing through products.
HyperValue hyperMul(int32_t algebra, HyperValue a, HyperValue b)
{
    if (outOfRange(a, RANGE_LIMIT) || outOfRange(b, RANGE_LIMIT))
        return a;
    if (algebra == QUATERNION_ALGEBRA)
        return quatMul(a, b);
    if (algebra == ALTERNATE_ALGEBRA)
        return alternateMul(a, b);
    return defaultMul(a, b);
}

// Squares are never range-checked.
HyperValue hyperSqr(int32_t algebra, HyperValue q)
{
    double x = q.x, y = q.y, z = q.z, w = q.w;
    if (algebra == QUATERNION_ALGEBRA)
        return WideValue{x * x - y * y - z * z - w * w, 2 * x * y, 2 * x * z, 2 * x * w};
    if (algebra == ALTERNATE_ALGEBRA)
        return WideValue{x * x - y * y + z * z + w * w, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w, 2 * x * w - 2 * y * z};
    return WideValue{x * x - y * y - z * z + w * w, 2 * x * y - 2 * z * w, 2 * x * z - 2 * y * w, 2 * x * w + 2 * y * z};
}

HyperValue hyperCube(int32_t algebra, HyperValue q)
{
    if (algebra == QUATERNION_ALGEBRA)
        return quatMul(q, quatMul(q, q));
    if (algebra == ALTERNATE_ALGEBRA)
        return hyperMul(algebra, q, hyperMul(algebra, q, q));
    return inPairs(q, cplxCube);
}

HyperValue hyperRecip(int32_t algebra, HyperValue q)
{
    if (algebra == QUATERNION_ALGEBRA || algebra == ALTERNATE_ALGEBRA)
        return quatRecip(q);
    return inPairs(q, cplxRecip);
}

// Right division. Out-of-range operands, or an out-of-range reciprocal, return a unchanged.
HyperValue hyperDiv(int32_t algebra, HyperValue a, HyperValue b)
{
    if (outOfRange(a, RANGE_LIMIT) || outOfRange(b, RANGE_LIMIT))
        return a;
    if (algebra == QUATERNION_ALGEBRA)
        return quatDiv(a, b);
    HyperValue r = hyperRecip(algebra, b);
    if (outOfRange(r, RANGE_LIMIT))
        return a;
    return hyperMul(algebra, a, r);
}

// The transcendental functions tell only the quaternion algebra from the pair form.
HyperValue hyperExp(int32_t algebra, HyperValue q) { return algebra == QUATERNION_ALGEBRA ? quatExp(q) : inPairs(q, cplxExp); }
HyperValue hyperSin(int32_t algebra, HyperValue q) { return algebra == QUATERNION_ALGEBRA ? quatSin(q) : inPairs(q, cplxSin); }
HyperValue hyperCos(int32_t algebra, HyperValue q) { return algebra == QUATERNION_ALGEBRA ? quatCos(q) : inPairs(q, cplxCos); }
HyperValue hyperTan(int32_t algebra, HyperValue q) { return algebra == QUATERNION_ALGEBRA ? quatTan(q) : inPairs(q, cplxTan); }
HyperValue hyperLog(int32_t algebra, HyperValue q) { return algebra == QUATERNION_ALGEBRA ? quatLog(q) : inPairs(q, cplxLog); }

HyperValue hyperPow(int32_t algebra, HyperValue a, HyperValue b)
{
    if (algebra == QUATERNION_ALGEBRA)
        return quatPow(a, b);
    HyperPair pa = pairSplit(a), pb = pairSplit(b);
    return pairJoin(cplxPow(pa.p1, pb.p1), cplxPow(pa.p2, pb.p2));
}
