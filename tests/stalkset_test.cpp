// stalkset: stalks and iterations-dimension colorings, driven through the built library in the
// host's calling order.
#include "tests/harness.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using harness::Rec;
using harness::sameBits;

struct Point {
    double zx, zy;
};

// One orbit in the host's order: select, start, one iterate per point (zero-based index, ending
// after an iteration that set bailOut), the iteration count, the final-colour callback.
// Returns the number of iterations performed.
int runOrbit(int entry, Rec &r, const std::vector<Point> &orbit)
{
    harness::select(entry, r);
    r->maxiter = int(orbit.size());
    r->bailOut = 0;
    harness::start(entry, r);
    int n = 0;
    while (n < int(orbit.size()) && !r->bailOut) {
        r->zx = orbit[n].zx;
        r->zy = orbit[n].zy;
        r->iteration = n;
        harness::iterate(entry, r);
        ++n;
    }
    r->iteration = n;
    harness::finish(r);
    return n;
}

double xtest(Rec &r) { return r.get<double>(296); }
double ytest(Rec &r) { return r.get<double>(304); }
double ztmp(Rec &r) { return r.get<double>(312); }
int32_t firstHitX(Rec &r) { return r.get<int32_t>(364); }
int32_t firstHitY(Rec &r) { return r.get<int32_t>(368); }

// The dimension of a real-valued range-over-deviation estimate, as the statistics reduce to for
// an orbit of n points: exponent ln(range / (deviation * n)) / -ln n.
double expectedDimension(double range, double deviation, double n)
{
    double h = std::log(range / (deviation * n)) / -std::log(n);
    return h > 0.5 ? 1.0 / h : 1.0 / (1.0 - h);
}

TEST(Stalkset, NamesAndDescriptions)
{
    struct {
        const char *name, *description;
    } const want[] = {
        {"none ", " "},
        {"stalks counting ", "fabs(zx) "},
        {"stalks bailout ", "Vuxel fabs(zx/zy) active method"},
        {"stalks counting ", "fabs((zx*zx)/zy) "},
        {"stalks counting ", "Vuxel fabs(zx/zy) "},
        {"stalks counting ", "fabs(zx)/fabs(cy) "},
        {"stalks counting ", "fabs(cy*zx)/fabs(zy) "},
        {"stalks counting extension I ", "ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp "},
        {"stalks counting extension II", "ztmp = fabs(zx*zx)    + fabs(zy*zy)   ; fabs(zx/zy)+ztmp "},
        {"iterations dimension ", "dFDx, dFDy "},
        {"iterations dimension ", "sin(1/dFDx*10) "},
        {"iterations dimension ", "sin/cos(dFD*dFD) "},
        {"iterations dimension ", "cos(dFD*10) "},
        {"iterations dimension ", "sin(dFD*10) "},
    };
    ASSERT_EQ(harness::plugin().total(), int(std::size(want)));
    for (int i = 0; i < int(std::size(want)); ++i) {
        EXPECT_STREQ(harness::plugin().entry(i).name, want[i].name) << "entry " << i;
        EXPECT_STREQ(harness::plugin().entry(i).description, want[i].description) << "entry " << i;
    }
}

TEST(Stalkset, NoneNullsTheSlotZeroesTheMeanAndIteratesNothing)
{
    Rec r;
    r.fill(0x5A);
    harness::select(0, r);
    EXPECT_EQ(r->finalSlot, 0u);
    harness::start(0, r);
    EXPECT_TRUE(sameBits(0.0, r->colorMean));
    Rec before = r;
    r->iteration = 5;
    before->iteration = 5;
    harness::iterate(0, r);
    EXPECT_EQ(std::memcmp(before.bytes, r.bytes, sizeof r.bytes), 0);
    EXPECT_FALSE(harness::finish(r));
}

// start writes exactly these bytes, all to zero, and leaves bailOut and the test values alone.
TEST(Stalkset, StartClearsItsFieldsAndNothingElse)
{
    struct Range {
        int offset, size;
    };
    const std::vector<Range> stalks = {{272, 24}, {364, 12}, {496, 8}, {520, 24}};
    std::vector<Range> dimension = stalks;
    dimension.push_back({432, 32});
    for (int entry = 1; entry < 14; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        const std::vector<Range> &cleared = entry < 9 ? stalks : dimension;
        Rec r;
        r.fill(0x5A);
        Rec before = r;
        harness::start(entry, r);
        for (int b = 0; b < PLUGIN_RECORD_SIZE; ++b) {
            bool zeroed = false;
            for (const Range &c : cleared)
                zeroed |= b >= c.offset && b < c.offset + c.size;
            ASSERT_EQ(r.bytes[b], zeroed ? 0 : before.bytes[b]) << "byte " << b;
        }
    }
}

