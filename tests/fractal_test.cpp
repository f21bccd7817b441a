// fractal: the 33 four-component formulas through the host's calling order, against an
// independent double-precision reference of the three algebras.
#include "tests/harness.h"
#include "tests/hyper_reference.h"

#include <cmath>
#include <complex>
#include <string>

namespace {

using harness::Rec;
using C = std::complex<double>;
// The values and the record handling are the shared ones; the algebra model below is this
// test's own, in closed form.
using ref::algebras, ref::ALTERNATE, ref::DEFAULT_ALGEBRA, ref::QUATERNION;
using ref::conj, ref::real, ref::single, ref::V;
using ref::expectNear, ref::expectProjection, ref::expectSame, ref::prepare, ref::recordZ, ref::recordZn, ref::step;

// ---- reference arithmetic: quaternions in scalar-vector form, the default algebra as two
// complex planes, the alternate algebra from its unit products ----

template <class F> V pairwise(V q, F f)
{
    // Each plane is worked on by itself, so f never sees the other pair. Equal results in both
    // planes join to a value whose z and w are 0, as the worked example of entry 23 shows.
    auto [p1, p2] = ref::pairs(q);
    return ref::fromPairs(f(p1), f(p2));
}
// Two-operand form: the first pair of a meets only the first pair of b, and the second only the
// second, so any f that commutes gives a commuting operation.
template <class F> V pairwise(V a, V b, F f)
{
    auto [p1, p2] = ref::pairs(a);
    auto [q1, q2] = ref::pairs(b);
    return ref::fromPairs(f(p1, q1), f(p2, q2));
}

V hamilton(V a, V b)
{
    // Scalar part is a.x b.x minus the dot product of the vector parts. The bracketed differences
    // are their cross product, which changes sign when a and b are swapped, so operand order
    // matters wherever this is used.
    double dot = a.y * b.y + a.z * b.z + a.w * b.w;
    return {a.x * b.x - dot, a.x * b.y + b.x * a.y + (a.z * b.w - a.w * b.z), a.x * b.z + b.x * a.z + (a.w * b.y - a.y * b.w),
            a.x * b.w + b.x * a.w + (a.y * b.z - a.z * b.y)};
}

// i i = -1, j j = k k = 1, j k = k j = i, i k = k i = -j, i j = j i = -k.
V alternateProduct(V a, V b)
{
    // Rows are the left unit, columns the right one, in the order 1, i, j, k. For i j, row 1 and
    // column 2 give unit 3 and sign -1, hence -k. Both tables are symmetric, so the product
    // commutes, but it is not associative: (i j) j = -i while i (j j) = i. The grouping of
    // products in the rules therefore matters.
    static const int sign[4][4] = {{1, 1, 1, 1}, {1, -1, -1, -1}, {1, -1, 1, 1}, {1, -1, 1, 1}};
    static const int unit[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}};
    // Walks the components from x onwards, so V must keep x, y, z and w next to each other in that
    // order.
    const double *pa = &a.x, *pb = &b.x;
    double r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[unit[i][j]] += sign[i][j] * pa[i] * pb[j];
    return {r[0], r[1], r[2], r[3]};
}

// The real part is left out: this is the length of y, z, w only.
double vectorLength(V q) { return std::sqrt(q.y * q.y + q.z * q.z + q.w * q.w); }
// Builds a value from a real part s and q's vector part scaled by k. The functions below keep the
// direction of the vector part and change only its length.
V withVector(double s, double k, V q) { return {s, k * q.y, k * q.z, k * q.w}; }

