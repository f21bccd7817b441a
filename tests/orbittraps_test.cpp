// orbittraps: the ten entries through the built library, driven as a host drives them.
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Rec;
using harness::sameBits;

enum Entry { martinColoring, unplugged, popcorn, martinTrap, vine, curves, beads, squiggles, gnarly, softGnarly };

struct Point {
    double x, y;
};

struct Params {
    double modeCode = 0.0;
    double width = 0.0;
    double param2 = 0.0;
    int maxiter = 100;
    int skip = 0;
};

float f32(Rec &r, int offset) { return r.get<float>(offset); }
int32_t i32(Rec &r, int offset) { return r.get<int32_t>(offset); }
double f64(Rec &r, int offset) { return r.get<double>(offset); }

void setParams(Rec &r, const Params &p)
{
    r->modeCode = p.modeCode;
    r->width = p.width;
    r->param2 = p.param2;
    r->maxiter = p.maxiter;
    r->intParam = p.skip;
    r->bailOut = 0;
}

// select and start on a dirty record, so start must set everything the entry reads.
void begin(int entry, Rec &r, const Params &p)
{
    r.fill(0xA5);
    setParams(r, p);
    r->hostPointX = 0.0;
    r->hostPointY = 0.0;
    harness::select(entry, r);
    harness::start(entry, r);
}

// One iterate per point, numbered from 0, ending early on a bail-out; then the count and the
// final colour. Returns the number of iterations run.
int run(int entry, Rec &r, const std::vector<Point> &points)
{
    int i = 0;
    for (Point p : points) {
        r->zx = p.x;
        r->zy = p.y;
        r->iteration = i;
        harness::iterate(entry, r);
        ++i;
        if (r->bailOut)
            break;
    }
    r->iteration = i;
    EXPECT_TRUE(harness::finish(r));
    return i;
}

std::vector<Point> repeat(Point p, int n) { return std::vector<Point>(n, p); }

// The Martin map of the final-colour callbacks: x as a double, y rounded to a float per step.
Point martin(double x, float y, double a, int steps)
{
    for (int i = 0; i < steps; ++i) {
        const double t = x;
        x = y - std::sin(t);
        y = float(a - t);
    }
    return {x, y};
}

double turn(double u, double v)
{
    double a = std::atan2(v, u);
    return (a < 0.0 ? a + 6.283185307179586 : a) * 0.15915494309189535;
}

TEST(Orbittraps, NamesAndDescriptions)
{
    static const char *const names[] = {"qx-martin-coloring", "qx-traps-unplugged", "qx-popcorn-trap", "qx-martin-trap",
                                        "qx-vine-trap",       "qx-curves",          "qx-beads",        "qx-beads&squiggles",
                                        "qx-gnarly-traps",    "qx-soft-gnarly"};
    static const char *const words[] = {
        "The Martin formula used as a coloring method.\r\n",
        "Element size -- This has a different use for each mode and usually effects the size of the elements.\r\n"
        "Other parameter -- This is the radius of the ring for FlexBalls and the angle multiplier for Harlequin.\r\n",
        "The popcorn formula as an orbit trap.\r\n",
        "The Martin formula as an orbit trap.\r\n",
        "The popcorn formula as an orbit trap.\r\n",
        "Orbit traps based on various curves.\r\n",
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(lib.entry(i).name, names[i]);
        const std::string description = lib.entry(i).description;
        EXPECT_FALSE(description.empty()) << i;
        // the given words, then the credit line; the last four entries are the credit alone
        if (i < 6) {
            EXPECT_NE(description.find(words[i]), std::string::npos) << i;
            EXPECT_TRUE(description.ends_with(words[i] + entrytest::credit)) << i << ": " << description;
        } else {
            EXPECT_EQ(description, entrytest::credit) << i;
        }
    }
}

