// loxodrome: the loxodromic transform seen through the per-pair entries, and the 33 formulas
// through the host's calling order against an independent double-precision reference.
#include "tests/harness.h"
#include "tests/hyper_reference.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace {

using harness::Rec;
using namespace ref;

// ---- reference transform ----

constexpr double DEGREE_FACTOR = 57.296083239749734, RADIAN_FACTOR = 2 * 0.00872663888888889;
const double PI = std::acos(-1.0);

// The angle of (a, b) in [0, 2 pi) as the library measures it: the axes at exactly 90 and 270
// degrees, every other point as its true angle from the nearer half of the a axis, scaled by the
// degree factor, plus 0, 180 or 360 degrees.
double polar(double a, double b)
{
    if (a == 0)
        return (b > 0 ? 90 : b < 0 ? 270 : 0) * RADIAN_FACTOR;
    double t = std::atan2(b, a);
    if (t < 0)
        t += 2 * PI;
    double axis = std::round(t / PI);
    return (180 * axis + DEGREE_FACTOR * (t - PI * axis)) * RADIAN_FACTOR;
}

// Squared length, polar angle from the point (2x, rho), doubled azimuth.
V loxo(V q)
{
    double r = q.x * q.x + q.y * q.y + q.z * q.z, theta = polar(2 * q.x, std::hypot(q.y, q.z));
    C side = std::polar(r * std::sin(theta), 2 * polar(q.y, q.z));
    return {r * std::cos(theta), side.real(), side.imag(), 0};
}

// ---- reference formulas ----

struct Args {
    Algebra a;
    V z, zn, c;
    double offset;
};

V pairwise(V z, V c, C (*map)(C, C))
{
    auto [p1, p2] = pairs(z);
    auto [q1, q2] = pairs(c);
    return fromPairs(map(p1, q1), map(p2, q2));
}

C ifsMap(C p, C q) { return p.real() > 0 ? p * p - q : p * p - q + p.real() * q; }
C attractorMap(C p, C q) { return C(p.imag() * p.imag(), -p.real() * p.real()) + (p.real() > 0 ? q : -q); }
C volterraLotkaMap(C p, C q)
{
    auto f = [](C u) { return C(u.real() * (1 - u.imag()), u.imag() * (u.real() - 1)); };
    return p + q.real() / 2 * (f(p) + f(p + q.imag() * f(p)));
}

// Twice the square less the part of c of the first component above 0.5 (y, x, z, w); when
// none is, twice the transformed square less c.
V chaosGame(const Args &s)
{
    V twice = 2.0 * s.a.sqr(s.z);
    const int order[] = {1, 0, 2, 3};
    for (int i : order)
        if (s.z[i] > 0.5) {
            V part{i == 0 ? s.c.x : 0, i == 1 ? s.c.y : 0, i == 2 ? s.c.z : 0, i == 3 ? s.c.w : 0};
            return twice - part;
        }
    return 2.0 * loxo(s.a.sqr(s.z)) - s.c;
}

V halleyTan(const Args &s, bool alternate)
{
    const Algebra &a = s.a;
    V sec2 = loxo(a.recip(a.sqr(a.cos(s.z)))), f = loxo(a.tan(s.z)) - s.c;
    return a.halley(s.z, f, sec2, 2.0 * loxo(a.mul(sec2, alternate ? f : a.tan(s.z))), s.offset);
}

