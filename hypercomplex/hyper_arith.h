// Four-component arithmetic in three algebras, shared by the four-component formula libraries.
//
// Values are HyperValue: four single-precision components. Every operation takes its operands
// by value, computes in double and rounds each component of its result to single precision.
// Sums and real multiples of values are formed in WideValue (double precision); a WideValue
// passed where a HyperValue is expected is rounded component by component, so an expression
// such as hyperDiv(a, z + c - 1.0, c) rounds its operand once.
//
// The algebra is chosen per call by the selector the record holds at offset 168:
//   2 quaternion algebra, 4 alternate algebra, anything else the default algebra.
// The arithmetic keeps no state. Nothing fails: every singular or overflowing case has a fixed
// substitute, stated beside its code in hyper_arith.cpp.
#ifndef HYPERCOMPLEX_HYPER_ARITH_H
#define HYPERCOMPLEX_HYPER_ARITH_H

#include <cstdint>

struct WideValue;

// x is the real part; y, z, w are the coefficients of the units i, j, k.
struct HyperValue {
    float x, y, z, w;
    constexpr operator WideValue() const;
};

struct WideValue {
    double x, y, z, w;
    constexpr operator HyperValue() const { return {float(x), float(y), float(z), float(w)}; }
};

constexpr HyperValue::operator WideValue() const { return {x, y, z, w}; }

struct ComplexValue {
    double re, im;
};

// The two complex pairs of a value: p1 = (x - w, y + z), p2 = (x + w, y - z).
struct HyperPair {
    ComplexValue p1, p2;
};

constexpr int32_t QUATERNION_ALGEBRA = 2;
constexpr int32_t ALTERNATE_ALGEBRA = 4;

constexpr float RANGE_LIMIT = 1e8f;                   // operand bound of products, divisions, reciprocal, log
constexpr float VECTOR_LIMIT = 1e7f;                  // bound of the imaginary part in the vector norm and unit
constexpr double TINY = 1.1754943508222875e-38;       // 2^-126: floor of squared norms
constexpr double TRIG_LIMIT = 20.0;                   // angles beyond it are reduced, hyperbolics saturate
constexpr double ANGLE_PERIOD = 6.283185307;          // the ten-digit period, not the exact 2 pi
constexpr double HYPERBOLIC_SATURATION = 3e8;
constexpr double EXPONENT_CLAMP = 100.0;

// Component-wise arithmetic. A real number added or subtracted acts on the x component only.
constexpr WideValue operator+(WideValue a, WideValue b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr WideValue operator-(WideValue a, WideValue b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr WideValue operator-(WideValue a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr WideValue operator+(WideValue a, double r) { return {a.x + r, a.y, a.z, a.w}; }
constexpr WideValue operator-(WideValue a, double r) { return {a.x - r, a.y, a.z, a.w}; }
constexpr WideValue operator-(double r, WideValue a) { return {r - a.x, -a.y, -a.z, -a.w}; }
constexpr WideValue operator*(double r, WideValue a) { return {r * a.x, r * a.y, r * a.z, r * a.w}; }
constexpr WideValue operator/(WideValue a, double r) { return {a.x / r, a.y / r, a.z / r, a.w / r}; }

// The conjugate the formulas use: x and w kept, y and z negated (the complex conjugate of both
// pairs). Not the quaternion conjugate.
constexpr HyperValue hyperConj(HyperValue q) { return {q.x, -q.y, -q.z, q.w}; }

// Reduces an angle beyond +-TRIG_LIMIT by fmod(angle, ANGLE_PERIOD); exactly 20 stays.
double reduceAngle(double angle);

// Complex kernels, in double precision.
ComplexValue cplxMul(ComplexValue a, ComplexValue b);
ComplexValue cplxSqr(ComplexValue z);
ComplexValue cplxCube(ComplexValue z);
double cplxAbs(ComplexValue z);
double cplxArg(ComplexValue z);
ComplexValue cplxDiv(ComplexValue a, ComplexValue b);
ComplexValue cplxExp(ComplexValue z);
ComplexValue cplxSin(ComplexValue z);
ComplexValue cplxCos(ComplexValue z);
ComplexValue cplxTan(ComplexValue z);
ComplexValue cplxLog(ComplexValue z);
ComplexValue cplxPowReal(ComplexValue z, double p);
ComplexValue cplxPow(ComplexValue z, ComplexValue w);

// Quaternion kernels.
HyperValue quatMul(HyperValue a, HyperValue b);
HyperValue quatRecip(HyperValue q);
HyperValue quatDiv(HyperValue a, HyperValue b);
double quatVecNorm(HyperValue q);
HyperValue quatVecUnit(HyperValue q);
HyperValue quatExp(HyperValue q);
HyperValue quatLog(HyperValue q);
HyperValue quatPow(HyperValue a, HyperValue b);
HyperValue quatSin(HyperValue q);
HyperValue quatCos(HyperValue q);
HyperValue quatTan(HyperValue q);

// Pair form: the default algebra is the product of two complex planes. pairJoin is exact in
// double; it rounds only where its result becomes a HyperValue.
HyperPair pairSplit(WideValue q);
WideValue pairJoin(ComplexValue r1, ComplexValue r2);

// Dispatched operations; the first argument is the algebra selector.
HyperValue hyperMul(int32_t algebra, HyperValue a, HyperValue b);
HyperValue hyperSqr(int32_t algebra, HyperValue q);
HyperValue hyperCube(int32_t algebra, HyperValue q);
HyperValue hyperRecip(int32_t algebra, HyperValue q);
HyperValue hyperDiv(int32_t algebra, HyperValue a, HyperValue b);  // a * b^-1
HyperValue hyperExp(int32_t algebra, HyperValue q);
HyperValue hyperSin(int32_t algebra, HyperValue q);
HyperValue hyperCos(int32_t algebra, HyperValue q);
HyperValue hyperTan(int32_t algebra, HyperValue q);
HyperValue hyperLog(int32_t algebra, HyperValue q);
HyperValue hyperPow(int32_t algebra, HyperValue a, HyperValue b);

#endif