V quaternionRecip(V q)
{
    // The conjugate over the squared length. q = 0 gives 0 / 0, so the reference needs a nonzero
    // operand.
    double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return {q.x / n, -q.y / n, -q.z / n, -q.w / n};
}
V quaternionExp(V q)
{
    // The vector direction plays the part of i in e^(x + in). Dividing by n makes it a unit
    // vector, so a purely real q gives 0 / 0; the Halley tests on the real line use plain real
    // functions instead of this model.
    double n = vectorLength(q), e = std::exp(q.x);
    return withVector(e * std::cos(n), e * std::sin(n) / n, q);
}
V quaternionLog(V q)
{
    // The real part is the log of the whole length, and the vector part is the angle to the real
    // axis, which lies between 0 and pi because n is not negative.
    double n = vectorLength(q);
    return withVector(std::log(std::sqrt(q.x * q.x + n * n)), std::atan2(n, q.x) / n, q);
}
V quaternionSin(V q)
{
    // The complex identity sin(a + in) = sin a cosh n + i cos a sinh n, with the unit vector
    // standing in for i.
    double n = vectorLength(q);
    return withVector(std::sin(q.x) * std::cosh(n), std::cos(q.x) * std::sinh(n) / n, q);
}
V quaternionCos(V q)
{
    // As for the sine, but the vector part of the cosine carries a minus sign.
    double n = vectorLength(q);
    return withVector(std::cos(q.x) * std::cosh(n), -std::sin(q.x) * std::sinh(n) / n, q);
}

// One model for all three algebras, chosen by the selector in each call. A selector that is
// neither QUATERNION nor ALTERNATE falls through to the two complex planes.
struct Algebra {
    int selector;
    V mul(V a, V b) const
    {
        if (selector == QUATERNION)
            return hamilton(a, b);
        if (selector == ALTERNATE)
            return alternateProduct(a, b);
        return pairwise(a, b, [](C p, C q) { return p * q; });
    }
    V sqr(V q) const { return mul(q, q); }
    // The inner square comes first. A power of a single value gives the same result from either
    // side here, so only mixed products depend on the order.
    V cube(V q) const { return mul(q, mul(q, q)); }
    // The alternate algebra borrows the quaternion formula, which is not a true inverse there: for
    // j it gives -j, and j times -j is -1. Rules that divide must go through this function to
    // match.
    V recip(V q) const { return selector == QUATERNION || selector == ALTERNATE ? quaternionRecip(q) : pairwise(q, [](C p) { return 1.0 / p; }); }
    // The reciprocal stands on the right. For quaternions, putting it on the left would give
    // another value.
    V div(V a, V b) const { return mul(a, recip(b)); }
    // From here on the alternate algebra shares the complex-plane functions with the default one;
    // it differs only in mul and recip and in what is built from them.
    V exp(V q) const { return selector == QUATERNION ? quaternionExp(q) : pairwise(q, [](C p) { return std::exp(p); }); }
    V log(V q) const { return selector == QUATERNION ? quaternionLog(q) : pairwise(q, [](C p) { return std::log(p); }); }
    V sin(V q) const { return selector == QUATERNION ? quaternionSin(q) : pairwise(q, [](C p) { return std::sin(p); }); }
    V cos(V q) const { return selector == QUATERNION ? quaternionCos(q) : pairwise(q, [](C p) { return std::cos(p); }); }
    // Sine and cosine of the same q have parallel vector parts, so they commute and the order of
    // this quotient does not matter.
    V tan(V q) const { return selector == QUATERNION ? hamilton(quaternionSin(q), quaternionRecip(quaternionCos(q))) : pairwise(q, [](C p) { return std::tan(p); }); }
    V pow(V a, V b) const
    {
        // The exponent multiplies the logarithm from the left, which counts for quaternions when a
        // and b have different vector directions.
        return selector == QUATERNION ? quaternionExp(hamilton(b, quaternionLog(a))) : pairwise(a, b, [](C p, C q) { return std::pow(p, q); });
    }
    V halley(V z, V f, V f1, V f2, double offset) const
    {
        // Added to the copy of f1 before both of its uses below, so the offset shifts the
        // derivative in the outer denominator and in the inner quotient alike. The result is z - f
        // / (f1 - f2 f / (2 f1)).
        f1.y += offset;
        return z - div(f, f1 - div(mul(f2, f), 2.0 * f1));
    }
};

// ---- reference formulas ----

struct Args {
    // The test fills these by position, so the order of the fields is part of their use.
    Algebra a;
    V z, zn, c;
    double offset;
};

