// The four-component kernels, called directly: products per algebra, the substitutes of the
// singular and overflowing cases, clamps, saturation, angle reduction and the power rules.
#include "hypercomplex/hyper_arith.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int32_t DEFAULT_ALGEBRA = 0;
const int32_t algebras[] = {DEFAULT_ALGEBRA, QUATERNION_ALGEBRA, ALTERNATE_ALGEBRA};

void expectValue(HyperValue want, HyperValue got)
{
    EXPECT_FLOAT_EQ(want.x, got.x);
    EXPECT_FLOAT_EQ(want.y, got.y);
    EXPECT_FLOAT_EQ(want.z, got.z);
    EXPECT_FLOAT_EQ(want.w, got.w);
}

void expectNear(HyperValue want, HyperValue got, double tolerance)
{
    EXPECT_NEAR(want.x, got.x, tolerance);
    EXPECT_NEAR(want.y, got.y, tolerance);
    EXPECT_NEAR(want.z, got.z, tolerance);
    EXPECT_NEAR(want.w, got.w, tolerance);
}

void expectSame(HyperValue want, HyperValue got)
{
    EXPECT_EQ(0, std::memcmp(&want, &got, sizeof want)) << got.x << " " << got.y << " " << got.z << " " << got.w;
}

HyperValue unit(int i)
{
    HyperValue u{0, 0, 0, 0};
    (&u.x)[i] = 1.0f;
    return u;
}

TEST(HyperRounding, OperandsAndResultsAreSinglePrecision)
{
    HyperValue tenth = WideValue{0.1, 0.0, 0.0, 0.0};
    WideValue back = hyperMul(DEFAULT_ALGEBRA, tenth, {1, 0, 0, 0});
    EXPECT_EQ(0.10000000149011612, back.x);
    WideValue sq = hyperSqr(QUATERNION_ALGEBRA, tenth);
    EXPECT_EQ(0.010000000707805157, sq.x);
}

// Unit products as (sign, index of the unit), rows i of the left factor, columns j of the right.
struct UnitTable {
    int32_t algebra;
    int product[4][4][2];
};