TEST(Stalkset, FirstTwoIterationsAreNeverExamined)
{
    for (int entry = 1; entry <= 8; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        Rec r;
        r->width = 10.0;
        r->magnify = 1.0;
        r->cx = r->cy = 1.0;
        harness::select(entry, r);
        harness::start(entry, r);
        Rec before = r;
        for (int i = 0; i < 2; ++i) {
            r->zx = r->zy = 0.001;
            r->iteration = i;
            harness::iterate(entry, r);
            before->zx = before->zy = 0.001;
            before->iteration = i;
            EXPECT_EQ(std::memcmp(before.bytes, r.bytes, sizeof r.bytes), 0);
        }
        r->iteration = 2;
        harness::finish(r);
        EXPECT_TRUE(sameBits(0.0, r->color1));
        EXPECT_TRUE(sameBits(0.0, r->color2));
        EXPECT_TRUE(sameBits(0.0, r->colorMean));
    }
}

// The test values of every rule at iteration 2, including each guard: a divisor of exactly 0
// leaves its side at 1.0, without ztmp.
TEST(Stalkset, TestValuesOfEachRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int entry;
        double zx, zy, cx, cy;
        double xtest, ytest, ztmp;  // ztmp NaN: not written
    } const cases[] = {
        {1, 0.5, 0.25, 2, 4, 0.5, 0.25, nan},
        {1, -0.5, -0.25, 2, 4, 0.5, 0.25, nan},
        {2, 0.5, 0.25, 2, 4, 2, 0.5, nan},
        {3, 0.5, 0.25, 2, 4, 1, 0.125, nan},
        {4, 0.5, 0.25, 2, 4, 2, 0.5, nan},
        {5, 0.5, 0.25, 2, 4, 0.125, 0.125, nan},
        {6, 0.5, 0.25, 2, 4, 8, 1, nan},
        {7, 0.5, 0.25, 2, 4, 2.140625, 0.640625, 0.140625},
        {8, 0.5, 0.25, 2, 4, 2.3125, 0.8125, 0.3125},
        {2, 0.5, 0.0, 2, 4, 1, 0, nan},
        {3, 0.5, 0.0, 2, 4, 1, 0, nan},
        {4, 0.5, 0.0, 2, 4, 1, 0, nan},
        {6, 0.5, 0.0, 2, 4, 1, 0, nan},
        {7, 0.5, 0.0, 2, 4, 1, 0.125, 0.125},
        {8, 0.5, 0.0, 2, 4, 1, 0.25, 0.25},
        {2, 0.0, 0.25, 2, 4, 0, 1, nan},
        {3, 0.0, 0.25, 2, 4, 0, 1, nan},
        {6, 0.0, 0.25, 2, 4, 0, 1, nan},
        {7, 0.0, 0.25, 2, 4, 0.015625, 1, 0.015625},
        {8, 0.0, 0.25, 2, 4, 0.0625, 1, 0.0625},
        {7, 0.0, 0.0, 2, 4, 1, 1, 0},
        {5, 0.5, 0.25, 2, 0, 1, 0.125, nan},
        {5, 0.5, 0.25, 0, 4, 0.125, 1, nan},
        {6, 0.5, 0.25, 2, 0, 0, 1, nan},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " z " + std::to_string(c.zx) + "," + std::to_string(c.zy) +
                     " c " + std::to_string(c.cx) + "," + std::to_string(c.cy));
        Rec r;
        r.fill(0x5A);
        r->width = 0.0;
        r->magnify = 1.0;
        r->cx = c.cx;
        r->cy = c.cy;
        r->zx = c.zx;
        r->zy = c.zy;
        harness::start(c.entry, r);
        double ztmpBefore = ztmp(r);
        r->iteration = 2;
        harness::iterate(c.entry, r);
        EXPECT_TRUE(sameBits(c.xtest, xtest(r)));
        EXPECT_TRUE(sameBits(c.ytest, ytest(r)));
        EXPECT_TRUE(sameBits(std::isnan(c.ztmp) ? ztmpBefore : c.ztmp, ztmp(r)));
    }
}

