// stalkdim: the stalks and dimension methods on the compact record, their unguarded
// arithmetic and the estimate over the orbit's samples.
#include "tests/harness.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using harness::Rec;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Point {
    double zx, zy;
};

struct Orbit {
    Rec rec;
    CompactRecord *r = rec.compact();

    Orbit(int entry, double width, double magnify, double cx = 0.0, double cy = 0.0) : entry(entry)
    {
        r->width = width;
        r->magnify = magnify;
        r->cx = cx;
        r->cy = cy;
        r->maxiter = 100;
        harness::select(entry, rec);
        harness::start(entry, rec);
    }
    void step(int iteration, Point p)
    {
        r->zx = p.zx;
        r->zy = p.zy;
        r->iteration = iteration;
        harness::iterate(entry, rec);
    }
    void run(const std::vector<Point> &points)
    {
        int i = 0;
        for (Point p : points)
            step(i++, p);
        finish(i);
    }
    void finish(int count)
    {
        r->iteration = count;
        PluginEntryFn fn = harness::slotEntry(r->finalSlot);
        ASSERT_NE(fn, nullptr);
        fn(rec.data());
    }

    int entry;
};

// NaN matches NaN; otherwise equal within a relative tolerance (exactly for 0 and infinities).
TEST(Stalkdim, NamesAndDescriptions)
{
    static const char *const names[] = {
        "none ",
        "stalks counting fabs(zx) ",
        "stalks bailout, Vuxel fabs(zx/zy) active method",
        "stalks counting, fabs((zx*zx)/zy) ",
        "stalks counting, Vuxel fabs(zx/zy) ",
        "stalks counting, fabs(zx)/fabs(cy) ",
        "stalks counting, fabs(cy*zx)/fabs(zy) ",
        "stalks counting extension I, ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp ",
        "stalks counting extension II, ztmp = fabs(zx*zx) + fabs(zy*zy) ; fabs(zx/zy)+ztmp ",
        "iterations dimension, dFDx_0, dFDy_0 ",
        "iterations dimension, 1/dFDx_0, 1/dFDy_0 ",
        "iterations dimension, dFDx_0*dFDx_0, dFDy_0*dFDy_0 ",
        "iterations dimension, sin(zx*zx*10)*dFDx_0, sin(zy*zy*10)*dFDy_0 ",
        "iterations dimension, atan(fabs(zy/zx))+(dFDx_0*10), atan(fabs(zx/zy))+(dFDy_0*10); ",
        "iterations dimension, dFDx, dFDy ",
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 15);
    for (int i = 0; i < 15; ++i) {
        EXPECT_STREQ(lib.entry(i).name, names[i]) << "entry " << i;
        EXPECT_STREQ(lib.entry(i).description, i == 0 ? " " : "") << "entry " << i;
    }
}