const UnitTable unitTables[] = {
    {QUATERNION_ALGEBRA, {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {{1, 1}, {-1, 0}, {1, 3}, {-1, 2}}, {{1, 2}, {-1, 3}, {-1, 0}, {1, 1}}, {{1, 3}, {1, 2}, {-1, 1}, {-1, 0}}}},
    {DEFAULT_ALGEBRA, {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {{1, 1}, {-1, 0}, {1, 3}, {-1, 2}}, {{1, 2}, {1, 3}, {-1, 0}, {-1, 1}}, {{1, 3}, {-1, 2}, {-1, 1}, {1, 0}}}},
    {ALTERNATE_ALGEBRA, {{{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {{1, 1}, {-1, 0}, {-1, 3}, {-1, 2}}, {{1, 2}, {-1, 3}, {1, 0}, {1, 1}}, {{1, 3}, {-1, 2}, {1, 1}, {1, 0}}}},
};

TEST(HyperMul, UnitProductsPerAlgebra)
{
    for (const UnitTable &t : unitTables)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                SCOPED_TRACE(testing::Message() << "algebra " << t.algebra << " e" << i << " e" << j);
                HyperValue want{0, 0, 0, 0};
                (&want.x)[t.product[i][j][1]] = float(t.product[i][j][0]);
                expectSame(want, hyperMul(t.algebra, unit(i), unit(j)));
            }
    // The named cases: i j = k = -j i (quaternion); i j = j i = k, k k = 1 (default); j j = 1, i j = -k (alternate).
    expectSame({0, 0, 0, 1}, hyperMul(QUATERNION_ALGEBRA, unit(1), unit(2)));
    expectSame({0, 0, 0, -1}, hyperMul(QUATERNION_ALGEBRA, unit(2), unit(1)));
    expectSame({1, 0, 0, 0}, hyperMul(DEFAULT_ALGEBRA, unit(3), unit(3)));
    expectSame({0, 0, 0, -1}, hyperMul(ALTERNATE_ALGEBRA, unit(1), unit(2)));
    // Any selector other than 2 and 4 is the default algebra.
    expectSame(hyperMul(DEFAULT_ALGEBRA, unit(2), unit(3)), hyperMul(7, unit(2), unit(3)));
}

TEST(HyperMul, SquareAndCubeAgreeWithProducts)
{
    const HyperValue q{0.75f, -1.25f, 0.5f, 2.0f};
    for (int32_t a : algebras) {
        SCOPED_TRACE(a);
        expectValue(hyperMul(a, q, q), hyperSqr(a, q));
        expectValue(hyperMul(a, q, hyperMul(a, q, q)), hyperCube(a, q));
    }
    // The default algebra is the product of the two pairs' complex planes.
    const HyperValue b{-0.5f, 0.25f, 1.5f, -1.0f};
    HyperPair pq = pairSplit(q), pb = pairSplit(b);
    expectValue(pairJoin(cplxMul(pq.p1, pb.p1), cplxMul(pq.p2, pb.p2)), hyperMul(DEFAULT_ALGEBRA, q, b));
    HyperValue round = pairJoin(pq.p1, pq.p2);
    expectSame(q, round);
}

TEST(HyperMul, RangeGuardReturnsTheFirstOperand)
{
    const HyperValue big{2e8f, 0, 0, 0}, b{0.5f, 1, 2, 3}, a{1, 2, 3, 4};
    for (int32_t alg : algebras) {
        expectSame(big, hyperMul(alg, big, b));
        expectSame(a, hyperMul(alg, a, {0, 0, 0, -1.5e8f}));
        expectSame(a, hyperDiv(alg, a, {0, 0, 0, -1.5e8f}));
        expectSame(big, hyperDiv(alg, big, b));
    }
    // The bound itself is in range; squares are never checked.
    expectSame({2e8f, 0, 0, 0}, hyperMul(DEFAULT_ALGEBRA, {1e8f, 0, 0, 0}, {2, 0, 0, 0}));
    expectSame({4e16f, 0, 0, 0}, hyperSqr(DEFAULT_ALGEBRA, big));
}

TEST(HyperRecip, ZeroAndTinySubstitutes)
{
    // Default algebra: each pair divides by zero and gives a signed zero.
    HyperValue r = hyperRecip(DEFAULT_ALGEBRA, {0, 0, 0, 0});
    expectSame({0.0f, -0.0f, 0.0f, 0.0f}, r);
    // Quaternion reciprocal: below a squared norm of 1e-12 it is 2^23 conj(q), not 1/q.
    expectSame({0.0f, -0.0f, -0.0f, -0.0f}, quatRecip({0, 0, 0, 0}));
    EXPECT_EQ(0.838860809803009, double(quatRecip({1e-7f, 0, 0, 0}).x));
    // A component beyond 1e8 gives conj(q) / 1e7.
    expectSame({20.0f, -1e-7f, -0.0f, -0.0f}, quatRecip({2e8f, 1, 0, 0}));
    // The alternate algebra uses the quaternion reciprocal, the default one the pair form.
    expectSame(quatRecip({0.5f, 1, -2, 0.25f}), hyperRecip(ALTERNATE_ALGEBRA, {0.5f, 1, -2, 0.25f}));
    expectValue({0.5f, 0, 0, 0}, hyperRecip(DEFAULT_ALGEBRA, {2, 0, 0, 0}));
    // k k = 1 in the default algebra: p1 = (-1, 0), p2 = (1, 0).
    expectValue({0, 0, 0, 1}, hyperRecip(DEFAULT_ALGEBRA, {0, 0, 0, 1}));
}

TEST(HyperDiv, RightDivisionAndItsSubstitutes)
{
    // i j^-1 = -(i j) = -k; a left division would give +k.
    expectValue({0, 0, 0, -1}, hyperDiv(QUATERNION_ALGEBRA, unit(1), unit(2)));
    // A reciprocal beyond the range (1 / 1e-30) returns the dividend.
    const HyperValue a{1.5f, -2, 0.5f, 3};
    expectSame(a, hyperDiv(DEFAULT_ALGEBRA, a, {1e-30f, 0, 0, 0}));
    // Division by zero in the default algebra multiplies by the zero reciprocal.
    expectValue({0, 0, 0, 0}, hyperDiv(DEFAULT_ALGEBRA, a, {0, 0, 0, 0}));
    expectValue({0.75f, 0, 0, 0}, hyperDiv(ALTERNATE_ALGEBRA, {1.5f, 0, 0, 0}, {2, 0, 0, 0}));
}

TEST(ComplexDiv, ZeroDivisorIgnoresTheNumerator)
{
    ComplexValue q = cplxDiv({5, 7}, {0, 0});
    EXPECT_EQ(0.0, q.re);
    EXPECT_TRUE(std::signbit(q.im));
    // The unit numerator returns the reciprocal itself, keeping its signed zero.
    q = cplxDiv({1, 0}, {2, 0});
    EXPECT_EQ(0.5, q.re);
    EXPECT_TRUE(std::signbit(q.im));
    q = cplxDiv({3, 4}, {1, 2});
    EXPECT_DOUBLE_EQ(2.2, q.re);
    EXPECT_DOUBLE_EQ(-0.4, q.im);
}

TEST(ComplexKernels, ArgAndAbs)
{
    struct Case {
        ComplexValue z;
        double arg;
    };
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {{1, 1}, pi / 4}, {{-1, 1}, 3 * pi / 4}, {{-1, -1}, -3 * pi / 4}, {{-1, 0}, pi}, {{-1, -0.0}, pi},
        {{0, 2}, pi / 2}, {{0, -2}, -pi / 2}, {{0, 0}, 0}, {{1e-39, 1}, pi / 2}, {{1, -1}, -pi / 4},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.arg, cplxArg(c.z)) << c.z.re << " " << c.z.im;
    EXPECT_EQ(3.0, cplxAbs({-3, 0}));
    EXPECT_EQ(5.0, cplxAbs({3, -4}));
    EXPECT_EQ(0.0, cplxAbs({1e-20, 1e-20}));  // squared modulus below 2^-126
}