// A hit needs width > test value, strictly; NaN never hits.
TEST(Stalkset, HitIsStrictlyBelowTheWidth)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double zx, width;
        bool hit;
    } const cases[] = {
        {0.25, 0.25, false},
        {std::nextafter(0.25, 0.0), 0.25, true},
        {-0.25, 0.25, false},
        {nan, 0.25, false},
        {0.0, 0.0, false},
        {0.0, -1.0, false},
        {0.0, nan, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("zx " + std::to_string(c.zx) + " width " + std::to_string(c.width));
        Rec r;
        r->width = c.width;
        r->magnify = 1.0;
        runOrbit(1, r, {{0, 1e9}, {0, 1e9}, {c.zx, 1e9}});
        EXPECT_EQ(r->color1 != 0.0, c.hit);
        EXPECT_EQ(firstHitX(r), c.hit ? 2 : 0);
        EXPECT_TRUE(sameBits(0.0, r->color2));
    }
}

// Standard update: each hit adds 1 - test/width and carries 0.2 * magnify of the sum before.
TEST(Stalkset, StandardUpdateCarriesAFifth)
{
    Rec r;
    r->width = 0.5;
    r->magnify = 1.0;
    runOrbit(1, r, {{9, 9}, {9, 9}, {0.125, 9}, {0.25, 0.375}});
    EXPECT_DOUBLE_EQ(r->color1, 0.5 + 0.75 * 0.2);
    EXPECT_TRUE(sameBits(0.25, r->color2));
    EXPECT_DOUBLE_EQ(r->colorMean, (0.65 + 0.25) / 2);

    // magnify 1 bounds each accumulator by 1.25 however many hits (rounding reaches 1.25 itself
    // after some twenty hits at the centre); above 5 it grows without bound
    std::vector<Point> centre(500, Point{0.0, 0.0});
    runOrbit(1, r, centre);
    EXPECT_LE(r->color1, 1.25);
    EXPECT_GT(r->color1, 1.2499);
    EXPECT_LE(r->color2, 1.25);
    r->magnify = 6.0;
    runOrbit(1, r, centre);
    EXPECT_GT(r->color1, 1e30);
}

TEST(Stalkset, EntryFourWithZyZeroHitsOnlyAboveWidthOne)
{
    Rec r;
    r->magnify = 1.0;
    r->width = 1.0;
    runOrbit(4, r, {{9, 9}, {9, 9}, {3, 0}});
    EXPECT_TRUE(sameBits(1.0, xtest(r)));
    EXPECT_TRUE(sameBits(0.0, r->color1));
    r->width = 2.0;
    runOrbit(4, r, {{9, 9}, {9, 9}, {3, 0}});
    EXPECT_TRUE(sameBits(0.5, r->color1));
    EXPECT_TRUE(sameBits(1.0, r->color2));  // ytest 0
}

TEST(Stalkset, EntryFiveOnTheRealAxis)
{
    Rec r;
    r->magnify = 1.0;
    r->width = 0.75;
    r->cx = 2.0;
    r->cy = 0.0;
    runOrbit(5, r, {{9, 9}, {9, 9}, {0.0, 1.0}, {0.001, 0.5}});
    EXPECT_TRUE(sameBits(1.0, xtest(r)));
    EXPECT_TRUE(sameBits(0.25, ytest(r)));
    EXPECT_TRUE(sameBits(0.0, r->color1));
    EXPECT_DOUBLE_EQ(r->color2, (1 - 0.25 / 0.75) + (1 - 0.5 / 0.75) * 0.2);
}

// Extension I adds (width - test) * magnify * 10 per hit; a zero divisor drops ztmp from that side.
TEST(Stalkset, ExtensionOneAccumulatesTheRemainingWidth)
{
    Rec r;
    r->magnify = 1.0;
    r->width = 2.0;
    runOrbit(7, r, {{9, 9}, {9, 9}, {0.5, 1.0}, {0.5, 1.0}});  // ztmp 1.125: xtest 1.625, ytest 3.125
    EXPECT_TRUE(sameBits(7.5, r->color1));
    EXPECT_TRUE(sameBits(0.0, r->color2));
    EXPECT_EQ(firstHitX(r), 2);
    EXPECT_EQ(firstHitY(r), 0);

    r->width = 1.5;
    runOrbit(7, r, {{9, 9}, {9, 9}, {3.0, 0.0}});  // ztmp 27 stays out of xtest
    EXPECT_TRUE(sameBits(1.0, xtest(r)));
    EXPECT_TRUE(sameBits(27.0, ytest(r)));
    EXPECT_TRUE(sameBits(5.0, r->color1));

    runOrbit(7, r, {{9, 9}, {9, 9}, {0.5, 3.0}});  // the quotient alone would hit, ztmp 27.125 does not
    EXPECT_DOUBLE_EQ(xtest(r), 0.5 / 3.0 + 27.125);
    EXPECT_TRUE(sameBits(0.0, r->color1));
}