using Rule = V (*)(const Args &);
const Rule rules[33] = {
    [](const Args &s) { return s.a.sqr(loxo(s.z)) + s.c; },
    [](const Args &s) { return loxo(s.a.mul(s.c, s.a.mul(s.z, real(1) - s.z))); },
    [](const Args &s) { return loxo(s.a.mul(s.c, s.z - s.a.recip(s.z))); },
    [](const Args &s) { return loxo(s.a.mul(s.a.sqr(s.z), s.c)) - real(1); },
    [](const Args &s) { return loxo(s.a.div(s.a.sqr(s.c), s.a.sqr(s.z) + s.c)); },
    [](const Args &s) { return loxo(s.a.cube(s.z)) + s.c; },
    [](const Args &s) { return loxo(s.a.sqr(s.a.div(s.a.sqr(s.z) + s.c - real(1), 2.0 * s.z + s.c - real(2)))); },
    [](const Args &s) { return loxo(s.a.sqr(s.z) + (s.c.y + s.c.z + s.c.w) * s.zn + real(s.c.x)); },
    [](const Args &s) { return loxo(pairwise(s.z, s.c, ifsMap)); },
    [](const Args &s) {
        const Algebra &a = s.a;
        return a.halley(s.z, a.cube(s.z) + loxo(a.mul(conj(s.z), s.c)), 3.0 * loxo(a.sqr(s.z)) + s.c, 6.0 * s.z, s.offset);
    },
    [](const Args &s) { return loxo(s.a.cube(s.z)) - s.z + s.c; },
    [](const Args &s) { return loxo(s.a.sqr(s.z)) - s.z + s.c; },
    [](const Args &s) { return loxo(s.a.mul(s.a.exp(s.a.sqr(s.z)), s.c)); },
    [](const Args &s) { return loxo(s.z.x >= 0 ? s.a.div(s.z - s.c, s.c) : s.a.div(s.z + s.c, conj(s.c))); },
    [](const Args &s) { return loxo(s.c.y * s.z.x - s.c.x * s.z.y >= 0 ? s.a.div(s.z - s.c, s.c) : s.a.div(s.z + s.c, s.c)); },
    chaosGame,
    [](const Args &s) { return s.a.halley(s.z, s.a.cube(s.z) + s.c, 3.0 * loxo(s.a.sqr(s.z)), 6.0 * loxo(s.z), s.offset); },
    [](const Args &s) {
        const Algebra &a = s.a;
        return a.halley(s.z, loxo(a.log(s.z)) - s.c, loxo(a.recip(s.z)), -1.0 * a.recip(a.sqr(s.z)), s.offset);
    },
    [](const Args &s) {
        V e = loxo(s.a.exp(s.z));
        return s.a.halley(s.z, e - s.c, loxo(e), loxo(e), s.offset);
    },
    [](const Args &s) {
        V t = loxo(s.a.sin(s.z));
        return s.a.halley(s.z, t - s.c, loxo(s.a.cos(s.z)), -1.0 * t, s.offset);
    },
    [](const Args &s) { return loxo(s.a.mul(s.a.exp(s.z), s.z)) + s.c; },
    [](const Args &s) {
        V t = s.a.sqr(s.z);
        return loxo(s.a.div(s.a.mul(s.c, s.a.sqr(t + real(1))), t - real(1)));
    },
    [](const Args &s) { return halleyTan(s, false); },
    [](const Args &s) { return loxo(pairwise(s.z, s.c, attractorMap)); },
    [](const Args &s) { return loxo(s.a.sqr(s.a.mul(s.c, s.z) - s.a.div(s.c, s.z))) + s.c; },
    [](const Args &s) {
        const Algebra &a = s.a;
        V c1 = s.c - real(1), c2 = s.c - real(2), p = a.mul(c1, c2);
        V num = 3.0 * a.mul(c1, s.z) + a.cube(s.z) + p, den = 3.0 * a.mul(c2, s.z) + 3.0 * a.sqr(s.z) + p + real(1);
        return loxo(a.sqr(a.div(num, den)));
    },
    [](const Args &s) { return halleyTan(s, true); },
    [](const Args &s) {
        const Algebra &a = s.a;
        V f = loxo(a.pow(s.z, s.c)) + s.c, f1 = loxo(a.mul(s.c, a.pow(s.z, s.c - real(1))));
        return a.halley(s.z, f, f1, loxo(a.mul(a.mul(a.pow(s.z, s.c - real(2)), s.c), s.c - real(1))), s.offset);
    },
    [](const Args &s) { return loxo(pairwise(s.z, s.c, volterraLotkaMap)) + s.c; },
    [](const Args &s) { return loxo(s.a.pow(s.c, s.z)) + s.c; },
    [](const Args &s) { return loxo(s.a.mul(s.c, s.z)) + s.a.sqr(s.z) + s.c; },
    [](const Args &s) {
        const Algebra &a = s.a;
        return loxo(a.sqr(a.sqr(a.sqr(a.sqr(s.z) - s.c) + s.c) - s.c)) + s.c;
    },
    [](const Args &s) { return loxo(s.a.mul(s.z, s.z - s.a.recip(s.z))) + s.c; },
};