// Below zero the real part of p scales an extra q term. At exactly zero that term vanishes, so the
// two branches meet without a jump.
C ifsMap(C p, C q) { return p * p - q + (p.real() > 0 ? C(0) : p.real() * q); }
// Zero is not above zero, so a real part of 0 takes -q.
C attractorMap(C p, C q) { return C(p.imag() * p.imag(), -p.real() * p.real()) + (p.real() > 0 ? q : -q); }
C volterraLotkaMap(C p, C q)
{
    // A predictor step of size q.imag, then a correction of size q.real using the mean of both
    // slopes. With p = (1, 2) and q = (0.2, 0.1), f(p) = (-1, 0), the prediction is (0.9, 2) with
    // slope (-0.9, -0.2), and the result is (0.81, 1.98).
    auto f = [](C u) { return C(u.real() - u.real() * u.imag(), u.real() * u.imag() - u.imag()); };
    C predicted = p + q.imag() * f(p);
    return p + q.real() / 2 * (f(p) + f(predicted));
}

V halleyTan(const Args &s, bool alternate)
{
    const Algebra &a = s.a;
    // f1 is 1 / cos^2 z and f2 is 2 f1 tan z. The alternate form puts f = tan z - c in place of
    // tan z in f2, so the two agree only where c drops out.
    V sec2 = a.recip(a.sqr(a.cos(s.z))), f = a.tan(s.z) - s.c;
    return a.halley(s.z, f, sec2, 2.0 * a.mul(sec2, alternate ? f : a.tan(s.z)), s.offset);
}