TEST(Orbittraps, SelectRegistersTheEntryCallbacksAndTheStamp)
{
    for (int entry = 0; entry < 10; ++entry) {
        Rec r;
        harness::select(entry, r);
        EXPECT_EQ(r->contractVersion, 103) << entry;
        EXPECT_NE(harness::slotEntry(r->finalSlot), nullptr) << entry;
        EXPECT_NE(harness::slotDialog(r->dialogSlot), nullptr) << entry;
    }
}

// Groups above their maximum or below 0 fall back to 0; only the trap type of qx-traps-unplugged
// falls back to 3D Stalks. The vine flavour keeps any digit, but not a group of a huge code.
TEST(Orbittraps, ModeCodeGroupsAndTheirFallbacks)
{
    struct Case {
        int entry;
        double code;
        int lowAt, low, highAt, high;
    } cases[] = {
        {martinTrap, 31.0, 364, 1, 368, 3},     {martinTrap, 115.0, 364, 0, 368, 0},  {martinTrap, 103.0, 364, 3, 368, 10},
        {martinTrap, -12.0, 364, 0, 368, 0},    {popcorn, 111.0, 352, 1, 356, 11},    {popcorn, 122.0, 352, 0, 356, 0},
        {unplugged, 71.0, 348, 1, 344, 7},      {unplugged, 91.0, 348, 1, 344, 1},    {unplugged, 82.0, 348, 0, 344, 1},
        {unplugged, -10.0, 348, 0, 344, 0},     {vine, 1213.0, 388, 3, 364, 1},       {vine, 1220.0, 364, 0, 368, 0},
        {vine, 7.0, 388, 7, 364, 0},           {vine, 1e300, 388, 0, 368, 0},        {gnarly, INFINITY, 392, 0, 368, 0},
        {curves, 1275.0, 392, 5, 364, 7},       {curves, 1386.0, 392, 0, 364, 0},     {beads, 5.0, 368, 5, 368, 5},
        {beads, 6.0, 368, 0, 368, 0},           {squiggles, 4.0, 368, 4, 368, 4},     {squiggles, 5.0, 368, 0, 368, 0},
        {gnarly, 73012.0, 392, 2, 384, 1},      {gnarly, 73012.0, 396, 0, 364, 3},    {gnarly, 73012.0, 368, 7, 368, 7},
        {gnarly, 84012.0, 364, 0, 368, 0},      {softGnarly, 382.0, 392, 2, 372, 8},  {softGnarly, 302.0, 372, 1, 396, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " code " + std::to_string(c.code));
        Rec r;
        begin(c.entry, r, {.modeCode = c.code, .width = 0.1});
        EXPECT_EQ(i32(r, c.lowAt), c.low);
        EXPECT_EQ(i32(r, c.highAt), c.high);
    }
}

TEST(Orbittraps, MartinColoringCutsTheOrbitAtTheTenthIteration)
{
    const double a = double(3.14159f);
    Rec r;
    begin(martinColoring, r, {});
    std::vector<Point> orbit;
    for (int i = 0; i < 15; ++i)
        orbit.push_back({0.03 * i, -0.2});
    EXPECT_EQ(run(martinColoring, r, orbit), 10);
    const float sx = float(0.03 * 9);
    EXPECT_TRUE(sameBits(sx, f32(r, 184)));
    EXPECT_TRUE(sameBits(-0.2f, f32(r, 188)));
    const Point m = martin(sx, -0.2f, a, 10);
    EXPECT_TRUE(sameBits(std::fabs(m.x), r->color1));
    EXPECT_TRUE(sameBits(std::fabs(m.y), r->color2));

    // Shorter orbits start the map from (0, 0); y is rounded to a float at every step.
    begin(martinColoring, r, {});
    EXPECT_EQ(run(martinColoring, r, repeat({0.5, 0.5}, 9)), 9);
    EXPECT_EQ(r->bailOut, 0);
    EXPECT_TRUE(sameBits(3.1415772915040243, r->color1));
    EXPECT_TRUE(sameBits(3.1415646076202393, r->color2));
}