// Entry 2: the first hit replaces the accumulator and ends the orbit; the maximum callback
// spreads the larger accumulator over all three results.
TEST(Stalkset, BailoutEntryKeepsItsSingleHit)
{
    Rec r;
    r->magnify = 3.0;
    r->width = 0.5;
    int n = runOrbit(2, r, {{0.001, 1}, {0.001, 1}, {1, 1}, {0.1, 1}, {0.1, 1}, {0.001, 0.001}});
    EXPECT_EQ(n, 4);
    EXPECT_EQ(r->bailOut, 1);
    EXPECT_TRUE(sameBits(1.0 - 0.1 / 0.5, r->color1));
    EXPECT_TRUE(sameBits(1.0 - 0.1 / 0.5, r->color2));
    EXPECT_TRUE(sameBits(1.0 - 0.1 / 0.5, r->colorMean));
    EXPECT_EQ(firstHitX(r), 0);
    EXPECT_EQ(firstHitY(r), 0);

    runOrbit(2, r, {{9, 9}, {9, 9}, {1, 0.25}});  // y hit with ytest 0.25: the larger is 0.5
    EXPECT_TRUE(sameBits(0.5, r->color1));
    EXPECT_TRUE(sameBits(0.5, r->colorMean));
}

TEST(Stalkset, FirstHitsAreKeptPerSide)
{
    Rec r;
    r->magnify = 1.0;
    r->width = 0.5;
    runOrbit(1, r, {{0, 0}, {0, 0}, {9, 9}, {0.1, 9}, {9, 0.1}, {0.1, 0.1}, {0.1, 9}});
    EXPECT_EQ(firstHitX(r), 3);
    EXPECT_EQ(firstHitY(r), 4);
    runOrbit(1, r, {{0, 0}, {0, 0}, {9, 0.1}, {9, 0.1}});
    EXPECT_EQ(firstHitX(r), 0);
    EXPECT_EQ(firstHitY(r), 2);
}