using Rule = V (*)(const Args &);
// Indexed by entry number, in step with keeps below and with the library's own order; an insertion
// in one alone shifts every later comparison. The grouping and operand order in each rule are
// significant, since quaternions do not commute and the alternate product does not associate.
const Rule rules[33] = {
    [](const Args &s) { return s.a.mul(s.z, s.zn) + s.c; },
    [](const Args &s) { return s.a.mul(s.c, s.a.mul(s.zn, real(1) - s.z)); },
    [](const Args &s) { return s.a.mul(s.c, s.zn - s.a.recip(s.z)); },
    [](const Args &s) { return s.a.mul(s.a.mul(s.z, s.zn), s.c) - real(1); },
    [](const Args &s) { return s.a.div(s.a.sqr(s.c), s.a.mul(s.z, s.zn) + s.c); },
    [](const Args &s) { return s.a.mul(s.a.sqr(s.z), s.zn) + s.c; },
    [](const Args &s) { return s.a.sqr(s.a.div(s.a.mul(s.z, s.zn) + s.c - real(1), 2.0 * s.z + s.c - real(2))); },
    [](const Args &s) { return s.a.sqr(s.z) + (s.c.y + s.c.z + s.c.w) * s.zn + real(s.c.x); },
    [](const Args &s) { return pairwise(s.z, s.c, ifsMap); },
    [](const Args &s) {
        // The derivatives treat conj(z) as if it were z, which gives 3 z^2 + c and 6 z.
        const Algebra &a = s.a;
        return a.halley(s.z, a.cube(s.z) + a.mul(conj(s.z), s.c), 3.0 * a.sqr(s.z) + s.c, 6.0 * s.z, s.offset);
    },
    [](const Args &s) { return s.a.cube(s.z) - s.zn + s.c; },
    [](const Args &s) { return s.a.sqr(s.z) - s.zn + s.c; },
    [](const Args &s) { return s.a.mul(s.a.exp(s.a.mul(s.z, s.zn)), s.c); },
    [](const Args &s) { return s.z.x >= 0 ? s.a.div(s.z - s.c, s.c) : s.a.div(s.z + s.c, conj(s.c)); },
    [](const Args &s) { return s.c.y * s.z.x - s.c.x * s.z.y >= 0 ? s.a.div(s.z - s.c, s.c) : s.a.div(s.z + s.c, s.c); },
    [](const Args &s) { return 2.0 * s.a.sqr(s.z) - s.c; },  // every component of the fixed z is below 0.5
    [](const Args &s) { return s.a.halley(s.z, s.a.cube(s.z) + s.c, 3.0 * s.a.sqr(s.z), 6.0 * s.z, s.offset); },
    [](const Args &s) { return s.a.halley(s.z, s.a.log(s.z) - s.c, s.a.recip(s.z), -1.0 * s.a.recip(s.a.sqr(s.z)), s.offset); },
    [](const Args &s) { return s.a.halley(s.z, s.a.exp(s.z) - s.c, s.a.exp(s.z), s.a.exp(s.z), s.offset); },
    [](const Args &s) { return s.a.halley(s.z, s.a.sin(s.z) - s.c, s.a.cos(s.z), -1.0 * s.a.sin(s.z), s.offset); },
    [](const Args &s) { return s.a.mul(s.a.exp(s.z), s.zn) + s.c; },
    [](const Args &s) {
        // t is z zn, and the rule is c (t + 1)^2 times the reciprocal of t - 1, in that order.
        V t = s.a.mul(s.z, s.zn);
        return s.a.div(s.a.mul(s.c, s.a.sqr(t + real(1))), t - real(1));
    },
    [](const Args &s) { return halleyTan(s, false); },
    [](const Args &s) { return pairwise(s.z, s.c, attractorMap); },
    [](const Args &s) { return s.a.sqr(s.a.mul(s.c, s.zn) - s.a.div(s.c, s.z)) + s.c; },
    [](const Args &s) {
        // p = (c - 1)(c - 2) is shared by both sides of the quotient: the numerator is z^3 + 3 (c
        // - 1) z + p, the denominator 3 z^2 + 3 (c - 2) z + p + 1.
        const Algebra &a = s.a;
        V c1 = s.c - real(1), c2 = s.c - real(2), p = a.mul(c1, c2);
        V num = 3.0 * a.mul(c1, s.z) + a.cube(s.z) + p, den = 3.0 * a.mul(c2, s.z) + 3.0 * a.sqr(s.z) + p + real(1);
        return a.sqr(a.div(num, den));
    },
    [](const Args &s) { return halleyTan(s, true); },
    [](const Args &s) {
        const Algebra &a = s.a;
        // F = z^c + c, so F1 = c z^(c-1) and F2 = z^(c-2) c (c-1). The factors are multiplied in
        // exactly this order, which the quaternion comparison depends on.
        V f = a.pow(s.z, s.c) + s.c, f1 = a.mul(s.c, a.pow(s.z, s.c - real(1)));
        return a.halley(s.z, f, f1, a.mul(a.mul(a.pow(s.z, s.c - real(2)), s.c), s.c - real(1)), s.offset);
    },
    [](const Args &s) { return pairwise(s.z, s.c, volterraLotkaMap) + s.c; },
    [](const Args &s) { return s.a.pow(s.c, s.z) + s.c; },
    [](const Args &s) { return s.a.sqr(s.z) + s.a.mul(s.c, s.zn) + s.c; },
    [](const Args &s) {
        // The sign of c alternates from one squaring to the next: minus, plus, minus, plus.
        const Algebra &a = s.a;
        return a.sqr(a.sqr(a.sqr(a.sqr(s.z) - s.c) + s.c) - s.c) + s.c;
    },
    [](const Args &s) { return s.a.mul(s.z, s.zn - s.a.recip(s.z)) + s.c; },
};

// How an entry keeps zn: not at all, as the single-precision old z, or as the old doubles.
enum class Keep { none, single, exact };
// Every rule that reads zn belongs to an entry that also stores it. Entry 8 is the odd one: it
// stores the old z though its rule does not use zn.
const Keep keeps[33] = {
    Keep::single, Keep::single, Keep::single, Keep::single, Keep::single, Keep::single, Keep::single, Keep::exact,
    Keep::exact,  Keep::none,   Keep::exact,  Keep::exact,  Keep::exact,  Keep::none,   Keep::none,   Keep::none,
    Keep::none,   Keep::none,   Keep::none,   Keep::none,   Keep::exact,  Keep::exact,  Keep::none,   Keep::none,
    Keep::exact,  Keep::none,   Keep::none,   Keep::none,   Keep::none,   Keep::none,   Keep::exact,  Keep::none,
    Keep::single,
};