TEST(Orbittraps, MartinTrapModes)
{
    const std::vector<Point> orbit = {{0.3, -0.2}, {1.1, 0.4}, {-0.6, 0.9}, {0.05, 0.02}};
    // Closest with Skip 0 records a one-iteration orbit.
    Rec r;
    begin(martinTrap, r, {.modeCode = 0.0, .width = 1.0});
    run(martinTrap, r, {{0.3, -0.2}});
    EXPECT_EQ(i32(r, 336), 1);
    EXPECT_TRUE(sameBits(0.3f, f32(r, 176)));
    EXPECT_TRUE(sameBits(double(f32(r, 224)), r->color1));
    EXPECT_LT(f32(r, 228), 1.0e30f);

    // First with a width below every distance: zero colours. Last takes the final hit.
    begin(martinTrap, r, {.modeCode = 2.0, .width = 1e-6});
    r->color1 = r->color2 = 7.0;
    run(martinTrap, r, orbit);
    EXPECT_EQ(r->color1, 0.0);
    EXPECT_EQ(r->color2, 0.0);
    begin(martinTrap, r, {.modeCode = 53.0, .width = 100.0});
    run(martinTrap, r, orbit);
    EXPECT_EQ(i32(r, 348), 3);
    EXPECT_TRUE(sameBits(3 * 0.01, r->color1));

    // Smallest colours by the smallest Martin image; colour mode 10 by the angle to the trap.
    float bestQ = 1e30f;
    int bestAt = -1;
    for (int i = 0; i < 4; ++i) {
        begin(martinTrap, r, {.modeCode = 1.0, .width = 0.5});
        run(martinTrap, r, {orbit[i]});
        const float q = f32(r, 228);
        if (q < bestQ) {
            bestQ = q;
            bestAt = i;
        }
    }
    begin(martinTrap, r, {.modeCode = 101.0, .width = 0.5});
    run(martinTrap, r, orbit);
    EXPECT_EQ(i32(r, 348), bestAt);
    EXPECT_TRUE(sameBits(bestQ, f32(r, 228)));
    const double tx = f32(r, 184), ty = f32(r, 188);
    EXPECT_TRUE(sameBits(turn(double(float(orbit[bestAt].x)) - tx, double(float(orbit[bestAt].y)) - ty), r->color1));
}

// Skip s keeps hits to s <= count < maxiter - s: empty once 2 s >= maxiter. qx-curves counts
// its first iteration as 1, so its window holds one iteration fewer at the end.
TEST(Orbittraps, IterationWindow)
{
    struct Case {
        int skip, maxiter;
        int hit, curvesHit;  // count of the recorded iteration, -1 for none
    } cases[] = {{5, 10, -1, -1}, {6, 10, -1, -1}, {4, 10, 4, 4}, {0, 10, 0, 1}, {0, 1, 0, -1}};
    for (int entry : {martinTrap, popcorn, vine, curves}) {
        const int bestAt = entry == popcorn ? 224 : 228;
        for (const Case &c : cases) {
            SCOPED_TRACE("entry " + std::to_string(entry) + " skip " + std::to_string(c.skip) + " maxiter " + std::to_string(c.maxiter));
            const int hit = entry == curves ? c.curvesHit : c.hit;
            Rec r;
            begin(entry, r, {.modeCode = 0.0, .width = 0.05, .maxiter = c.maxiter, .skip = c.skip});
            run(entry, r, repeat({-0.4, 0.3}, c.maxiter));
            EXPECT_EQ(f32(r, bestAt) < 1.0e30f, hit >= 0);
            EXPECT_EQ(i32(r, 348), hit >= 0 ? hit : 0);
            if (hit < 0) {
                EXPECT_EQ(r->color1, 0.0);
            }
        }
    }
}

TEST(Orbittraps, UnpluggedStalkHitEndsTheOrbit)
{
    for (double code : {10.0, 90.0}) {  // type 1, and type 9 acting as type 1
        Rec r;
        begin(unplugged, r, {.modeCode = code, .width = 0.1, .param2 = 0.12, .maxiter = 50, .skip = 1});
        EXPECT_EQ(run(unplugged, r, {{0.05, 3.0}, {0.05, 3.0}, {2.0, 2.0}}), 2);
        EXPECT_EQ(r->bailOut, 1);
        EXPECT_EQ(i32(r, 340), 1);
        EXPECT_TRUE(sameBits(0.05000000074505806, r->color1));
        EXPECT_TRUE(sameBits(0.05000000074505806, r->color2));
        EXPECT_TRUE(sameBits(3.0f, f32(r, 276)));
    }
}