TEST(Transcendental, ExponentialClamps)
{
    ComplexValue low = cplxExp({-500, 0}), floor = cplxExp({-100, 0});
    EXPECT_EQ(floor.re, low.re);
    EXPECT_EQ(std::exp(100.0), cplxExp({500, 0}).re);
    // The quaternion exponential clamps from above only.
    HyperValue q100 = quatExp({-100, 0, 0, 0}), q101 = quatExp({-101, 0, 0, 0});
    EXPECT_GT(q100.x, q101.x);
    EXPECT_GT(q101.x, 0.0f);
    expectSame(hyperExp(DEFAULT_ALGEBRA, {-100, 0, 0, 0}), hyperExp(DEFAULT_ALGEBRA, {-101, 0, 0, 0}));
    EXPECT_TRUE(std::isinf(quatExp({150, 0, 0, 0}).x));
    expectNear({0, 0, 1, 0}, quatExp({0, 0, 1.5707964f, 0}), 1e-7);
}

TEST(Transcendental, LogarithmFloors)
{
    ComplexValue l = cplxLog({0, 0});
    EXPECT_DOUBLE_EQ(std::log(TINY) / 2, l.re);
    EXPECT_EQ(0.0, l.im);
    expectSame({float(std::log(2.0)), 3.1415927f, 0, 0}, quatLog({-2, 0, 0, 0}));
    EXPECT_EQ(float(-87.3365447505531), quatLog({0, 0, 0, 0}).x);
    EXPECT_EQ(quatLog({0, 0, 0, 0}).x, quatLog({1e-40f, 0, 0, 0}).x);
    // Out of range: the vector length counts as 1e7 and the modulus as its root.
    expectSame({8.05904769897461f, 0, 0, 0}, quatLog({2e8f, 0, 0, 0}));
    // A negative real part with a vanishing vector part keeps an angle of pi.
    expectValue({float(std::log(2.0)), 3.1415927f, 0, 0}, quatLog({-2, 1e-20f, 0, 0}));
    expectValue({float(std::log(2.0)), 0, 0, 3.1415927f}, quatLog({-2, 0, 0, 1e-30f}));
    // Both algebras invert their exponential on a moderate value.
    for (int32_t a : algebras)
        expectNear({0.25f, -0.5f, 0.375f, 0.125f}, hyperLog(a, hyperExp(a, {0.25f, -0.5f, 0.375f, 0.125f})), 1e-6);
}