// ---- driving the library ----

const V fixedZ{0.3, -0.2, 0.15, 0.4}, fixedZn{-0.25, 0.35, -0.1, 0.2}, fixedC{-0.4, 0.25, 0.1, -0.15};
// Nonzero, so a Halley entry that dropped the offset would show, while the other rules do not read
// it. The operands above have nonzero vector parts, as the quaternion functions need. They send
// entry 13 down its first branch and entry 14 down its second, since 0.25 * 0.3 - 0.4 * 0.2 =
// -0.005.
constexpr double fixedOffset = 0.05;

TEST(FractalEntries, OneStepOfEveryEntryInEveryAlgebra)
{
    // Each step starts from a new record with zn different from z, so a formula that mixes up the
    // two cannot pass by chance.
    for (int algebra : algebras)
        for (int e = 0; e < 33; ++e) {
            SCOPED_TRACE(testing::Message() << "entry " << e << " algebra " << algebra);
            Rec r;
            prepare(r, e, algebra, fixedZ, fixedC, &fixedZn, fixedOffset);
            harness::iterate(e, r);
            V want = rules[e]({{algebra}, fixedZ, fixedZn, fixedC, fixedOffset});
            expectNear(want, recordZ(r), 2e-5);
            expectProjection(r);
            // Loose enough to accept a zn rounded to single precision; the next test tells the two
            // precisions apart.
            expectNear(keeps[e] == Keep::none ? fixedZn : fixedZ, recordZn(r), 1e-7);
        }
}

TEST(FractalEntries, ZnKeepsTheOldZAtItsPrecision)
{
    // None of these decimals is exact in binary, so a zn kept in single precision differs from one
    // kept in double.
    const V z{0.1, 0.2, 0.3, 0.7}, c{0.05, -0.1, 0.15, 0.2}, zn{0.11, 0.22, 0.33, 0.44};
    for (int e = 0; e < 33; ++e) {
        SCOPED_TRACE(testing::Message() << "entry " << e);
        Rec r;
        prepare(r, e, DEFAULT_ALGEBRA, z, c, &zn);
        harness::iterate(e, r);
        V want = keeps[e] == Keep::none ? zn : keeps[e] == Keep::single ? single(z) : z;
        expectSame(want, recordZn(r));
    }
}

TEST(FractalEntries, NamesAndDescriptions)
{
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(33, lib.total());
    EXPECT_STREQ("(solves  Halley transform of) z^3+c", lib.entry(16).name);
    EXPECT_STREQ("(solves  Halley transform of) logz-c", lib.entry(17).name);
    EXPECT_STREQ(" strange attractor", lib.entry(23).name);
    EXPECT_STREQ("z=z*z, x=2x,y=2y-ci (y>.5); x=2x-cr,y=2y (x>.5); else x=2x,y=2y", lib.entry(15).name);
    for (int e = 0; e < 33; ++e) {
        std::string name = lib.entry(e).name, text = lib.entry(e).description;
        // The emptiness test must come first, because back() needs at least one character.
        EXPECT_FALSE(name.empty() || name.back() == ' ') << e;
        EXPECT_FALSE(text.empty()) << e;
        // Visits every line feed in turn; one at position 0 fails as well, as nothing can precede
        // it.
        for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "entry " << e << " has a bare LF";
    }
}

TEST(FractalMachinery, StartCopiesZIntoZAndZnOnly)
{
    Rec r;
    // A nonzero pattern everywhere, so a stray write of zeros is noticed in the comparison below.
    r.fill(0xA5);
    r->zx = 0.1;
    r->zy = -0.2;
    r->z4[2] = 0.3;
    r->z4[3] = 0.7;
    Rec before = r;
    harness::start(5, r);
    expectSame({0.1, -0.2, 0.3, 0.7}, recordZ(r));
    expectSame({0.1, -0.2, 0.3, 0.7}, recordZn(r));
    // Half-open ranges: offset 104 with size 16 covers bytes 104 to 119. The three ranges together
    // are the 48 bytes that start may change.
    auto inside = [](int b, int offset, int size) { return b >= offset && b < offset + size; };
    for (int b = 0; b < PLUGIN_RECORD_SIZE; ++b) {
        if (!inside(b, 104, 16) && !inside(b, 48, 16) && !inside(b, 152, 16)) {
            ASSERT_EQ(before.bytes[b], r.bytes[b]) << "start changed byte " << b;
        }
    }
}