// Colour mode 1 runs ten Martin steps from the hit point and leaves the end point at 176.
TEST(Orbittraps, UnpluggedMartinColour)
{
    Rec r;
    begin(unplugged, r, {.modeCode = 11.0, .width = 0.1, .param2 = 0.12});
    run(unplugged, r, {{0.05, 3.0}});
    EXPECT_TRUE(sameBits(3.7424913038832957, r->color1));
    EXPECT_TRUE(sameBits(0.1950038962336862, r->color2));
    EXPECT_TRUE(sameBits(1.9345519542694092f, f32(r, 176)));
    EXPECT_TRUE(sameBits(0.4415924549102783f, f32(r, 180)));
}

TEST(Orbittraps, UnpluggedTrapTypes)
{
    struct Case {
        const char *what;
        double code, s, p;
        int skip;
        std::vector<Point> orbit;
        int iterations;  // run before the hit ended the orbit, or all of them
        double v;        // 0: no hit
    } cases[] = {
        {"3D Bubbles ignores Skip", 0.0, 0.6, 0.12, 5, {{0.3, 0.0}}, 1, 0.3f},
        {"3D Bubbles needs a new smallest modulus", 0.0, 0.5, 0.12, 0, {{3.0, 0.0}, {4.0, 0.0}}, 2, 0.0},
        {"3 Way never at the first iteration", 40.0, 0.5, 0.12, 0, {{0.6, 0.0}}, 1, 0.0},
        {"3 Way crossing s", 40.0, 0.5, 0.12, 0, {{0.2, 0.0}, {0.6, 0.0}}, 2, float(0.5f - 0.2f) / 0.5f},
        {"Rings", 50.0, 0.1, 0.12, 0, {{0.3, 0.0}}, 1, float(std::fabs(0.3f - 0.25))},
        {"Squares with s < 0.5 keep the lower bound", 70.0, 0.3, 0.12, 0, {{0.05, 0.9}}, 1, 0.0},
        {"Squares with s >= 0.5 drop it", 70.0, 0.6, 0.12, 0, {{0.05, 0.9}}, 1, float(0.9f - 0.5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Rec r;
        begin(unplugged, r, {.modeCode = c.code, .width = c.s, .param2 = c.p, .maxiter = 50, .skip = c.skip});
        EXPECT_EQ(run(unplugged, r, c.orbit), c.iterations);
        EXPECT_EQ(i32(r, 340), c.v != 0.0 ? 1 : 0);
        EXPECT_TRUE(sameBits(double(float(c.v)), r->color1));
    }
}

// A negative Other Parameter (only from a record written without the dialog) acts as 0.12.
TEST(Orbittraps, UnpluggedNegativeOtherParameter)
{
    Rec a, b;
    begin(unplugged, a, {.modeCode = 60.0, .width = 2.0, .param2 = -1.0});
    begin(unplugged, b, {.modeCode = 60.0, .width = 2.0, .param2 = 0.12});
    EXPECT_TRUE(sameBits(0.12f, f32(a, 264)));
    EXPECT_TRUE(sameBits(0.12, f64(a, 304)));
    for (Rec *r : {&a, &b}) {
        (*r)->hostPair[0] = 0.3;
        (*r)->hostPair[1] = -0.7;
        harness::start(unplugged, *r);
        run(unplugged, *r, {{0.4, 0.9}});
    }
    EXPECT_EQ(i32(a, 340), 1);
    EXPECT_TRUE(sameBits(b->color1, a->color1));
}

TEST(Orbittraps, PopcornAtTheOriginRecordsDistanceZero)
{
    Rec r;
    begin(popcorn, r, {.modeCode = 50.0, .width = 0.05, .maxiter = 20, .skip = 3});
    run(popcorn, r, repeat({0.0, 0.0}, 20));
    EXPECT_EQ(i32(r, 348), 3);
    EXPECT_EQ(f32(r, 204), 0.0f);
    EXPECT_EQ(f32(r, 224), 0.0f);
    EXPECT_TRUE(sameBits(3 * 0.01, r->color1));
}

// Modes 2, 3, 7 and 8 of the popcorn trap write magnitudes; qx-martin-trap keeps the signs.
TEST(Orbittraps, PopcornAbsoluteModes)
{
    for (int mode : {2, 3, 7, 8}) {
        SCOPED_TRACE(mode);
        Rec p, m;
        begin(popcorn, p, {.modeCode = 10.0 * mode, .width = 0.05});
        begin(martinTrap, m, {.modeCode = 10.0 * mode, .width = 0.05});
        run(popcorn, p, {{-0.4, -0.3}});
        run(martinTrap, m, {{-0.4, -0.3}});
        const int at = mode == 2 ? 176 : mode == 3 ? 180 : mode == 7 ? 184 : 188;
        EXPECT_TRUE(sameBits(std::fabs(double(f32(p, at))), p->color1));
        EXPECT_TRUE(sameBits(double(f32(m, at)), m->color1));
    }
}

// Colour mode 11 runs ten Martin steps with a = 3.14159 as a double from the trap point.
TEST(Orbittraps, MartinColourModeOfTheMapEntries)
{
    for (int entry : {popcorn, vine, curves}) {
        SCOPED_TRACE(entry);
        Rec r;
        begin(entry, r, {.modeCode = entry == popcorn ? 110.0 : 1100.0, .width = 0.3});
        run(entry, r, {{-0.4, 0.3}});
        const float tx = f32(r, 184);
        Rec plain;
        begin(entry, plain, {.modeCode = entry == popcorn ? 70.0 : 700.0, .width = 0.3});
        run(entry, plain, {{-0.4, 0.3}});
        const Point m = martin(f32(plain, 184), f32(plain, 188), 3.14159, 10);
        EXPECT_TRUE(sameBits(m.x * m.x, r->color1));
        EXPECT_TRUE(sameBits(m.y * m.y, r->color2));
        if (entry != popcorn) {
            EXPECT_TRUE(sameBits(float(m.x), tx));
        }
    }
}

TEST(Orbittraps, VineStepAboveHalfActsAsOneTenth)
{
    struct Case {
        double width, h;
    } cases[] = {{0.7, 0.1}, {0.5, 0.5}, {0.05, 0.05}};
    for (const Case &c : cases) {
        Rec r;
        begin(vine, r, {.width = c.width});
        EXPECT_TRUE(sameBits(c.h, f64(r, 256)));
    }
    Rec a, b;
    begin(vine, a, {.modeCode = 0.0, .width = 0.7});
    begin(vine, b, {.modeCode = 0.0, .width = 0.1});
    run(vine, a, {{0.4, 0.3}});
    run(vine, b, {{0.4, 0.3}});
    EXPECT_TRUE(sameBits(b->color1, a->color1));
    EXPECT_NE(a->color1, 0.0);
}

// Flavours 0 and 2 are the nesting of depth 1 and 2; a negative flavour leaves the point put.
TEST(Orbittraps, VineFlavours)
{
    const double h = 0.1, a = double(2.7f);
    const float x = 0.4f, y = 0.3f;
    struct Case {
        double code;
        Point after;
    } cases[] = {
        {0.0, {x - h * std::sin(y + std::sin(a * y)), y + h * std::sin(x + std::sin(a * x))}},
        {2.0, {x - h * std::sin(y + std::sin(a * (y + std::sin(a * y)))), y + h * std::sin(x + std::sin(a * (x + std::sin(a * x))))}},
        {-1.0, {x, y}},
    };
    for (const Case &c : cases) {
        Rec r;
        begin(vine, r, {.modeCode = c.code, .width = h});
        r.put<int32_t>(372, 1);  // one vine step per iteration
        run(vine, r, {{x, y}});
        EXPECT_TRUE(sameBits(float(c.after.x), f32(r, 192))) << c.code;
        EXPECT_TRUE(sameBits(float(c.after.y), f32(r, 196))) << c.code;
    }
}

TEST(Orbittraps, CurvesCardioidExample)
{
    Rec r;
    begin(curves, r, {.modeCode = 1200.0, .width = 1.0});
    run(curves, r, {{-1.0, 0.0}});
    EXPECT_DOUBLE_EQ(f64(r, 328), 3.141592653589793);
    EXPECT_DOUBLE_EQ(f64(r, 320), 2.0);
    EXPECT_EQ(f32(r, 224), 1.0f);
    EXPECT_EQ(f32(r, 204), 5.0f);
    EXPECT_NEAR(f32(r, 184), 0.0f, 1e-15);
    EXPECT_EQ(f32(r, 188), -2.0f);
    EXPECT_EQ(r->color1, 5.0);
    EXPECT_EQ(i32(r, 348), 1);  // the first call counts as iteration 1
}

TEST(Orbittraps, CurvesTrapModes)
{
    // Cardioid, R = 1: r = 1 - cos theta; on the negative real axis r = 2, on the positive r = 0.
    const std::vector<Point> orbit = {{5.0, 0.0}, {-1.0, 0.0}, {-1.2, 0.0}, {5.0, 0.0}};
    struct Case {
        int trapMode;
        int hitIteration;  // 0: no hit, zero colours
    } cases[] = {{0, 3}, {1, 0}, {3, 2}, {4, 3}, {5, 2}, {7, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trapMode);
        Rec r;
        begin(curves, r, {.modeCode = 500.0 + 10.0 * c.trapMode, .width = 1.0});
        r->color1 = 7.0;
        run(curves, r, orbit);
        EXPECT_EQ(i32(r, 348), c.hitIteration);
        EXPECT_TRUE(sameBits(c.hitIteration * 0.01, r->color1));
    }
    Rec r;
    begin(curves, r, {.width = 2.5});
    EXPECT_EQ(f32(r, 236), 1.0f);
}

// The second test overwrites the first: z = (0.5, 0) is recorded with |0 - sin 0.5|.
TEST(Orbittraps, BeadsOverwriteExample)
{
    Rec r;
    begin(beads, r, {.modeCode = 0.0, .maxiter = 10, .skip = 3});
    run(beads, r, {{0.5, 0.0}});
    EXPECT_EQ(i32(r, 352), 1);
    EXPECT_EQ(i32(r, 348), 0);  // before Skip: nothing had been recorded yet
    EXPECT_TRUE(sameBits(0.4794255495071411, r->color1));

    // Once something is recorded, later hits count only inside the window (3 <= count < 7).
    begin(beads, r, {.modeCode = 4.0, .maxiter = 10, .skip = 3});
    run(beads, r, repeat({0.5, 0.0}, 10));
    EXPECT_EQ(i32(r, 348), 6);
    begin(beads, r, {.modeCode = 0.0, .maxiter = 10});
    r->color1 = 7.0;
    run(beads, r, {{3.0, 3.0}});
    EXPECT_EQ(r->color1, 0.0);
}

TEST(Orbittraps, SquigglesThreshold)
{
    struct Case {
        Point z;
        bool hit;
    } cases[] = {{{std::cos(2.0) + 0.05, 2.0}, true}, {{std::cos(2.0) + 0.15, 2.0}, false}, {{3.0, 0.2}, true}, {{3.0, 2.0}, false}};
    for (const Case &c : cases) {
        Rec r;
        begin(squiggles, r, {.modeCode = 0.0, .width = 1.0});
        r->color1 = 7.0;
        run(squiggles, r, {c.z});
        EXPECT_EQ(i32(r, 352), c.hit ? 1 : 0);
        const double d = std::max(f32(r, 192), f32(r, 196));
        EXPECT_TRUE(sameBits(c.hit ? d : 0.0, r->color1));
    }
}

TEST(Orbittraps, GnarlyClosestReportsTheStepIndex)
{
    for (double formula : {0.0, 1.0, 2.0, 3.0}) {
        Rec r;
        begin(gnarly, r, {.modeCode = 50000.0 + 100.0 * formula + 2.0, .width = 0.3});
        run(gnarly, r, {{0.4, 0.3}, {-0.7, 0.2}, {1.1, -0.6}});
        EXPECT_GE(i32(r, 348), 0);
        EXPECT_LE(i32(r, 348), 9);
        EXPECT_LE(r->color1, 0.09);
        EXPECT_TRUE(sameBits(i32(r, 348) * 0.01, r->color1));
    }
}

TEST(Orbittraps, GnarlyMartinMovesWithoutAStep)
{
    Rec r;
    begin(gnarly, r, {.modeCode = 10000.0, .width = 0.0});
    EXPECT_EQ(f32(r, 332), 0.0f);
    run(gnarly, r, {{0.4, 0.3}});
    EXPECT_NE(f32(r, 192), 0.4f);
    EXPECT_NE(f32(r, 176), 0.4f);
    EXPECT_TRUE(sameBits(double(f32(r, 176)) * f32(r, 176), r->color1));
}

TEST(Orbittraps, SoftGnarlyAveragesTheFirstPointsMinima)
{
    Rec r;
    begin(softGnarly, r, {.modeCode = 430.0});  // formula None, 3 points: the target is the host point
    r->hostPointX = 0.25;
    r->hostPointY = -0.5;
    harness::start(softGnarly, r);
    EXPECT_EQ(f32(r, 328), 0.25f);
    EXPECT_EQ(f32(r, 332), -0.5f);
    run(softGnarly, r, {{0.25, 2.0}, {1.25, 0.0}});
    // Row -1 of the grid: (zx - 1, zx, zx + 1); squared distances from (0.25, -0.5).
    const double m1 = std::min(1.0 + 0.25, 0.0 + 0.25), m2 = std::min(0.0 + 0.25, 1.0 + 0.25),
                 m3 = std::min(1.0 + 0.25, 4.0 + 0.25);
    EXPECT_DOUBLE_EQ((m1 + m2 + m3) / 3.0, r->color1);
    EXPECT_EQ(f32(r, 224), 1.0f + 0.25f);
}

TEST(Orbittraps, SoftGnarlyTargetFollowsTheFormula)
{
    Rec none, martinMap;
    begin(softGnarly, none, {.modeCode = 480.0});
    begin(softGnarly, martinMap, {.modeCode = 80.0});
    EXPECT_EQ(f32(none, 328), 0.0f);
    // Twenty Martin steps with the constant 3 from the origin move the target.
    float x = 0.0f, y = 0.0f;
    for (int i = 0; i < 20; ++i) {
        const double t = x;
        x = float(y - std::sin(t));
        y = float(3.0 - t);
    }
    EXPECT_TRUE(sameBits(x, f32(martinMap, 328)));
    EXPECT_TRUE(sameBits(y, f32(martinMap, 332)));
    EXPECT_EQ(i32(martinMap, 372), 8);
}

// What the dialog stores is what start reads: colour mode 10 typed into qx-martin-trap's dialog
// colours by the angle to the trap.
TEST(Orbittraps, TypedColourModeReachesTheMethod)
{
    Rec r;
    r.fill(0x5a);
    r->maxiter = 100;
    ASSERT_EQ(entrytest::drive(martinTrap, r, [](fhost::DialogSession &s) {
                  s.press(1000);
                  s.type(1002, "10");
                  s.press(1);
              }),
              1);
    harness::start(martinTrap, r);
    EXPECT_EQ(i32(r, 368), 10);
    run(martinTrap, r, {{0.3, -0.2}});
    EXPECT_TRUE(sameBits(turn(double(0.3f) - f32(r, 184), double(-0.2f) - f32(r, 188)), r->color1));
}

}  // namespace