// Hits of 0.5 at iterations 5 and 7 on the x side only; the samples of iterations 2 to 9 are
// 0, 0, 0, 0, 0.5, 0.5, 1, 1, 1 against the start extremes of +-10.
TEST(Stalkdim, WorkedExampleWithHitsAtFiveAndSeven)
{
    Orbit o(1, 0.2, 1.0);
    const double sampled[] = {0, 0, 0, 0, 0, 0.5, 0.5, 1, 1, 1};
    for (int i = 0; i < 10; ++i) {
        o.step(i, {i == 5 || i == 7 ? 0.1 : 1.0, 1.0});
        EXPECT_TRUE(harness::closeTo(sampled[i], o.r->color1)) << "iteration " << i;
    }
    EXPECT_EQ(o.r->lastHitX, 7);
    EXPECT_TRUE(harness::closeTo(0.1, o.r->lastHit[0]));
    EXPECT_EQ(o.r->lastHitY, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(harness::closeTo(k % 2 ? -10.0 : 10.0, o.r->extremes[k])) << "extreme " << k;
    o.finish(10);
    EXPECT_NEAR(o.r->color1, 0.3009051, 1e-7);
    EXPECT_TRUE(harness::closeTo(0.30090514762532033, o.r->color1));
    EXPECT_TRUE(harness::closeTo(o.r->color1, o.r->color2));
    EXPECT_TRUE(harness::closeTo(o.r->color1, o.r->colorMean));
}

// No hit: the deviation is 0, 20/0 is +inf, the exponent -inf and the dimension 0.
TEST(Stalkdim, StalksWithoutAHitGiveZero)
{
    for (int entry = 1; entry <= 8; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        Orbit o(entry, 0.2, 1.0, 1.0, 1.0);
        o.run({{3, 4}, {3, 4}, {3, 4}, {-3, 5}, {4, -3}});
        EXPECT_TRUE(harness::sameBits(0.0, o.r->color1));
        EXPECT_TRUE(harness::sameBits(0.0, o.r->color2));
        EXPECT_TRUE(harness::sameBits(0.0, o.r->colorMean));
    }
}

// The test values of rules A to G without guards, at iteration 2 with width 0.3 and magnify 1.
// A zero divisor gives an infinity or NaN; neither is a hit, 0 is.
TEST(Stalkdim, RulesAreEvaluatedWithoutGuards)
{
    struct Case {
        int entry;
        double zx, zy, cx, cy;
        double xtest, ytest, ztmp, xacc, yacc;
    } cases[] = {
        {1, 0.5, -2, 3, -0.25, 0.5, 2, 0, 0, 0},
        {4, 0.5, -2, 3, -0.25, 0.25, 4, 0, 0.16666666666666663, 0},
        {3, 0.5, -2, 3, -0.25, 0.125, 8, 0, 0.5833333333333333, 0},
        {5, 0.5, -2, 3, -0.25, 2, 0.6666666666666666, 0, 0, 0},
        {6, 0.5, -2, 3, -0.25, 0.0625, 12, 0, 0.7916666666666666, 0},
        {7, 0.5, -2, 3, -0.25, 8.375, 12.125, 8.125, 0, 0},
        {8, 0.5, -2, 3, -0.25, 4.5, 8.25, 4.25, 0, 0},
        {2, 0.5, 0, 1, 1, inf, 0, 0, 0, 1},
        {3, 0.5, 0, 1, 1, inf, 0, 0, 0, 1},
        {5, 0, 1, 0, 0, nan, inf, 0, 0, 0},
        {6, 0, 1, 1, 0, 0, inf, 0, 1, 0},
        {6, 0, 0, 1, 1, nan, nan, 0, 0, 0},
        {7, 0.5, 0, 1, 1, inf, 0.125, 0.125, 0, 1.75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " z " + std::to_string(c.zx) + " " + std::to_string(c.zy));
        Orbit o(c.entry, 0.3, 1.0, c.cx, c.cy);
        o.step(2, {c.zx, c.zy});
        EXPECT_TRUE(harness::closeTo(c.xtest, o.r->xtest));
        EXPECT_TRUE(harness::closeTo(c.ytest, o.r->ytest));
        EXPECT_TRUE(harness::closeTo(c.ztmp, o.r->ztmp));
        EXPECT_TRUE(harness::closeTo(c.xacc, o.r->color1));
        EXPECT_TRUE(harness::closeTo(c.yacc, o.r->color2));
        EXPECT_EQ(o.r->lastHitX, c.xacc != 0 ? 2 : 0);
        EXPECT_EQ(o.r->lastHitY, c.yacc != 0 ? 2 : 0);
    }
}

// Entry 2 with zy = 0: xtest is +inf (no hit), ytest 0 hits and adds magnify; there is no
// bail-out, later hits keep accumulating.
TEST(Stalkdim, EntryTwoAtZyZero)
{
    Orbit o(2, 0.3, 2.0);
    o.step(2, {0.5, 0.0});
    EXPECT_TRUE(harness::sameBits(inf, o.r->xtest));
    EXPECT_TRUE(harness::sameBits(0.0, o.r->ytest));
    EXPECT_TRUE(harness::sameBits(0.0, o.r->color1));
    EXPECT_TRUE(harness::sameBits(2.0, o.r->color2));
    EXPECT_EQ(o.r->lastHitY, 2);
    EXPECT_TRUE(harness::sameBits(0.0, o.r->lastHit[1]));
    o.step(3, {-0.25, 0.0});
    EXPECT_TRUE(harness::sameBits(4.0, o.r->color2));
    EXPECT_EQ(o.r->lastHitY, 3);
}

// Two equal hits, xtest = 0.1 with width 0.5 and magnify 2; zy = 0.5 equals the width: no hit.
TEST(Stalkdim, UpdatesOfTheStalksEntries)
{
    struct Case {
        int entry;
        Point z;
        double first, second;
    } cases[] = {
        {1, {0.1, 0.5}, 1.6, 3.2},                       // + (1 - xtest/w) f
        {7, {0.1, 0.5}, 6.96, 13.92},                    // + f f 10 (w - xtest), xtest = 0.2 + 0.126
        {8, {0.1, 0.5}, 0.15999999999999992, 0.15999999999999992},  // (1 - xtest/w) f, xtest = 0.2 + 0.26
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        Orbit o(c.entry, 0.5, 2.0);
        o.step(0, c.z);
        o.step(1, c.z);
        EXPECT_TRUE(harness::sameBits(0.0, o.r->color1)) << "iterations 0 and 1 are skipped";
        o.step(2, c.z);
        EXPECT_TRUE(harness::closeTo(c.first, o.r->color1, 1e-12));
        o.step(3, c.z);
        EXPECT_TRUE(harness::closeTo(c.second, o.r->color1, 1e-12));
        EXPECT_TRUE(harness::sameBits(0.0, o.r->color2));
        EXPECT_EQ(o.r->lastHitY, 0);
    }
}

// Two iterations or fewer: the statistics give zeros, and each formula works on them.
TEST(Stalkdim, ShortOrbitsGiveZeroStatistics)
{
    struct Case {
        int entry;
        double xacc, yacc;
    } cases[] = {
        {1, 0, 0}, {4, 0, 0}, {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, inf, inf}, {11, 0, 0}, {12, 0, 0},
        {13, 1.1071487177940904, 0.4636476090008061},  // atan 2 and atan 0.5 alone
        {14, 0, 0},
    };
    for (const Case &c : cases) {
        for (int count : {0, 1, 2}) {
            SCOPED_TRACE("entry " + std::to_string(c.entry) + " count " + std::to_string(count));
            Orbit o(c.entry, 0.3, 1.5);
            const Point orbit[] = {{0.1, 0.05}, {1.0, 2.0}};
            for (int i = 0; i < count; ++i)
                o.step(i, orbit[i]);
            o.r->zx = 1.0;
            o.r->zy = 2.0;
            o.finish(count);
            EXPECT_TRUE(harness::closeTo(c.xacc, o.r->color1));
            EXPECT_TRUE(harness::closeTo(c.yacc, o.r->color2));
            if (c.entry >= 9) {
                EXPECT_TRUE(harness::closeTo((c.xacc + c.yacc) / 2, o.r->colorMean));
                EXPECT_EQ(o.r->lastHitX, count);
                EXPECT_EQ(o.r->lastHitY, count);
            }
        }
    }
}

// Every orbit point enters the dimension statistics, the first one also the extremes; f = 2.
TEST(Stalkdim, DimensionEntriesSampleTheOrbit)
{
    const std::vector<Point> orbit = {{5, 0.5}, {1, -0.5}, {1, 0.25}, {2, 1}};
    struct Case {
        int entry;
        double xacc, yacc;
    } cases[] = {
        {9, 2 * 1.6434338113244755, 2 * 1.7352765777366077},   // dFD_0 = 2 - h, times f
        {14, 1.5541614108552226, 1.360032442592265},           // f/2 times the dimension of h
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        Orbit o(c.entry, 0.3, 2.0);
        o.run(orbit);
        EXPECT_TRUE(harness::closeTo(c.xacc, o.r->color1, 1e-12));
        EXPECT_TRUE(harness::closeTo(c.yacc, o.r->color2, 1e-12));
        EXPECT_TRUE(harness::closeTo((c.xacc + c.yacc) / 2, o.r->colorMean, 1e-12));
        const double extremes[] = {5, 1, 1, -0.5};
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(harness::sameBits(extremes[k], o.r->extremes[k])) << "extreme " << k;
        EXPECT_EQ(o.r->lastHitX, 4);
        EXPECT_EQ(o.r->lastHitY, 4);
        EXPECT_TRUE(harness::sameBits(2.0, o.r->lastHit[0]));
        EXPECT_TRUE(harness::sameBits(1.0, o.r->lastHit[1]));
    }
}

// A fixed point from iteration 0: range and deviation are 0, the ratio 0/0, nothing clamped.
TEST(Stalkdim, EqualOrbitGivesNaN)
{
    for (int entry : {9, 14}) {
        Orbit o(entry, 0.3, 1.0);
        o.run({{0.5, 0.25}, {0.5, 0.25}, {0.5, 0.25}, {0.5, 0.25}});
        EXPECT_TRUE(std::isnan(o.r->color1)) << entry;
        EXPECT_TRUE(std::isnan(o.r->color2)) << entry;
    }
}

// sin(zx*zx*10) is 0 once the argument reaches 2^63 and the standard sine just below it.
TEST(Stalkdim, EntryTwelveAtALargeArgument)
{
    struct Case {
        double lastZx;
        bool zero;
    } cases[] = {{960383883.499446, false}, {960383883.4994462, true}, {1e9, true}, {-1e12, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastZx);
        Orbit o(12, 0.3, 1.0);
        o.run({{0.5, 0.3}, {0.7, 0.2}, {0.9, 0.4}, {c.lastZx, 0.6}});
        const double dFDy_0 = 1.7176792457637582;
        EXPECT_TRUE(harness::closeTo(std::sin(0.6 * 0.6 * 10.0) * dFDy_0, o.r->color2, 1e-12));
        if (c.zero) {
            EXPECT_TRUE(harness::sameBits(0.0, o.r->color1));
        } else {
            EXPECT_NE(o.r->color1, 0.0);
            EXPECT_LE(std::fabs(o.r->color1), 1.6037593749699317 * (1 + 1e-12));
        }
    }
}

// Twice iteration/maxiter in all three results; start and iterate touch nothing.
TEST(Stalkdim, NoneEntry)
{
    Rec rec;
    rec.fill(0x3C);
    CompactRecord *r = rec.compact();
    harness::select(0, rec);
    r->iteration = 50;
    r->maxiter = 100;
    Rec before = rec;
    harness::start(0, rec);
    harness::iterate(0, rec);
    EXPECT_EQ(0, std::memcmp(before.bytes, rec.bytes, sizeof rec.bytes));
    harness::slotEntry(r->finalSlot)(rec.data());
    EXPECT_TRUE(harness::sameBits(1.0, r->color1));
    EXPECT_TRUE(harness::sameBits(1.0, r->color2));
    EXPECT_TRUE(harness::sameBits(1.0, r->colorMean));
}

}  // namespace