TEST(FractalMachinery, FirstStepsUseZnEqualToZ)
{
    // z is exact in single precision and z^2 = (0.1875, 0.25) is too, so only the way c is added
    // can disturb the result.
    const V z{0.5, 0.25, 0, 0}, c{0.1, 0.2, 0, 0};
    // z z + c and z^2 - z + c, with c added at the record's double precision.
    expectSame({0.1875 + 0.1, 0.25 + 0.2, 0, 0}, step(0, DEFAULT_ALGEBRA, z, c));
    expectSame({0.1875 - 0.5 + 0.1, 0.25 - 0.25 + 0.2, 0, 0}, step(11, DEFAULT_ALGEBRA, z, c));
}

TEST(FractalMachinery, OperandsAreRoundedToSinglePrecision)
{
    // (z zn) c - 1 with zn = c = 1: the step sees 0.1 as a float, subtracts 1 in double.
    const V one{1, 0, 0, 0};
    Rec r;
    prepare(r, 3, DEFAULT_ALGEBRA, {0.1, 0, 0, 0}, one, &one);
    harness::iterate(3, r);
    // Subtracting in single precision would give about -0.89999998 instead.
    EXPECT_TRUE(harness::sameBits(-0.8999999985098839, r->zx));
    EXPECT_TRUE(harness::sameBits(0.10000000149011612, r->zn1));
}

TEST(FractalMachinery, ProjectionOfTheNewZ)
{
    // Entry 0 from z = 0 gives z = c.
    struct Case {
        V c;
        double zy;
    };
    // The displayed y is the length of (y, z, w), so a negative w gives a positive y and 3 and 4
    // give 5. Between 1e-20 and 1.2e-19 lies a cut below which the length comes out as exactly 0.
    const Case cases[] = {
        {{0.5, 0, 0, -0.75}, 0.75}, {{0.5, 0, 0, 0}, 0.0}, {{0.5, 0, 0, 1e-20}, 0.0}, {{0.5, 0, 0, 1.2e-19}, 1.2e-19}, {{0, 3, 0, 4}, 5.0},
    };
    for (const Case &k : cases) {
        Rec r;
        prepare(r, 0, DEFAULT_ALGEBRA, {0, 0, 0, 0}, k.c);
        harness::iterate(0, r);
        EXPECT_TRUE(harness::sameBits(k.c.x, r->zx));
        EXPECT_TRUE(harness::sameBits(k.zy, r->zy)) << k.c.w;
    }
}

TEST(FractalFormulas, SpiralNetworkWithZeroCIsTheSixteenthPower)
{
    for (int algebra : algebras)
        EXPECT_TRUE(harness::sameBits(double(float(std::pow(1.25, 16))), step(31, algebra, {1.25, 0, 0, 0}, {0, 0, 0, 0}).x));
}

TEST(FractalFormulas, FoggyCoastlineBranches)
{
    const V c{1, 1, 0, 0};
    // z.x >= 0 (negative zero included): (z - c) / c; else (z + c) / (cx, -cy, -c.z, c.w).
    expectNear({-1, 0, 0, 0}, step(13, DEFAULT_ALGEBRA, {0, 0, 0, 0}, c), 0);
    expectNear({-1, 0, 0, 0}, step(13, DEFAULT_ALGEBRA, {-0.0, 0, 0, 0}, c), 0);
    // (0.5 + i) / (1 - i) = (0.5 + i)(1 + i) / 2 = -0.25 + 0.75i.
    expectNear({-0.25, 0.75, 0, 0}, step(13, DEFAULT_ALGEBRA, {-0.5, 0, 0, 0}, c), 0);
    // cy z.x - cx z.y >= 0, equality included, takes (z - c) / c; with c = 0 it divides by zero,
    // whose reciprocal is zero in the default algebra.
    expectNear({0, 0, 0, 0}, step(14, DEFAULT_ALGEBRA, {1, 1, 0, 0}, c), 0);
    // Here cy z.x - cx z.y = -1.5, so c is added, and dividing by 1 leaves (2, 1.5).
    expectNear({2, 1.5, 0, 0}, step(14, DEFAULT_ALGEBRA, {1, 1.5, 0, 0}, {1, 0, 0, 0}), 0);
    expectNear({0, 0, 0, 0}, step(14, DEFAULT_ALGEBRA, {0.5, 0.5, 0, 0}, {0, 0, 0, 0}), 0);
}

