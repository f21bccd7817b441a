// reliefcolor: the relief elements that end the orbit, the angle colourings and the rewritten
// iteration counts, driven through the built library in the host's calling order.
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using harness::Rec;
using harness::sameBits;

enum Entry { Stalks, Balls, Bubbles, Atan, Petals, CStalks, Astroid, NewtonAtan };

using entrytest::Point;
using entrytest::step;

double best(Rec &r) { return r.get<double>(192); }
double pointY(Rec &r) { return r.get<double>(304); }
double ztmp(Rec &r) { return r.get<double>(312); }

// select and start with the given width and bailout.
void begin(int entry, Rec &r, double width, double bailout = 4.0, int maxiter = 100)
{
    harness::select(entry, r);
    r->width = width;
    r->bailout = bailout;
    r->maxiter = maxiter;
    r->bailOut = 0;
    harness::start(entry, r);
}

// The iterations after begin, up to and including one that sets bailOut, then the count and the
// final-colour callback. Returns the number of iterations performed.
int runOrbit(int entry, Rec &r, const std::vector<Point> &orbit)
{
    int n = 0;
    while (n < int(orbit.size()) && !r->bailOut) {
        step(entry, r, n, orbit[n]);
        ++n;
    }
    r->iteration = n;
    EXPECT_TRUE(harness::finish(r));
    return n;
}