// No iteration at all: one point's worth of nothing gives dimension 1 on both sides.
TEST(Stalkset, DimensionOfAnEmptyOrbitIsOne)
{
    const double f = 2.5;
    struct Case {
        int entry;
        double x, y, mean;
    } const cases[] = {
        {9, f, f, f},
        {10, std::sin(10.0) * f, std::sin(10.0) * f, std::sin(10.0) * f},
        {11, std::sin(1.0) * f, std::cos(1.0) * f, (std::sin(1.0) + std::cos(1.0)) * f / 2},
        {12, std::cos(10.0) * f, std::cos(10.0) * f, std::cos(10.0) * f},
        {13, std::sin(10.0) * f, std::sin(10.0) * f, -std::sin(10.0) * f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        Rec r;
        r->magnify = f;
        runOrbit(c.entry, r, {});
        EXPECT_DOUBLE_EQ(r->color1, c.x);
        EXPECT_DOUBLE_EQ(r->color2, c.y);
        EXPECT_DOUBLE_EQ(r->colorMean, c.mean);
    }
    Rec r;
    r->magnify = -1.0;
    runOrbit(13, r, {});
    EXPECT_GT(r->colorMean, 0.0);  // the mean of two positive sines, magnified by -1
}

// The extremes take the point of iteration 0, the sums do not: 5, 1, 1, 1 has range 4 and
// sum 3 over a count of 4 (mean 0.75, deviation sqrt(0.1875)).
TEST(Stalkset, IterationZeroEntersTheRangeNotTheSums)
{
    Rec r;
    r->magnify = 1.0;
    runOrbit(9, r, {{5, -2}, {1, 0}, {1, 0}, {1, 0}});
    EXPECT_TRUE(sameBits(5.0, r.get<double>(432)));
    EXPECT_TRUE(sameBits(1.0, r.get<double>(440)));
    EXPECT_TRUE(sameBits(0.0, r.get<double>(448)));
    EXPECT_TRUE(sameBits(-2.0, r.get<double>(456)));
    EXPECT_NEAR(r->color1, expectedDimension(4.0, std::sqrt(0.1875), 4.0), 1e-14);
    EXPECT_NEAR(r->color1, 0.623535, 1e-6);
    EXPECT_TRUE(sameBits(1.0, r->color2));  // sums of zeros: deviation 0
}

// N = 100, range 2, deviation 0.5 gives 1.430677; N = 10, range 1, deviation 0.3 gives 1.912489.
TEST(Stalkset, DimensionWorkedExamples)
{
    std::vector<Point> hundred = {{-1, 1}, {1, -1}, {-1, 1}};
    for (int i = 0; i < 46; ++i) {
        hundred.push_back({0.5, -0.5});
        hundred.push_back({-0.5, 0.5});
    }
    hundred.resize(100, Point{0, 0});
    const double v = std::sqrt(0.1);
    const std::vector<Point> ten = {{-0.5, 0}, {0.5, 0}, {-0.5, 0}, {v, 0}, {-v, 0}, {v, 0}, {-v, 0}, {0, 0}, {0, 0}, {0, 0}};
    Rec r;
    r->magnify = 1.0;
    runOrbit(9, r, hundred);
    EXPECT_NEAR(r->color1, 1.430677, 5e-7);
    EXPECT_NEAR(r->color2, 1.430677, 5e-7);
    runOrbit(9, r, ten);
    EXPECT_NEAR(r->color1, 1.912489, 5e-7);
    EXPECT_TRUE(sameBits(1.0, r->color2));
}

// A fixed point from iteration 1 on: range 0 gives dimension 1, also for the sine finish whose
// combined value is then |sin 10|.
TEST(Stalkset, FixedPointOrbitHasDimensionOne)
{
    std::vector<Point> orbit(50, Point{0.3, -0.7});
    Rec r;
    r->magnify = 1.0;
    runOrbit(9, r, orbit);
    EXPECT_TRUE(sameBits(1.0, r->color1));
    EXPECT_TRUE(sameBits(1.0, r->color2));
    runOrbit(13, r, orbit);
    EXPECT_DOUBLE_EQ(r->colorMean, -std::sin(10.0));
}

// 2^27 equal samples of this value round sumSq/N - mean^2 to about -1.4e-8. That variance counts
// as 0: with a range of 1 from the point of iteration 0 the deviation 0 gives dimension exactly 1,
// where the square root of the negative variance would give NaN.
TEST(Stalkset, NegativeVarianceOfEqualSamplesCountsAsZero)
{
    const double x = 0x1.fff4e2c000022p+0;
    const int n = 1 << 27;
    const int entry = 9;
    Rec r;
    r->magnify = 1.0;
    r->maxiter = n;
    harness::select(entry, r);
    harness::start(entry, r);
    r->zx = x + 1.0;
    r->zy = 0.0;
    r->iteration = 0;
    harness::iterate(entry, r);
    r->zx = x;
    PluginEntryFn iterate = harness::plugin().entry(entry).iterate;
    for (int i = 1; i < n; ++i) {
        r->iteration = i;
        iterate(r.data());
    }
    r->iteration = n;
    harness::finish(r);
    EXPECT_TRUE(sameBits(1.0, r->color1));
}

// Squares of the divisor or of the quotient beyond the double range: the exponent follows the
// real-valued ratio rather than collapsing to 0 or to infinity.
TEST(Stalkset, ExtremeMagnitudesKeepTheirExponent)
{
    Rec r;
    r->magnify = 1.0;

    // one sample of 1e154 among 99: deviation * N is about 1e155, its square overflows
    std::vector<Point> spike(100, Point{0, 0});
    spike[1].zx = 1e154;
    runOrbit(9, r, spike);
    double mean = 1e154 / 100;
    double deviation = std::sqrt(1e308 / 100 - mean * mean);
    EXPECT_NEAR(r->color1, expectedDimension(1e154, deviation, 100), 1e-12);
    EXPECT_NEAR(r->color1, 1.9956, 1e-4);

    // a first point of 1e160 above samples of 1e-10: the quotient is about 3e169
    std::vector<Point> drop(10, Point{1e-10, 0});
    drop[0].zx = 1e160;
    runOrbit(9, r, drop);
    EXPECT_NEAR(r->color1, expectedDimension(1e160, std::sqrt(9e-20 / 10 - 9e-11 * 9e-11), 10), 1e-12);
    EXPECT_GT(r->color1, 0.005);
}

}  // namespace