TEST(Transcendental, SineAndCosineSaturate)
{
    // cosh saturates at +3e8 on both sides, sinh at 3e8 with the sign of its argument.
    struct Case {
        ComplexValue (*fn)(ComplexValue);
        ComplexValue z;
        double re, im;
    };
    const Case cases[] = {
        {cplxSin, {1, 30}, 3e8 * std::sin(1.0), 3e8 * std::cos(1.0)},
        {cplxSin, {1, -30}, 3e8 * std::sin(1.0), -3e8 * std::cos(1.0)},
        {cplxCos, {1, 30}, 3e8 * std::cos(1.0), -3e8 * std::sin(1.0)},
        {cplxCos, {1, -30}, 3e8 * std::cos(1.0), 3e8 * std::sin(1.0)},
        {cplxSin, {1, 20}, std::sin(1.0) * std::cosh(20.0), std::cos(1.0) * std::sinh(20.0)},
        {cplxCos, {1, -20}, std::cos(1.0) * std::cosh(-20.0), -std::sin(1.0) * std::sinh(-20.0)},
    };
    for (const Case &c : cases) {
        ComplexValue r = c.fn(c.z);
        EXPECT_EQ(c.re, r.re) << c.z.re << " " << c.z.im;
        EXPECT_EQ(c.im, r.im) << c.z.re << " " << c.z.im;
    }
    expectSame(HyperValue(WideValue{3e8 * std::sin(1.0), 0, 3e8 * std::cos(1.0), 0}), quatSin({1, 0, 30, 0}));
    expectValue(WideValue{3e8 * std::cos(1.0), 0, 0, -3e8 * std::sin(1.0)}, quatCos({1, 0, 0, 30}));
    // A vector part far below 1e-12 stays as small as it is.
    expectValue({float(std::sin(0.5)), float(std::cos(0.5) * 1e-15), 0, 0}, quatSin({0.5f, 1e-15f, 0, 0}));
    // tan = sin / cos where the division is that of the same form (not in the alternate algebra).
    for (int32_t a : {DEFAULT_ALGEBRA, QUATERNION_ALGEBRA}) {
        const HyperValue q{0.3f, 0.2f, -0.1f, 0.05f};
        expectNear(hyperDiv(a, hyperSin(a, q), hyperCos(a, q)), hyperTan(a, q), 1e-7);
    }
}

TEST(Transcendental, AngleReductionBeyondTwenty)
{
    EXPECT_EQ(20.0, reduceAngle(20.0));
    EXPECT_EQ(-20.0, reduceAngle(-20.0));
    EXPECT_EQ(std::fmod(20.5, 6.283185307), reduceAngle(20.5));
    EXPECT_EQ(std::fmod(-20.5, 6.283185307), reduceAngle(-20.5));
    EXPECT_LT(reduceAngle(-20.5), 0.0);
    EXPECT_NE(std::fmod(21.0, 2 * 3.14159265358979323846), reduceAngle(21.0));  // the ten-digit period
    ComplexValue e = cplxExp({0, 20});
    EXPECT_EQ(std::cos(20.0), e.re);
    e = cplxExp({0, 26});
    EXPECT_EQ(std::cos(std::fmod(26.0, 6.283185307)), e.re);
}