::testing::AssertionResult near(double expected, double actual, double tolerance = 1e-12)
{
    if (std::fabs(expected - actual) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

TEST(Reliefcolor, NamesAndDescriptions)
{
    // one credit line each: the method's author, and the suite's dated line for the later four
    const char *const credit = "relief method credit: its original author";
    const char *const dated = entrytest::credit.c_str();
    struct {
        const char *name, *description;
    } const want[] = {
        {"3D_Stalks", credit}, {"3D_Balls", credit},    {"3D_Bubbles", credit}, {"Atan", credit},
        {"Petals", dated},     {"3D_C_Stalks", dated}, {"Astroid", dated},     {"Newton_Atan", dated},
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(lib.entry(i).name, want[i].name) << "entry " << i;
        EXPECT_STREQ(lib.entry(i).description, want[i].description) << "entry " << i;
    }
}

// Every entry registers a dialog and a final-colour callback; the five entries that finish in
// iterate get one that leaves the record alone.
TEST(Reliefcolor, SelectRegistersCallbacksAndEmptyFinalsTouchNothing)
{
    const bool empty[] = {true, true, false, false, true, true, true, false};
    for (int e = 0; e < 8; ++e) {
        SCOPED_TRACE(e);
        Rec r;
        harness::select(e, r);
        EXPECT_EQ(r->contractVersion, 103);
        EXPECT_NE(harness::slotEntry(r->finalSlot), nullptr);
        EXPECT_NE(harness::slotDialog(r->dialogSlot), nullptr);
        if (empty[e]) {
            Rec before = r;
            r->iteration = 7;
            before->iteration = 7;
            ASSERT_TRUE(harness::finish(r));
            EXPECT_EQ(std::memcmp(before.bytes, r.bytes, sizeof r.bytes), 0);
        }
    }
}

// A width below 1e-5 (0, negative) is raised in the record, which keeps it; larger widths stay.
// Newton_Atan has no width and leaves it alone.
TEST(Reliefcolor, StartRaisesTheWidthAndClearsTheOrbit)
{
    for (int e = 0; e < 8; ++e) {
        for (double w : {0.0, -1.0, 9.99e-6, 1e-5, 0.25}) {
            SCOPED_TRACE(::testing::Message() << "entry " << e << " width " << w);
            Rec r;
            r.fill(0x55);
            r->zn1 = r->zn2 = 0.0;
            r->bailOut = 1;
            harness::select(e, r);
            r->width = w;
            harness::start(e, r);
            const double kept = e == NewtonAtan || w >= 1e-5 ? w : 1e-5;
            EXPECT_TRUE(sameBits(kept, r->width));
            EXPECT_EQ(r->bailOut, 0);
            EXPECT_EQ(r->color1, 0.0);
            EXPECT_EQ(r->color2, 0.0);
            EXPECT_EQ(r->colorMean, 1.0);
            harness::start(e, r);
            EXPECT_TRUE(sameBits(kept, r->width));
        }
    }
}

TEST(Reliefcolor, StalksNeverStopInTheFirstTwoIterations)
{
    Rec r;
    begin(Stalks, r, 0.1);
    r.put<double>(192, 7.0);
    for (int i = 0; i < 2; ++i) {
        step(Stalks, r, i, {0.0, 0.0});
        EXPECT_EQ(r->bailOut, 0);
        EXPECT_EQ(best(r), 0.0);
        EXPECT_EQ(r->color1, 0.0);
    }
    step(Stalks, r, 2, {0.0, 0.0});
    EXPECT_EQ(r->bailOut, 1);
    EXPECT_EQ(r->color1, 1.0);
}

// W = 0.1: (0.05, 2) is half-way into the x stalk; the edge itself (|zx| = W) is outside.
TEST(Reliefcolor, StalksColourByTheDepthIntoTheStalk)
{
    struct {
        Point z;
        int bailOut;
        double color1, color2, color3, best;
    } const cases[] = {
        {{0.05, 2.0}, 1, 0.5, 0.0, 0.0, 0.05},
        {{-0.05, 0.025}, 1, 0.5, 0.0, 0.0, 0.025},  // x is tested first
        {{0.1, 3.0}, 0, 0.0, 0.0, 0.0, 0.1},
        {{3.0, -0.075}, 1, 0.0, 0.25, 0.0, 0.075},
        {{5.0, -6.0}, 1, 0.0, 0.0, 0.8, 5.0},  // B^2 = 4 below both distances
        {{4.0, 6.0}, 0, 0.0, 0.0, 0.0, 4.0},   // not strictly below
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.z.zx << ", " << c.z.zy);
        Rec r;
        begin(Stalks, r, 0.1, 2.0);
        step(Stalks, r, 5, c.z);
        EXPECT_EQ(r->bailOut, c.bailOut);
        EXPECT_TRUE(near(c.color1, r->color1));
        EXPECT_TRUE(near(c.color2, r->color2));
        EXPECT_TRUE(near(c.color3, r->color3));
        EXPECT_EQ(best(r), c.best);
    }
}

// W bounds the squared distance from the ball centres (0, +-0.5) and (+-0.5, 0).
TEST(Reliefcolor, BallsColourByTheSquaredDistanceFromTheCentre)
{
    struct {
        double width;
        Point z;
        int iteration, bailOut;
        double color1, color2;
    } const cases[] = {
        {0.01, {0.0, 0.55}, 2, 1, 0.75, 0.0},
        {0.01, {0.0, 0.55}, 1, 0, 0.0, 0.0},
        {0.01, {0.0, -0.45}, 9, 1, 0.75, 0.0},
        {0.01, {0.5, 0.0}, 3, 1, 0.0, 1.0},
        {0.01, {-0.55, 0.0}, 3, 1, 0.0, 0.75},
        {0.01, {0.3, 0.3}, 3, 0, 0.0, 0.0},
        {0.0625, {0.0, 0.75}, 3, 0, 0.0, 0.0},  // d = W: outside
        {0.0625, {0.0, 0.625}, 3, 1, 0.75, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.z.zx << ", " << c.z.zy << " at " << c.iteration);
        Rec r;
        begin(Balls, r, c.width);
        step(Balls, r, c.iteration, c.z);
        EXPECT_EQ(r->bailOut, c.bailOut);
        EXPECT_TRUE(near(c.color1, r->color1));
        EXPECT_TRUE(near(c.color2, r->color2));
    }
    Rec r;
    begin(Balls, r, 0.01, 2.0);
    step(Balls, r, 4, {5.0, -6.0});
    EXPECT_EQ(r->bailOut, 1);
    EXPECT_TRUE(near(0.8, r->color3));
}

// 3D_C_Stalks: a band around |z|^2 = 0.25; Astroid: a band around the astroid of size 0.3.
TEST(Reliefcolor, RingAndAstroidBands)
{
    struct {
        int entry;
        double width;
        Point z;
        int iteration, bailOut;
        double color;
    } const cases[] = {
        {CStalks, 0.05, {0.5, 0.0}, 2, 1, 1.0},
        {CStalks, 0.05, {0.5, 0.0}, 1, 0, 0.0},
        {CStalks, 0.1, {0.0, -0.55}, 2, 1, 0.475},
        {CStalks, 0.05, {0.0, -0.55}, 2, 0, 0.0},
        {CStalks, 0.1, {0.3, 0.4}, 5, 1, 1.0},
        {CStalks, 0.1, {0.0, 0.0}, 5, 0, 0.0},
        {Astroid, 0.01, {0.3, 0.0}, 2, 1, 1.0},
        {Astroid, 0.01, {0.0, 0.3}, 2, 1, 1.0},  // zx = 0: the angle is taken as 0
        {Astroid, 0.01, {0.1, 0.1}, 2, 1, 0.75},  // the astroid point at 45 degrees: |z|^2 0.0225
        {Astroid, 0.01, {0.1, 0.1}, 1, 0, 0.0},
        {Astroid, 0.01, {0.5, 0.5}, 3, 0, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "entry " << c.entry << " z " << c.z.zx << ", " << c.z.zy);
        Rec r;
        begin(c.entry, r, c.width);
        step(c.entry, r, c.iteration, c.z);
        EXPECT_EQ(r->bailOut, c.bailOut);
        EXPECT_TRUE(near(c.color, r->color1, 1e-9));
        EXPECT_EQ(r->color1, r->color2);
    }
    // Beyond B^2 on |z|^2 the orbit ends with the colours unchanged.
    for (int e : {CStalks, Astroid}) {
        Rec r;
        begin(e, r, 0.05, 2.0);
        step(e, r, 0, {2.0, 1e-4});
        EXPECT_EQ(r->bailOut, 1);
        EXPECT_EQ(r->color1, 0.0);
        begin(e, r, 0.05, 2.0);
        step(e, r, 0, {2.0, 0.0});
        EXPECT_EQ(r->bailOut, 0);
    }
}

// W = 0.1: four circles of radius 0.1 on the axes; the lens centres (+-s, +-s) with
// s = 0.35355339 W colour 1, the origin (on all four circles, inside none) ends nothing.
TEST(Reliefcolor, PetalsColourTheLensesWhereCirclesOverlap)
{
    const double s = 0.35355339 * 0.1;
    struct {
        Point z;
        int bailOut;
        double color1, color2;
    } const cases[] = {
        {{s, s}, 1, 1.0, 0.0},       {{s, -s}, 1, 1.0, 0.0}, {{-s, -s}, 1, 0.0, 1.0},
        {{-s, s}, 1, 0.0, 1.0},      {{0.0, 0.0}, 0, 0.0, 0.0}, {{0.15, 0.0}, 0, 0.0, 0.0},
        {{s + 0.01, s}, 1, 0.99, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.z.zx << ", " << c.z.zy);
        Rec r;
        begin(Petals, r, 0.1);
        EXPECT_TRUE(sameBits(0.1 * 0.1, ztmp(r)));
        EXPECT_TRUE(sameBits(s, pointY(r)));
        r->color1 = r->color2 = 0.5;
        step(Petals, r, 0, c.z);
        EXPECT_EQ(r->bailOut, c.bailOut);
        EXPECT_TRUE(near(c.color1, r->color1));
        EXPECT_TRUE(near(c.color2, r->color2));
    }
    Rec r;
    begin(Petals, r, 0.1, 2.0);
    step(Petals, r, 0, {-5.0, 6.0});
    EXPECT_EQ(r->bailOut, 1);
    EXPECT_TRUE(near(0.8, r->color3));
    EXPECT_EQ(best(r), 5.0);
}

// W = 0.125 and a closest approach of |z|^2 = 0.0625 = 0.5 W at the second iteration: the
// colour is 1 - (0.5 - 0.005) and the count becomes the one-based iteration of that approach.
TEST(Reliefcolor, BubblesColourTheClosestApproach)
{
    Rec r;
    begin(Bubbles, r, 0.125, 4.0, 10);
    EXPECT_EQ(best(r), 100.0);
    EXPECT_EQ(runOrbit(Bubbles, r, {{0.5, 0.5}, {0.25, 0.0}, {0.0, -0.3}, {1.5, 1.5}, {0.0, 0.0}}), 4);
    EXPECT_TRUE(near(0.505, r->color1));
    EXPECT_TRUE(near(0.505, r->color2));
    EXPECT_TRUE(near(0.505, r->colorMean));
    EXPECT_EQ(r->iteration, 2);
    EXPECT_EQ(ztmp(r), 4.5);

    // Very close: the value is raised to 0.005, so the colour tops out at 0.995.
    begin(Bubbles, r, 0.125, 4.0, 3);
    EXPECT_EQ(runOrbit(Bubbles, r, {{1.0, 1.0}, {1e-4, 0.0}, {1.0, 0.0}, {0.0, 0.0}}), 3);  // stops at maxiter - 1
    EXPECT_TRUE(near(0.995, r->color1));
    EXPECT_EQ(r->iteration, 2);

    // Never inside the width: no colour, and the count is left as it is.
    begin(Bubbles, r, 0.125, 4.0, 10);
    EXPECT_EQ(runOrbit(Bubbles, r, {{0.5, 0.0}, {0.0, 0.3536}, {2.0, 0.1}}), 3);
    EXPECT_EQ(r->color1, 0.0);
    EXPECT_EQ(r->colorMean, 0.0);
    EXPECT_EQ(r->iteration, 3);
}

// An orbit that never escapes ends on its previous point: dx = 0 and both colours 0.995.
TEST(Reliefcolor, AtanOnAnOrbitThatNeverEscapes)
{
    Rec r;
    begin(Atan, r, 0.0);
    EXPECT_EQ(runOrbit(Atan, r, {{0.3, 0.4}, {-1.0, 0.5}, {0.2, -1.7}}), 3);
    EXPECT_EQ(r->bailOut, 0);
    EXPECT_TRUE(near(0.995, r->color1));
    EXPECT_TRUE(near(0.995, r->color2));
    EXPECT_TRUE(near(0.995, r->colorMean));
}

// The escaping point is measured from the point before it: (1, 0) to (3, 2) is a step at 45
// degrees, 0.5 of a quarter turn, so the colours are 1 - 0.495.
TEST(Reliefcolor, AtanColoursTheDirectionOfTheEscapingStep)
{
    struct {
        Point from, to;
        double color;
    } const cases[] = {
        {{1.0, 0.0}, {3.0, 2.0}, 0.505},
        {{1.0, 0.0}, {-3.0, -2.0}, 1.0 - (std::atan(0.5) / (std::numbers::pi / 2.0) - 0.005)},
        {{1.0, 1.0}, {3.0, 1.0}, 0.995},  // horizontal
        {{1.0, 1.0}, {1.0, 3.0}, 0.995},  // vertical: dx = 0 counts as 0
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to.zx << ", " << c.to.zy);
        Rec r;
        begin(Atan, r, 0.0, 4.0);
        EXPECT_EQ(runOrbit(Atan, r, {c.from, c.to, {0.0, 0.0}}), 2);
        EXPECT_EQ(r->bailOut, 1);
        EXPECT_EQ(ztmp(r), c.from.zx);
        EXPECT_EQ(pointY(r), c.from.zy);
        EXPECT_TRUE(near(c.color, r->color1, 1e-9));
        EXPECT_EQ(r->color1, r->color2);
    }
}