constexpr int PHOENIX = 7;

// Two operand sets: between them both branches of entries 13 and 14, the last chaos-game
// branch and the z branch, components of both signs off the axes.
const Operands operandSets[] = {
    {{0.35, -0.25, 0.2, 0.3}, {-0.3, 0.4, -0.15, 0.1}, {-0.45, 0.3, 0.12, -0.2}},
    {{-0.4, 0.2, 0.55, -0.3}, {0.25, -0.1, 0.3, 0.45}, {0.3, -0.35, -0.25, 0.15}},
};
constexpr double fixedOffset = 0.05;

TEST(LoxodromeEntries, OneStepOfEveryEntryInEveryAlgebra)
{
    for (const Operands &o : operandSets)
        for (int algebra : algebras)
            for (int e = 0; e < 33; ++e) {
                SCOPED_TRACE(testing::Message() << "entry " << e << " algebra " << algebra << " z.x " << o.z.x);
                Rec r;
                prepare(r, e, algebra, o.z, o.c, &o.zn, fixedOffset);
                harness::iterate(e, r);
                expectNear(rules[e]({{algebra}, o.z, o.zn, o.c, fixedOffset}), recordZ(r), 2e-5);
                expectProjection(r);
            }
}

TEST(LoxodromeEntries, OnlyThePhoenixEntryKeepsZn)
{
    // The old doubles, not their single-precision copies.
    const V z{0.1, 0.2, 0.3, 0.7}, c{0.05, -0.1, 0.15, 0.2}, zn{0.11, 0.22, 0.33, 0.44};
    for (int e = 0; e < 33; ++e) {
        SCOPED_TRACE(testing::Message() << "entry " << e);
        Rec r;
        prepare(r, e, DEFAULT_ALGEBRA, z, c);
        expectSame(z, recordZn(r));
        setZn(r, zn);
        harness::iterate(e, r);
        expectSame(e == PHOENIX ? z : zn, recordZn(r));
    }
}

// ---- the transform, through entry 8: from z = 0 its map returns -c, which is then transformed ----

V transform(V q)
{
    Rec r;
    prepare(r, 8, DEFAULT_ALGEBRA, {0, 0, 0, 0}, {-q.x, -q.y, -q.z, -q.w});
    harness::iterate(8, r);
    return recordZ(r);
}

void expectSingle(V want, V got)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(float(want[i]), float(got[i])) << "component " << i;
        EXPECT_EQ(double(float(got[i])), got[i]) << "component " << i << " is not single precision";
    }
}