TEST(FractalFormulas, ChaosGameBranchOrder)
{
    // What each branch subtracts, seen as the difference between a step with c = 0 and with c.
    const V c{0.125, 0.25, 0.375, 0.5};
    // The four parts of c differ, so the difference names the branch taken. The rule table covers
    // only the last branch, which makes this the test of the other four.
    struct Case {
        V z, subtracted;
    };
    const Case cases[] = {
        {{0.6, 0.6, 0, 0}, {0, 0.25, 0, 0}},        // y is tested before x
        {{0.6, 0.2, 0.9, 0.9}, {0.125, 0, 0, 0}},   // then x
        {{0.1, 0.1, 0.6, 0.9}, {0, 0, 0.375, 0}},   // then z
        {{0.1, 0.1, 0.1, 0.6}, {0, 0, 0, 0.5}},     // then w
        {{0.5, 0.5, 0.5, 0.5}, c},                  // 0.5 itself is not above 0.5: all of c
    };
    for (int algebra : algebras)
        for (const Case &k : cases) {
            // Both steps start from the same z and so take the same branch; the doubling cancels
            // and only what c contributed is left.
            V free = step(15, algebra, k.z, {0, 0, 0, 0}), shifted = step(15, algebra, k.z, c);
            expectNear(k.subtracted, free - shifted, 0);
        }
}

TEST(FractalHalley, WorkedExampleOfTheCubeEntry)
{
    // F = 7, F1 = 12, F2 = 12, u = 84 / 24 = 3.5, v = 7 / 8.5 in single precision.
    for (int algebra : algebras) {
        Rec r;
        prepare(r, 16, algebra, {2, 0, 0, 0}, {-1, 0, 0, 0});
        // Any value other than 1, so the check below proves that the iteration itself writes 1.
        r->modeCode = 7.0;
        harness::iterate(16, r);
        EXPECT_TRUE(harness::sameBits(1.1764705777168274, r->zx));
        EXPECT_NEAR(1.17647, r->zx, 1e-5);
        EXPECT_TRUE(harness::sameBits(0.0, r->zy));
        EXPECT_EQ(1.0, r->modeCode);
        EXPECT_EQ(2.0, r->zn1) << "zn keeps the starting z";
    }
}

TEST(FractalHalley, TextbookOnTheRealLine)
{
    struct Case {
        int entry;
        double (*f)(double), (*f1)(double), (*f2)(double);
    };
    const Case cases[] = {
        {17, [](double x) { return std::log(x) - 0.3; }, [](double x) { return 1 / x; }, [](double x) { return -1 / (x * x); }},
        {18, [](double x) { return std::exp(x) - 0.3; }, [](double x) { return std::exp(x); }, [](double x) { return std::exp(x); }},
        {19, [](double x) { return std::sin(x) - 0.3; }, [](double x) { return std::cos(x); }, [](double x) { return -std::sin(x); }},
    };
    const double x = 1.5;
    for (int algebra : algebras)
        for (const Case &k : cases) {
            double f = k.f(x), d = k.f1(x), dd = k.f2(x);
            // The same Halley step multiplied through by 2 f', which avoids the nested quotient.
            double want = x - 2 * f * d / (2 * d * d - f * dd);
            V got = step(k.entry, algebra, {x, 0, 0, 0}, {0.3, 0, 0, 0});
            EXPECT_NEAR(want, got.x, 1e-6) << k.entry << " " << algebra;
            // A real start must stay real to the last bit, also for quaternions, where the vector
            // part has length 0 and no direction.
            EXPECT_EQ(0.0, vectorLength(got));
        }
    // The derivative offset enters F1 as an imaginary part.
    C f = 7, f1(12, 0.1), f2 = 12;
    // The complex form of the cube example, with F1 = 12 + 0.1i in both places where it appears.
    C want = 2.0 - f / (f1 - f2 * f / (2.0 * f1));
    V got = step(16, DEFAULT_ALGEBRA, {2, 0, 0, 0}, {-1, 0, 0, 0}, nullptr, 0.1);
    expectNear({want.real(), want.imag(), 0, 0}, got, 1e-6);
}

