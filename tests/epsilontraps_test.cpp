// epsilontraps: the window tests, the floors, the statistics and the dimension estimate,
// driven through the built library as a host drives it.
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <cmath>
#include <vector>

namespace {

using harness::Rec;

using entrytest::Point;
using entrytest::runPixel;
using entrytest::step;

// The work-area doubles the tests look at, by record offset.
double at(Rec &r, int offset) { return r.get<double>(offset); }

void setInputs(Rec &r, double cx, double cy, double epsilon, int maxiter)
{
    r->cx = cx;
    r->cy = cy;
    r->width = epsilon;
    r->maxiter = maxiter;
}

// select, start, one iterate per point numbered from 0, the count, the final-colour callback.
void runOrbit(int entry, Rec &r, const std::vector<Point> &points)
{
    harness::select(entry, r);
    runPixel(entry, r, points);
}

bool reportsMean(int entry) { return entry != 4 && entry != 6; }

TEST(Epsilontraps, NamesAndDescriptions)
{
    static const char *const names[] = {
        "none ",
        "1/(x*x+y*y) < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon);",
        "x*x+y*y < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon)*100;",
        "x*x+y*y < epsilon, total = fabs(atan(fabs(xtemp/ytemp))*atan(fabs(ytemp/xtemp)))*2;",
        "x*x+y*y < epsilon, total += .1*fabs(atan(fabs(xtemp/ytemp))*atan(fabs(ytemp/xtemp)));",
        "x+y < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon);",
        "x*x+y*y < epsilon Hi/Lo, total = log(epsilon/(fabs(limit-ztmp)));",
        "x*y < epsilon Hi/Lo, total = log(epsilon/(fabs(limit-ztmp)));",
        "x/y < epsilon Hi/Lo, total += .2*log(epsilon/(fabs(limit-xtmp)));",
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(lib.entry(i).name, names[i]) << "entry " << i;
        EXPECT_STREQ(lib.entry(i).description, " ") << "entry " << i;
    }
}

// An empty window (epsilon 0): every value is 0 and enters the statistics as -1e-20; the sums
// are divided by maxiter, not by the 10 iterations that ran.
TEST(Epsilontraps, OrbitThatNeverHitsGivesTheFlooredEstimate)
{
    std::vector<Point> orbit;
    for (int i = 0; i < 10; ++i)
        orbit.push_back({0.1 * i - 0.3, 0.7 - 0.05 * i});
    struct {
        int maxiter;
        double estimate;
    } cases[] = {{100, 1.875}, {10, 1.935483870968}};
    for (auto c : cases) {
        for (int entry = 1; entry <= 8; ++entry) {
            SCOPED_TRACE("maxiter " + std::to_string(c.maxiter) + " entry " + std::to_string(entry));
            Rec r;
            setInputs(r, 0.4, -0.3, 0.0, c.maxiter);
            runOrbit(entry, r, orbit);
            EXPECT_NEAR(r->color1, c.estimate, 1e-12);
            EXPECT_NEAR(r->color2, c.estimate, 1e-12);
            EXPECT_NEAR(r->colorMean, reportsMean(entry) ? c.estimate : 0.0, 1e-12);
        }
    }
}

// c = 1 + i, epsilon 0.5: the window is (|c| - 0.5, |c| + 0.5); the third point lies outside.
// The record starts dirty: start must reinitialise everything the entry accumulates.
TEST(Epsilontraps, WorkedExampleOfEntryOne)
{
    Rec r;
    r.fill(0x5A);
    setInputs(r, 1.0, 1.0, 0.5, 4);
    harness::select(1, r);
    harness::start(1, r);
    const Point orbit[] = {{0.6, 0.6}, {0.8, 0.1}, {0.3, 0.2}, {0.9, -0.4}};
    for (int i = 0; i < 4; ++i)
        step(1, r, i, orbit[i]);
    EXPECT_NEAR(r->work.named.ztmp, 1.03092783505, 1e-11);
    EXPECT_NEAR(r->color3, 0.766571454643, 1e-12);
    r->iteration = 4;
    ASSERT_TRUE(harness::finish(r));
    EXPECT_NEAR(r->color1, 1.14441615291, 1e-11);
    EXPECT_NEAR(r->color2, 1.14441615291, 1e-11);
    EXPECT_NEAR(r->colorMean, 1.14441615291, 1e-11);
    EXPECT_NEAR(at(r, 176), 1.16276087265, 1e-11);
    EXPECT_NEAR(at(r, 272), 1.16276087265, 1e-11);
    EXPECT_NEAR(at(r, 184), 1.40839019316, 1e-11);
    EXPECT_NEAR(at(r, 280), 1.40839019316, 1e-11);
}

// One iteration with maxiter 1: the estimate is skipped, so each method's values of that
// iteration are what the pixel reports. A value of 0 is left clamped to -1e-20.
TEST(Epsilontraps, EachMethodWithMaxiterOne)
{
    struct Case {
        int entry;
        double zx, zy, cx, cy, epsilon;
        double ztmp, ratioX, ratioY, valueX, valueY;
    } cases[] = {
        // one hit per method, c = 1 + i, window (0.914, 1.914)
        {1, 0.6, 0.6, 1, 1, 0.5, 1.3888888888888888, 0, 0, 0.05064934696841261, 0.05064934696841261},
        {2, 0.3, 0.4, 1, 1, 0.5, 1.4285714285714286, 0, 0, 0.028715732396666915, 0.028715732396666915},
        {3, 0.3, 0.4, 1, 1, 0.5, 0.25, 0, 0, 1.1934310019254957, 1.1934310019254957},
        {4, 0.3, 0.4, 1, 1, 0.5, 0.25, 0, 0, 0.5967155009627478, 0.5967155009627478},
        {5, 0.5, 0.7, 1, 1, 0.5, 1.2, 0, 0, 0.4284271247461904, 0.4284271247461904},
        {6, 0.9, 0.6, 1, 1, 0.5, 1.17, 0, 0, 0.7165650003144006, 0.7165650003144006},
        {7, 1.2, 1.0, 1, 1, 0.5, 1.2, 0, 0, 0.8476346260119374, 0.8476346260119374},
        {8, 0.9, 0.6, 1, 1, 0.5, 0, 1.5, 0.6666666666666666, 1.7627471740390872, -1e-20},
        // floors: 1e-10 in entries 1 to 6, 1e-20 in entries 7 and 8
        {1, 0, 0, 0, 0, 1e20, 4.999999999999999e19, 0, 0, 0.4999999999999999, 0.4999999999999999},
        {5, 0, 0.9, 1, 0, 0.5, 0.9000000001, 0, 0, 0.19999999979999994, 0.19999999979999994},
        {7, 0, 4, 0, 0, 0.5, 4e-20, 0, 0, 43.97226031820108, 43.97226031820108},
        {7, 0, 0.5, 0, 0, 0.5, 5e-21, 0, 0, -1e-20, -1e-20},  // in the window, but within 1e-20 of |c|
        // zx = 0: each ratio is tested on its own
        {8, 0, 0.5, 0, 0, 0.5, 0, 2e-20, 5e19, 44.66540749876102, -1e-20},
        // strict bounds, c = 1, window (0.5, 1.5)
        {5, 1.0, 0.5, 1, 0, 0.5, 1.5, 0, 0, -1e-20, -1e-20},
        {5, 0.25, 0.25, 1, 0, 0.5, 0.5, 0, 0, -1e-20, -1e-20},
        {3, 0.5, 0.5, 1, 0, 0.5, 0.5, 0, 0, -1e-20, -1e-20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " z " + std::to_string(c.zx) + " " + std::to_string(c.zy));
        Rec r;
        setInputs(r, c.cx, c.cy, c.epsilon, 1);
        runOrbit(c.entry, r, {{c.zx, c.zy}});
        EXPECT_TRUE(harness::closeTo(c.ztmp, r->work.named.ztmp));
        EXPECT_TRUE(harness::closeTo(c.ratioX, at(r, 296)));
        EXPECT_TRUE(harness::closeTo(c.ratioY, at(r, 304)));
        EXPECT_TRUE(harness::closeTo(c.valueX, r->color1));
        EXPECT_TRUE(harness::closeTo(c.valueY, r->color2));
        EXPECT_TRUE(harness::closeTo(reportsMean(c.entry) ? (c.valueX + c.valueY) / 2 : 0.0, r->colorMean));
        EXPECT_TRUE(harness::sameBits(0.0, at(r, 176)));
        EXPECT_TRUE(harness::sameBits(0.0, at(r, 184)));
        EXPECT_TRUE(harness::sameBits(0.0, at(r, 272)));
        EXPECT_TRUE(harness::sameBits(0.0, at(r, 280)));
    }
}

// |z|^2 exactly on |c| inside the window: that iteration writes nothing, the previous values
// stand and are gathered again. Outside the window the values drop to 0, `total` stays.
TEST(Epsilontraps, EntrySixCarriesItsValues)
{
    const double v = 1.0788096613719305;  // ln(0.5 / |1 - 1.17|)
    Rec r;
    setInputs(r, 1.0, 0.0, 0.5, 10);
    harness::select(6, r);
    harness::start(6, r);
    step(6, r, 0, {0.9, 0.6});
    EXPECT_TRUE(harness::closeTo(v, r->color1));
    step(6, r, 1, {1.0, 0.0});
    EXPECT_TRUE(harness::closeTo(v, r->color1));
    EXPECT_TRUE(harness::closeTo(v, r->color2));
    EXPECT_TRUE(harness::closeTo(v, r->color3));
    EXPECT_TRUE(harness::closeTo(2 * v, at(r, 208)));
    EXPECT_TRUE(harness::closeTo(2 * v, at(r, 216)));
    step(6, r, 2, {3.0, 3.0});
    EXPECT_TRUE(harness::sameBits(-1e-20, r->color1));
    EXPECT_TRUE(harness::closeTo(v, r->color3));
}

// Equal large orbit coordinates: rounding leaves their variance slightly negative, which must
// still give a finite estimate, the same as for equal small ones.
TEST(Epsilontraps, ConstantLargeOrbitHasAFiniteEstimate)
{
    const double zx = 432767.63513798546;
    Rec r;
    setInputs(r, 0.0, 0.0, 0.5, 3);
    runOrbit(1, r, {{zx, 0.5}, {zx, 0.5}, {zx, 0.5}});
    EXPECT_TRUE(harness::closeTo(1.9680588936361902, at(r, 272)));
    EXPECT_TRUE(harness::closeTo(1.9680588936361902, at(r, 280)));
}

TEST(Epsilontraps, NoneEntry)
{
    Rec r;
    setInputs(r, 1.0, 1.0, 0.5, 4);
    harness::select(0, r);
    harness::start(0, r);
    r->zx = r->zy = 0.6;
    Rec before = r;
    harness::iterate(0, r);
    EXPECT_EQ(0, std::memcmp(before.bytes, r.bytes, sizeof r.bytes)) << "iterate of \"none \" writes nothing";
    for (int offset : {496, 520, 528, 272, 280})
        r.put(offset, 7.5);
    r.put<int32_t>(364, 9);
    r.put<int32_t>(368, 9);
    r.put<int32_t>(372, 9);
    ASSERT_TRUE(harness::finish(r));
    for (int offset : {496, 520, 528, 272, 280})
        EXPECT_TRUE(harness::sameBits(0.0, at(r, offset))) << offset;
    EXPECT_EQ(r.get<int32_t>(364), 0);
    EXPECT_EQ(r.get<int32_t>(368), 0);
    EXPECT_EQ(r.get<int32_t>(372), 9);
}

}  // namespace