TEST(LoxodromicTransform, WorkedExamples)
{
    // 90 degrees is 1.570795, 180 degrees 3.14159, 270 degrees 4.712385: about 1.0000045 times
    // the true angles.
    const double cos90 = 1.3267948964554882e-06, sin90 = 0.9999999999991198;
    const double cos180 = -0.9999999999964793, sin180 = 2.6535897929086407e-06;
    struct Case {
        V q, want;
    };
    const Case cases[] = {
        // theta 90 degrees: x' is not 0.
        {{0, 1, 0, 0}, {cos90, sin90, 0, 0}},
        // The azimuth 90 degrees doubles to 3.14159.
        {{0, 0, 1, 0}, {cos90, sin90 * cos180, sin90 * sin180, 0}},
        // The azimuth 180 degrees doubles to 6.28318, just below 2 pi.
        {{0, -1, 0, 0}, {cos90, sin90 * 0.9999999999859169, sin90 * -5.307179585798597e-06, 0}},
        // The azimuth 270 degrees doubles to 9.42477, less the full-precision 2 pi: 3.1415846928204143.
        {{0, 0, -1, 0}, {cos90, sin90 * -0.9999999999683131, sin90 * 7.960769378850341e-06, 0}},
        // w takes no part: R = 0.
        {{0, 0, 0, 5}, {0, 0, 0, 0}},
        // On the axis the quotient 4 / 2^-126 overflows single precision: theta = 0.
        {{2, 0, 0, 0}, {4, 0, 0, 0}},
        // -2 / 2^-126 does not overflow, -4 / 2^-126 does: theta is 3.14159 either way.
        {{-1, 0, 0, 0}, {cos180, sin180, 0, 0}},
        {{-2, 0, 0, 0}, {4 * cos180, 4 * sin180, 0, 0}},
        // y^2 below 2^-126 counts as rho = 0, and the quotient divides by 2^-126: theta is
        // 2^-126 radians (times 1.0000045), y' a subnormal 2.9e-39, not 0.25 * 1e-20.
        {{0.5, 1e-20, 0, 0}, {0.25, 0.25 * 1.1754943508222875e-38 * DEGREE_FACTOR * RADIAN_FACTOR, 0, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "q = (" << k.q.x << ", " << k.q.y << ", " << k.q.z << ", " << k.q.w << ")");
        expectSingle(k.want, transform(k.q));
    }
}

TEST(LoxodromicTransform, AgreesWithTheReferenceInEveryOctant)
{
    for (double x : {0.75, -0.75})
        for (double y : {0.5, -0.5})
            for (double z : {0.25, -0.25}) {
                SCOPED_TRACE(testing::Message() << x << " " << y << " " << z);
                V q{x, y, z, 0.6};
                expectSingle(loxo(q), transform(q));
            }
}

TEST(LoxodromeEntries, PerPairResultIsRoundedBeforeItIsTransformed)
{
    // -c rounds to -1, whose transform has x' = -1; unrounded it would square to -1.00000012.
    const double c = 1 + 0.99 * std::ldexp(1.0, -24);
    V got = step(23, DEFAULT_ALGEBRA, {0, 0, 0, 0}, {c, 0, 0, 0});
    expectSingle({-0.9999999999964793, 2.6535897929086407e-06, 0, 0}, got);
    EXPECT_EQ(-1.0, got.x);
}

TEST(LoxodromeEntries, PerPairEntriesIgnoreTheSelector)
{
    const Operands &o = operandSets[0];
    for (int e : {8, 23, 28})
        expectSelectorIgnored(e, o.z, o.c, o.zn, {QUATERNION, ALTERNATE, -7});
}

TEST(LoxodromeEntries, SquareOfTheTransformWithZeroC)
{
    // (0, 1, 0, 0) transforms to (1.3268e-6, 1, 0, 0), whose square is (-1, 2.65e-6, 0, 0).
    const float x = float(std::cos(90 * RADIAN_FACTOR));
    for (int algebra : algebras) {
        Rec r;
        prepare(r, 0, algebra, {0, 1, 0, 0}, {0, 0, 0, 0});
        harness::iterate(0, r);
        expectSame({-1, double(2 * x), 0, 0}, recordZ(r));
        EXPECT_NEAR(2.65e-6, r->zy, 1e-8);
    }
}

TEST(LoxodromeEntries, ChaosGameTransformsOnlyTheLastBranch)
{
    const V c{0.125, 0.25, 0.375, 0.5};
    // Branches in the test order y, x, z, w; then all four components at most 0.5.
    const V zs[] = {{0.6, 0.6, 0, 0}, {0.6, 0.2, 0.9, 0.9}, {0.1, 0.1, 0.6, 0.9}, {0.1, 0.1, 0.1, 0.6}, {0.5, 0.5, 0.5, 0.5}, {-0.3, 0.4, 0.2, -0.1}};
    for (int algebra : algebras)
        for (const V &z : zs) {
            SCOPED_TRACE(testing::Message() << "algebra " << algebra << " z " << z.x << " " << z.y << " " << z.z << " " << z.w);
            expectNear(chaosGame({{algebra}, z, z, c, 0}), step(15, algebra, z, c), 1e-6);
        }
}

TEST(LoxodromeEntries, FoggyCoastlineBranchesAtZero)
{
    // z.x = 0 and negative zero take the first branch, (z - c) / c; the test is on the
    // record's double, so -1e-50 takes the second although it rounds to -0 as a float.
    const V c{0.5, 0.25, 0, 0};
    for (double x : {0.0, -0.0, -1e-50}) {
        V z{x, 0.5, 0, 0};
        expectNear(rules[13]({{DEFAULT_ALGEBRA}, z, z, c, 0}), step(13, DEFAULT_ALGEBRA, z, c), 1e-6);
    }
}

TEST(LoxodromeHalley, OnThePositiveRealAxisTheTransformSquares)
{
    // There every transformed value is the square of a positive real, so each entry is a
    // textbook Halley step of its own F, F' and F''; entry 18 transforms exp(x) twice.
    struct Case {
        int entry;
        double x, c;
        double (*f)(double x, double c), (*f1)(double x, double c), (*f2)(double x, double c);
    };
    const Case cases[] = {
        {9, 0.8, 0.5, [](double x, double c) { return x * x * x + x * c * x * c; }, [](double x, double c) { return 3 * std::pow(x, 4) + c; },
         [](double x, double) { return 6 * x; }},
        {16, 1.5, 0.4, [](double x, double c) { return x * x * x + c; }, [](double x, double) { return 3 * std::pow(x, 4); },
         [](double x, double) { return 6 * x * x; }},
        {17, 1.5, 0.1, [](double x, double c) { return std::pow(std::log(x), 2) - c; }, [](double x, double) { return 1 / (x * x); },
         [](double x, double) { return -1 / (x * x); }},
        {18, 0.3, 0.5, [](double x, double c) { return std::exp(2 * x) - c; }, [](double x, double) { return std::exp(4 * x); },
         [](double x, double) { return std::exp(4 * x); }},
        {19, 1.0, 0.3, [](double x, double c) { return std::pow(std::sin(x), 2) - c; }, [](double x, double) { return std::pow(std::cos(x), 2); },
         [](double x, double) { return -std::pow(std::sin(x), 2); }},
        {22, 0.6, 0.3, [](double x, double c) { return std::pow(std::tan(x), 2) - c; }, [](double x, double) { return std::pow(std::cos(x), -4); },
         [](double x, double) { return 2 * std::pow(std::cos(x), -8) * std::pow(std::tan(x), 2); }},
        {26, 0.6, 0.3, [](double x, double c) { return std::pow(std::tan(x), 2) - c; }, [](double x, double) { return std::pow(std::cos(x), -4); },
         [](double x, double c) { return 2 * std::pow(std::cos(x), -8) * std::pow(std::pow(std::tan(x), 2) - c, 2); }},
        {27, 1.5, 1.5, [](double x, double c) { return std::pow(x, 2 * c) + c; }, [](double x, double c) { return c * c * std::pow(x, 2 * c - 2); },
         [](double x, double c) { return std::pow(c * (c - 1), 2) * std::pow(x, 2 * c - 4); }},
    };
    for (int algebra : algebras)
        for (const Case &k : cases) {
            SCOPED_TRACE(testing::Message() << "entry " << k.entry << " algebra " << algebra);
            double f = k.f(k.x, k.c), d = k.f1(k.x, k.c), dd = k.f2(k.x, k.c);
            Rec r;
            prepare(r, k.entry, algebra, {k.x, 0, 0, 0}, {k.c, 0, 0, 0});
            harness::iterate(k.entry, r);
            EXPECT_NEAR(k.x - 2 * f * d / (2 * d * d - f * dd), r->zx, 1e-5);
            EXPECT_NEAR(0.0, r->zy, 1e-30);
            EXPECT_EQ(1.0, r->modeCode);
        }
}

TEST(LoxodromeEntries, NamesAndDescriptions)
{
    const char *const names[33] = {
        "z*z+c",
        "cz(1-z) -- Self-squared dragon set",
        "c(z-1/z)",
        "cz*z-1",
        "c^2/(c+z*z)",
        "z^3+c",
        "((z*z+c-1)/(2z+c-2))^2",
        "z*z+j+kzn",
        "(x^2-y^2-c,2xy) when x>0; else (x^2-y^2-c+jx,2xy+ky)",
        "solves Halley transform of z^3+conj(z)c",
        "z^3-zn+c",
        "z^2-z+c",
        "cexp(z*z)",
        "(z-c)/c when x>=0; else (z+c)/cc",
        "(z-c)/c when kx-jy>=0; else (z+c)/c",
        "z=z*z, x=2x,y=2y-ci (y>.5); x=2x-cr,y=2y (x>.5); else x=2x,y=2y",
        "(solves  Halley transform of) z^3+c",
        "(solves  Halley transform of) logz-c",
        "(solves Halley transform of) exp(z)-c",
        "(solves Halley transform of) sin(z)-c",
        "z*exp(z)+c",
        "(c(z*z+1)^2)/(z^2-1)",
        "(solves Halley transform of) tan(z)-c",
        " strange attractor",
        "cz-c/z && z*z+c",  // fractal's twin keeps zn in its name
        "((z^3+3(c-1)z+(c-1)(c-2))/(3z^2+3(c-2)z+c^2-3x+3))^2",
        "alternate (Halley map of) tanz-c",
        "(Halley map of) z^c+c",
        "discretizes Volterra-Lotka equations via modified Heun algorithm",
        "c^z+c",
        "z*z+cz+c",
        "variation of spiral network",
        "z(z-1/z)+c",
    };
    const std::string remark = "With loxodromic extensions.";
    struct Literal {
        int entry;
        const char *text;
    };
    const Literal literals[] = {{10, "Biomorphs, etc"}, {11, "Biomorphs, etc"}, {20, "transcendental Mandelbrot or Julia set"}, {21, "alternate Mandelbrot/Julia set"},
                                {25, "Normalization formula #2"}, {29, "Tetration formula"}, {16, remark.c_str()}, {17, remark.c_str()}, {18, remark.c_str()},
                                {19, remark.c_str()}, {22, remark.c_str()}, {26, remark.c_str()}, {27, remark.c_str()}};
    const int withRemark[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 26, 27, 32};

    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(33, lib.total());
    for (int e = 0; e < 33; ++e) {
        EXPECT_STREQ(names[e], lib.entry(e).name) << e;
        std::string text = lib.entry(e).description;
        bool remarked = std::find(std::begin(withRemark), std::end(withRemark), e) != std::end(withRemark);
        EXPECT_EQ(remarked, text.find(remark) != std::string::npos) << e;
        if (remarked && text != remark) {
            EXPECT_EQ("\r\n" + remark, text.substr(text.size() - remark.size() - 2)) << e;
        }
        for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "entry " << e << " has a bare LF";
    }
    for (const Literal &k : literals)
        EXPECT_STREQ(k.text, lib.entry(k.entry).description) << k.entry;
}

}  // namespace