TEST(FractalHalley, LogEntryStaysAtZero)
{
    Rec r;
    // Both log z and 1 / z are singular here, so the entry has to hold z at 0 rather than let an
    // infinity or NaN into the record; repeated steps show that it stays there.
    prepare(r, 17, DEFAULT_ALGEBRA, {0, 0, 0, 0}, {0.5, 0.5, 0, 0});
    for (int i = 0; i < 3; ++i)
        harness::iterate(17, r);
    expectNear({0, 0, 0, 0}, recordZ(r), 0);
    EXPECT_EQ(0.0, r->zx);
    EXPECT_EQ(0.0, r->zy);
}

TEST(FractalPairMaps, WorkedExamples)
{
    // Both pairs of z = 0 are (0, 0): each map gives (-1, -2), joined z = (-1, -2, 0, 0).
    Rec r;
    // Values unlike z, so any write to zn by this entry would be seen.
    const V zn{9, 9, 9, 9};
    prepare(r, 23, QUATERNION, {0, 0, 0, 0}, {1, 2, 0, 0}, &zn);
    harness::iterate(23, r);
    expectSame({-1, -2, 0, 0}, recordZ(r));
    expectSame(zn, recordZn(r));
    // Computed in double precision: no single-precision rounding of 0.1.
    expectSame({-0.1, -0.2, 0, 0}, step(23, DEFAULT_ALGEBRA, {0, 0, 0, 0}, {0.1, 0.2, 0, 0}));
    // At x = 0 the second branch of entry 8 equals the first: (x^2 - y^2 - a, -b).
    expectNear({-0.25 - 0.3, -0.2, 0, 0}, step(8, DEFAULT_ALGEBRA, {0, 0.5, 0, 0}, {0.3, 0.2, 0, 0}), 1e-16);
}

TEST(FractalPairMaps, IgnoreTheSelector)
{
    // The list includes -1 and 12345, which name no algebra, so the result may not depend on the
    // selector being a known one.
    for (int e : {8, 23, 28})
        expectSelectorIgnored(e, fixedZ, fixedC, fixedZn, {QUATERNION, ALTERNATE, -1, 12345});
}

TEST(FractalFormulas, QuaternionOperandOrderOfEntryThree)
{
    const Algebra q{QUATERNION}, d{DEFAULT_ALGEBRA};
    V got = step(3, QUATERNION, fixedZ, fixedC, &fixedZn);
    // Both candidates are computed, and the step must match the one with c on the right.
    V right = q.mul(q.mul(fixedZ, fixedZn), fixedC) - real(1), left = q.mul(q.mul(fixedC, fixedZ), fixedZn) - real(1);
    expectNear(right, got, 1e-6);
    // Guards the test itself: the fixed values must keep the two orders clearly apart. The real
    // parts are left out because moving c from one end of the product to the other does not change
    // them.
    EXPECT_GT(std::fabs(left.y - got.y) + std::fabs(left.z - got.z) + std::fabs(left.w - got.w), 1e-3);
    V commuted = d.mul(d.mul(fixedC, fixedZ), fixedZn) - real(1);
    expectNear(commuted, step(3, DEFAULT_ALGEBRA, fixedZ, fixedC, &fixedZn), 1e-6);
}

}  // namespace