// The final callback of Newton_Atan with the previous point at the origin and z = (dx, dy): the
// direction of the step as a fraction of a half turn, and floor((zx + 1)^2 + (zy + 1)^2) as the
// count.
TEST(Reliefcolor, NewtonAtanFinal)
{
    struct {
        Point z;
        int iteration;
        double color;
    } const cases[] = {
        {{1.0, 0.0}, 5, 0.995},
        {{1.0, 1.0}, 8, 0.745},
        {{1.0, -1.0}, 4, 0.745},
        {{-1.0, 1.0}, 4, 0.245},
        {{-1.0, -1.0}, 0, 0.245},
        {{0.0, -1.0}, 1, 1.995},
        {{0.0, 0.0}, 2, 0.005},
        {{-0.5, 1e-9}, 1, 0.005},  // a hair up and to the left: the angle is about 0
        {{1e300, 0.0}, INT32_MAX, 0.995},
        {{NAN, 0.0}, 0, NAN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.z.zx << ", " << c.z.zy);
        Rec r;
        r->zn1 = r->zn2 = 0.0;
        begin(NewtonAtan, r, 0.0);
        r->zx = c.z.zx;
        r->zy = c.z.zy;
        r->iteration = 17;
        ASSERT_TRUE(harness::finish(r));
        EXPECT_EQ(r->iteration, c.iteration);
        if (std::isnan(c.color))
            EXPECT_TRUE(std::isnan(r->color1));
        else
            EXPECT_TRUE(near(c.color, r->color1, 1e-9));
        EXPECT_TRUE(sameBits(r->color1, r->color2));
        EXPECT_TRUE(sameBits(r->color1, r->colorMean));
    }
}