TEST(VectorPart, NormAndUnitBounds)
{
    EXPECT_EQ(5e7, quatVecNorm({0, 0, 0, 5e7f}));
    expectSame({0, 0, 0, 5}, quatVecUnit({0, 0, 0, 5e7f}));
    EXPECT_EQ(1e7, quatVecNorm({0, 2e7f, 0, 0}));
    EXPECT_EQ(0.0, quatVecNorm({3, 1e-20f, 0, 0}));
    EXPECT_EQ(5.0, quatVecNorm({3, 0, 3, 4}));
    expectValue({0, 0, 0.6f, 0.8f}, quatVecUnit({3, 0, 3, 4}));
    expectValue({0, 0.6f, 0.8f, 0}, quatVecUnit({3, 6e-15f, 8e-15f, 0}));
}

TEST(Power, RulesInOrder)
{
    struct Case {
        ComplexValue z;
        double p;
        double re, im;
    };
    const Case real[] = {
        {{0, 0}, 0, 0, 0},        // zero to the power zero is zero
        {{2, 0}, 0, 1, 0},
        {{1.5, -2}, 2, 1.5 * 1.5 - 4, -6},
        {{1, 1}, 3, -2, 2},
        {{0, 0}, -1, 0, 0},
        {{1, 1}, -1, 0.5, -0.5},
        {{0, 2}, 0.5, 1, 1},
    };
    for (const Case &c : real) {
        ComplexValue r = cplxPowReal(c.z, c.p);
        EXPECT_NEAR(c.re, r.re, 1e-15) << c.z.re << " " << c.z.im << " ^ " << c.p;
        EXPECT_NEAR(c.im, r.im, 1e-15) << c.z.re << " " << c.z.im << " ^ " << c.p;
    }
    for (ComplexValue w : {ComplexValue{0, 0}, ComplexValue{-1, 0}, ComplexValue{0.5, 2}})
        EXPECT_EQ(0.0, cplxPow({0, 0}, w).re);
    // A whole exponent takes the exact route, any other the exponential of the logarithm.
    ComplexValue cube = cplxPow({1.1, 0}, {3, 0});
    EXPECT_EQ(1.1 * (1.1 * 1.1 - 0.0), cube.re);
    ComplexValue root = cplxPow({-1, 0}, {0.5, 0});
    EXPECT_NEAR(0.0, root.re, 1e-15);
    EXPECT_NEAR(1.0, root.im, 1e-15);
    // The quaternion exponent multiplies the logarithm from the left: i^j = exp(j log i).
    // j (pi/2 i) = -pi/2 k, whose exponential is -k; (pi/2 i) j would give +k.
    expectNear({0, 0, 0, -1}, hyperPow(QUATERNION_ALGEBRA, unit(1), unit(2)), 1e-7);
    expectNear({-1, 0, 0, 0}, hyperPow(QUATERNION_ALGEBRA, unit(1), {2, 0, 0, 0}), 1e-6);
}

TEST(Dispatch, AlternateTranscendentalsUseThePairForm)
{
    const HyperValue q{0.4f, -0.3f, 0.2f, 0.6f}, b{0.5f, 0.1f, -0.2f, 0.3f};
    expectSame(hyperExp(DEFAULT_ALGEBRA, q), hyperExp(ALTERNATE_ALGEBRA, q));
    expectSame(hyperSin(DEFAULT_ALGEBRA, q), hyperSin(ALTERNATE_ALGEBRA, q));
    expectSame(hyperCos(DEFAULT_ALGEBRA, q), hyperCos(ALTERNATE_ALGEBRA, q));
    expectSame(hyperTan(DEFAULT_ALGEBRA, q), hyperTan(ALTERNATE_ALGEBRA, q));
    expectSame(hyperLog(DEFAULT_ALGEBRA, q), hyperLog(ALTERNATE_ALGEBRA, q));
    expectSame(hyperPow(DEFAULT_ALGEBRA, q, b), hyperPow(ALTERNATE_ALGEBRA, q, b));
    expectSame(quatExp(q), hyperExp(QUATERNION_ALGEBRA, q));
    expectSame(quatPow(q, b), hyperPow(QUATERNION_ALGEBRA, q, b));
}

}  // namespace