// The previous point starts as zn; a step shorter than Converge ends the orbit and keeps the
// point before it; z beyond the single-precision range ends it too.
TEST(Reliefcolor, NewtonAtanStopsOnConvergenceAndOverflow)
{
    Rec r;
    r->zn1 = 2.0;
    r->zn2 = 0.5;
    r->param3 = 1e-6;
    begin(NewtonAtan, r, 0.0);
    EXPECT_EQ(ztmp(r), 2.0);
    EXPECT_EQ(pointY(r), 0.5);
    EXPECT_EQ(best(r), 100.0);
    EXPECT_EQ(runOrbit(NewtonAtan, r, {{1.5, 0.1}, {1.0, 0.0}, {1.0, 0.01}, {1.0, 0.0105}, {0.0, 0.0}}), 4);
    EXPECT_EQ(ztmp(r), 1.0);
    EXPECT_EQ(pointY(r), 0.01);
    EXPECT_EQ(r->iteration, 5);  // floor((1 + 1)^2 + (0.0105 + 1)^2)

    // From (2, 0.5) with Converge 0.25; the largest float itself is still in range.
    const double largest = 3.4028234663852886e38;
    struct {
        Point z;
        int bailOut;
        double previousX;
    } const edges[] = {
        {{largest, 0.0}, 0, largest},
        {{-std::nextafter(largest, INFINITY), 0.0}, 1, -std::nextafter(largest, INFINITY)},
        {{0.0, 1e39}, 1, 0.0},
        {{2.5, 0.5}, 0, 2.5},   // squared step 0.25: not below Converge
        {{2.25, 0.5}, 1, 2.0},  // converged: the previous point stays
    };
    for (const auto &e : edges) {
        SCOPED_TRACE(::testing::Message() << e.z.zx << ", " << e.z.zy);
        r->param3 = 0.25;
        begin(NewtonAtan, r, 0.0);
        step(NewtonAtan, r, 0, e.z);
        EXPECT_EQ(r->bailOut, e.bailOut);
        EXPECT_EQ(ztmp(r), e.previousX);
    }
}

}  // namespace
