// shapetraps: the figure traps and their colour modes, the range, integer, spiral, tile,
// statistics and bubble colorings, driven through the built library as a host drives it.
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Rec;

enum Entry { astroid, star, conic, polar, range, triple, spiral, truchet, statistics, bubbles };

struct Point {
    double x, y;
};

const double pi = 3.14159265358979323846;
const double lnFltMin = 87.3365447505531;  // |ln FLT_MIN|

float workFloat(Rec &r, int offset) { return r.get<float>(offset); }
int32_t workInt(Rec &r, int offset) { return r.get<int32_t>(offset); }

// Parameters as a dialog stores them.
struct Params {
    double code = 0, near = 0, width = 0, param2 = 0;
    int frequency = 0, maxiter = 200;
};

void setParams(Rec &r, const Params &p)
{
    r->modeCode = p.code;
    r->param3 = p.near;
    r->width = p.width;
    r->param2 = p.param2;
    r->intParam = p.frequency;
    r->maxiter = p.maxiter;
}

// select, start, one iterate per point, the count, the final-colour callback. The colour values
// start as a sentinel, so a mode that writes nothing shows.
void runOrbit(Entry e, Rec &r, const Params &p, const std::vector<Point> &points, Point host = {0, 0})
{
    setParams(r, p);
    r->hostPointX = host.x;
    r->hostPointY = host.y;
    harness::select(e, r);
    harness::start(e, r);
    int i = 0;
    for (Point z : points) {
        r->zx = z.x;
        r->zy = z.y;
        r->iteration = i++;
        harness::iterate(e, r);
    }
    r->iteration = i;
    r->color1 = r->color2 = -7.0;
    ASSERT_TRUE(harness::finish(r));
}

::testing::AssertionResult close(double expected, double actual, double relative = 1e-6)
{
    if (std::fabs(expected - actual) <= relative * std::fmax(std::fabs(expected), 1e-30))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

void expectColours(Rec &r, double c1, double c2, double relative = 1e-6)
{
    EXPECT_TRUE(close(c1, r->color1, relative));
    EXPECT_TRUE(close(c2, r->color2, relative));
}

TEST(Shapetraps, NamesAndDescriptions)
{
    static const struct {
        const char *name, *text;
    } entries[] = {
        {"astroid", "colors according to the relationship between the orbit and an astroid (4-pointed star figure)\r\n Near = width of trap zone"},
        {"5star", "colors by relationship to 5-point star\r\n Near = width of trap zone"},
        {"conic-lite", "colors by relationship between orbit and conic section\r\n Near = width of trap zone"},
        {"polar-curves", "colors by the relationship between the orbit and a user-specified polar curve (such as a spiral or a rose curve)\r\n Near = width of trap zone"},
        {"range-lite", "Colors by magnitude or angle when magnitude of z falls in prescribed range."},
        {"pythagorean-triple", "Colors by the approach of the orbit to a Pythagorean triple (x, y and r all integers), with several ways to find the closest integer, by closest or furthest approach or combinations."},
        {"spiral", "Colors by the orbit's closest approach to a user-defined spiral"},
        {"double-truchet", "Colors the fractal with truchet tiles using choice of 4 arcs"},
        {"statistics", "Colors according to various statistical properties of the iterate.  Primarily an inside coloring method."},
        {"bubbles", "Colors by a bubbles variation of two older inside-coloring methods."},
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(lib.entry(i).name, entries[i].name);
        // the given text, then the credit line joined as the fragments are
        EXPECT_EQ(lib.entry(i).description, entries[i].text + std::string("\r\n ") + entrytest::credit);
    }
}

// ---- figure traps ---------------------------------------------------------------------------

TEST(FigureTraps, StartValuesAreFloats)
{
    Rec r;
    setParams(r, {.param2 = 1.0});
    harness::start(astroid, r);
    EXPECT_TRUE(harness::sameBits(999999995904.0, double(workFloat(r, 204))));
    harness::start(conic, r);
    EXPECT_TRUE(harness::sameBits(999999995904.0, double(workFloat(r, 204))));
    EXPECT_TRUE(harness::sameBits(0.7853981852531433, double(workFloat(r, 232))));  // the line's angle
    harness::start(polar, r);
    EXPECT_TRUE(harness::sameBits(999999995904.0, double(workFloat(r, 204))));
    EXPECT_TRUE(harness::sameBits(6.2831854820251465, double(workFloat(r, 224))));

    harness::start(star, r);
    EXPECT_TRUE(harness::sameBits(1.0e20f, workFloat(r, 204)));
    const float bounds[] = {0.0f, 0.62831855f, 1.2566371f, 1.8849556f, 2.5132742f,
                            3.1415927f, 3.7699113f, 4.3982296f, 5.0265484f, 5.6548667f};
    for (int j = 0; j < 10; ++j)
        EXPECT_TRUE(harness::sameBits(bounds[j], workFloat(r, 236 + 4 * j))) << "bound " << j;
    const double angles[] = {0, 1.2566370614359172, 2.5132741228718345, 3.7699111843077517, 5.026548245743669};
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(harness::sameBits(float(std::cos(angles[k])), workFloat(r, 276 + 8 * k))) << "vertex " << k;
        EXPECT_TRUE(harness::sameBits(float(std::sin(angles[k])), workFloat(r, 280 + 8 * k))) << "vertex " << k;
    }
}

// Points that lie on their figure: the measure is 0, the iteration is near and recorded, and
// colour mode 0 raises the best value 0 to FLT_MIN.
TEST(FigureTraps, PointsOnTheFigureMeasureZero)
{
    const struct {
        const char *what;
        Entry entry;
        Params params;
        Point z;
    } cases[] = {
        {"astroid, exponent 1", astroid, {.width = 0.1, .param2 = 1.0}, {0.5, 0.5}},
        {"conic circle of X-axis 1.5", conic, {.code = 1, .near = 0.1, .width = 1.5, .param2 = 0.75}, {1.5, 0.0}},
        {"polar Cos, frequency 3, exponent 1", polar, {.code = 1, .width = 0.1, .param2 = 1.0, .frequency = 3}, {1.0, 0.0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rec r;
        runOrbit(c.entry, r, c.params, {c.z});
        EXPECT_EQ(workFloat(r, 200), 0.0f);
        EXPECT_EQ(workInt(r, 340), 1);  // near
        EXPECT_EQ(workInt(r, 344), 1);  // recorded
        EXPECT_EQ(workInt(r, 372), 1);
        EXPECT_TRUE(harness::sameBits(FLT_MIN, workFloat(r, 204)));
        EXPECT_NEAR(r->color1, lnFltMin, 1e-12);
        EXPECT_NEAR(r->color2, lnFltMin, 1e-12);
    }
}

// The measure is compared with Near strictly; conic-lite reads Near at 472, the others at 480.
TEST(FigureTraps, NearIsStrict)
{
    Rec r;
    runOrbit(astroid, r, {.width = 0.5, .param2 = 1.0}, {{0.75, 0.75}, {0.7, 0.7}});  // measures 0.5, 0.4
    EXPECT_EQ(workInt(r, 336), 2);
    EXPECT_EQ(workInt(r, 340), 1);
    EXPECT_EQ(workInt(r, 344), 2);
    EXPECT_TRUE(harness::sameBits(0.7, r.get<double>(224)));  // the hit point as doubles
    EXPECT_TRUE(harness::sameBits(0.7, r.get<double>(232)));
    // circle of X-axis 0.5 (read at 480) at its centre: |Q| = 0.25, not below Near 0.25
    runOrbit(conic, r, {.code = 1, .near = 0.25, .width = 0.5, .param2 = 2.0}, {{0.0, 0.0}});
    EXPECT_EQ(workInt(r, 340), 0);
    runOrbit(conic, r, {.code = 1, .near = 0.2501, .width = 0.5, .param2 = 2.0}, {{0.0, 0.0}});
    EXPECT_EQ(workInt(r, 340), 1);
}

// The point on the positive real axis lies in no sector and is not measured.
TEST(FigureTraps, StarSkipsThePositiveRealAxis)
{
    Rec r;
    runOrbit(star, r, {.width = 2.0, .param2 = 1.0}, {{0.1, 0.1}});
    const float measured = workFloat(r, 200);
    runOrbit(star, r, {.width = 2.0, .param2 = 1.0}, {{0.1, 0.1}, {1.0, 0.0}});
    EXPECT_EQ(workInt(r, 336), 2);
    EXPECT_EQ(workInt(r, 340), 1);
    EXPECT_EQ(workFloat(r, 200), measured);
    EXPECT_EQ(workFloat(r, 232), 0.0f);
}

TEST(FigureTraps, NoNearIterationGivesZeros)
{
    for (Entry e : {astroid, star, conic, polar})
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << "entry " << e << " mode " << mode);
            Rec r;
            double code = e == conic || e == polar ? 10.0 * mode + 1 : mode;
            runOrbit(e, r, {.code = code, .near = 0.01, .width = 0.01, .param2 = 1.0, .frequency = 1}, {{5, 5}, {7, -3}}, {1, 0});
            expectColours(r, 0.0, 0.0);
        }
}

// One astroid orbit (exponent 1, Near 0.5): measures 0.4, 0 at (1, 0), 3 far away.
TEST(FigureTraps, ColourModes)
{
    const struct {
        double code;
        double c1, c2;
    } cases[] = {
        {0, lnFltMin, lnFltMin},
        {1, 0.02, 0.02},                   // hit iteration 2
        {2, 0.25, 0.25},                   // atan2(1, 0): the real part first
        {3, 2.0 / 3.0, 2.0 / 3.0},         // near in 2 of 3 iterations
        {4, std::log(2.0), std::log(4.0)}, // |ln u^e|, |ln v^e| at the host point (0.5, 0.25)
        {5, -7.0, -7.0},                   // no such mode: nothing written
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Rec r;
        runOrbit(astroid, r, {.code = c.code, .width = 0.5, .param2 = 1.0}, {{0.3, 0.3}, {1.0, 0.0}, {2.0, 2.0}}, {0.5, 0.25});
        expectColours(r, c.c1, c.c2, 1e-12);
    }
}

double starEdge(Point p)  // distance measure of edge P0P2 of the unit star
{
    const double x2 = std::cos(0.8 * pi), y2 = std::sin(0.8 * pi);
    return std::fabs((0 - y2) * p.x + (x2 - 1) * p.y + 1 * y2);
}

TEST(FigureTraps, DrawFigureAtTheHostPoint)
{
    const struct {
        const char *what;
        Entry entry;
        Params params;
        Point host;
        double value;
    } cases[] = {
        {"conic circle through the host point", conic, {.code = 41, .near = 3, .width = 1.5, .param2 = 1}, {1.5, 0}, lnFltMin},
        {"conic circle at its centre", conic, {.code = 41, .near = 3, .width = 1.5, .param2 = 1}, {0, 0}, std::log(2.25)},
        {"polar Sin, radius |sin 2 theta| at theta = pi/4", polar, {.code = 40, .width = 1, .param2 = 1, .frequency = 2}, {0.5, 0.5}, -std::log(1 - std::sqrt(0.5))},
        {"5star on the positive real axis: the edge of sector 0", star, {.code = 4, .width = 2, .param2 = 1}, {0.5, 0}, -std::log(starEdge({0.5, 0}))},
        {"5star just above the axis", star, {.code = 4, .width = 2, .param2 = 1}, {0.5, 1e-9}, -std::log(starEdge({0.5, 0}))},
        {"5star just below the axis", star, {.code = 4, .width = 2, .param2 = 1}, {0.5, -1e-9}, -std::log(starEdge({0.5, 0}))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rec r;
        runOrbit(c.entry, r, c.params, {{0.3, 0.2}}, c.host);
        expectColours(r, c.value, c.value, 1e-6);
    }
}

TEST(FigureTraps, ConicGroupsOutOfRangeBecomeZero)
{
    Rec r;
    setParams(r, {.code = 99, .width = 1, .param2 = 1});
    harness::start(conic, r);
    EXPECT_EQ(workInt(r, 348), 0);  // colour mode
    EXPECT_EQ(workInt(r, 352), 0);  // type: the line
    EXPECT_TRUE(harness::sameBits(float(std::sin(0.7853981852531433)), workFloat(r, 244)));
    EXPECT_TRUE(harness::sameBits(-float(std::cos(0.7853981852531433)), workFloat(r, 252)));
}

// ---- range-lite -----------------------------------------------------------------------------

// Center 1.0 and width 0.5 accept squared moduli from 0.75 to 1.25, both included.
TEST(RangeLite, BandIsInclusive)
{
    const struct {
        double x;
        bool inBand;
    } cases[] = {{std::sqrt(0.75), true}, {std::sqrt(1.25), true}, {0.86, false}, {1.12, false}, {1.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        Rec r;
        runOrbit(range, r, {.width = 0.5, .param2 = 1.0}, {{c.x, 0.0}});
        EXPECT_EQ(workInt(r, 336), c.inBand ? 1 : 0);
        EXPECT_TRUE(harness::sameBits(0.75f, workFloat(r, 176)));
        EXPECT_TRUE(harness::sameBits(1.25f, workFloat(r, 188)));
    }
}

TEST(RangeLite, ColourModes)
{
    const struct {
        double code, value;
        int field;  // the value is also written back there
    } cases[] = {
        {0, 0.5, 204},                                      // z = (1, 0) first: (1 - 0.75) / 0.5
        {1, double((1.21f - 0.75f) / (1.25f - 0.75f)), 200}, // z = (-1.1, 0) last
        {2, 0.25f, 228},                                    // atan2(1, 0) / 2 pi
        {3, 0.75f, 224},                                    // atan2(-1.1, 0) + 2 pi, over 2 pi
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Rec r;
        runOrbit(range, r, {.code = c.code, .width = 0.5, .param2 = 1.0}, {{3, 0}, {1, 0}, {-1.1, 0}, {0, 5}});
        expectColours(r, c.value, c.value, 1e-7);
        EXPECT_EQ(double(workFloat(r, c.field)), r->color1);
    }
    Rec r;
    runOrbit(range, r, {.width = 0.5, .param2 = 1.0}, {{3, 0}});
    expectColours(r, 0.0, 0.0);
}

// ---- pythagorean-triple ---------------------------------------------------------------------

TEST(PythagoreanTriple, TripleThreeFourFiveIsDistanceZero)
{
    Rec r;
    runOrbit(triple, r, {.code = 0, .width = 2.0}, {{3, 4}});
    EXPECT_EQ(workFloat(r, 192), 0.0f);
    EXPECT_EQ(workFloat(r, 196), 0.0f);
    EXPECT_EQ(workFloat(r, 200), 0.0f);
    EXPECT_EQ(workFloat(r, 224), 0.0f);
    EXPECT_EQ(r->color1, 0.0);
}

// round adds 0.5 and truncates toward zero, so -1.2 goes to 0, not to -1.
TEST(PythagoreanTriple, RoundingTypesOfMinusOnePointTwo)
{
    const struct {
        double code;
        float dx;
    } cases[] = {{0, 1.2f}, {1, 0.2f}, {2, 0.2f}, {3, 0.8f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Rec r;
        runOrbit(triple, r, {.code = c.code, .width = 2.0}, {{-1.2, 0}});
        EXPECT_TRUE(harness::sameBits(c.dx, workFloat(r, 192)));
    }
}

TEST(PythagoreanTriple, ModeCodeGroups)
{
    Rec r;
    setParams(r, {.code = 321, .width = 2.0});
    harness::start(triple, r);
    EXPECT_EQ(workInt(r, 348), 1);  // rounding: units
    EXPECT_EQ(workInt(r, 352), 2);  // distance: tens
    EXPECT_EQ(workInt(r, 356), 3);  // colour: hundreds
}

// Euclidean, round: (3, 4) gives d = 0 at iteration 1, (0.5, 0) gives d = sqrt(0.5^2 + 0.25^2)
// at iteration 2; the product 0 is raised to FLT_MIN for the geometric mean.
TEST(PythagoreanTriple, ColourModes)
{
    const double dmax = std::sqrt(0.3125), mean = dmax / 2, gmean = std::sqrt(double(FLT_MIN));
    const auto turn = [](double a, double b) { return std::fmod(std::atan2(a, b) / pi + 2, 2) * 0.5; };
    const double values[] = {0, 0.01, turn(3, 4), dmax, 0.02, 0.25, 0, mean, gmean, turn(mean, gmean)};
    for (int mode = 0; mode < 10; ++mode) {
        SCOPED_TRACE(mode);
        Rec r;
        runOrbit(triple, r, {.code = 100.0 * mode, .width = 2.0}, {{3, 4}, {0.5, 0}});
        expectColours(r, values[mode], values[mode]);
    }
}

// ---- spiral ---------------------------------------------------------------------------------

// Spiral Factor 0: the spiral point of z = (x, 0) is (x^2, 0), so (1, 0) lies on it.
TEST(Spiral, ColourModes)
{
    std::vector<Point> orbit(200, Point{2, 0});  // squared distance 4
    orbit[49] = {1, 0};
    const struct {
        double code, value;
    } cases[] = {
        {0, 0.0},
        {1, 0.25},  // iteration 50 of maxiter 200
        {2, 0.25},  // atan2(1, 0): a quarter turn
        {3, 1.0},
        {4, 4.0},   // host point (-1, 0): spiral point (1, 0)
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        Rec r;
        runOrbit(spiral, r, {.code = c.code, .width = 0.0, .param2 = 1.0, .maxiter = 200}, orbit, {-1, 0});
        EXPECT_EQ(workInt(r, 340), 50);
        expectColours(r, c.value, c.value);
    }
}

// Points beyond the band are never measured; mode 0 then gives the start value 1e20.
TEST(Spiral, NeverMeasured)
{
    Rec r;
    runOrbit(spiral, r, {.width = 8.0, .param2 = 1.0}, {{1e11, 0}, {0, -2e10}}, {1e11, 0});
    EXPECT_EQ(r->color1, 1.0e20);
    runOrbit(spiral, r, {.code = 4, .width = 8.0, .param2 = 1.0}, {{1e11, 0}}, {1e11, 0});
    EXPECT_EQ(r->color1, double(float(1e22)));  // outside the band: the squared modulus itself
}

// ---- double-truchet -------------------------------------------------------------------------

TEST(DoubleTruchet, StraightBands)
{
    Rec r;
    runOrbit(truchet, r, {.code = 0, .width = 0.15, .param2 = 2.0}, {{0.2929, 5.0}});
    EXPECT_TRUE(harness::sameBits(0.7929f, workFloat(r, 192)));
    EXPECT_TRUE(harness::sameBits(0.5f, workFloat(r, 196)));
    EXPECT_NEAR(r->color1, 0.572, 5e-4);
    EXPECT_EQ(r->color1, r->color2);
    EXPECT_EQ(workInt(r, 360), 5);
}

TEST(DoubleTruchet, TileOutsideZeroToThreeIsZero)
{
    for (double code : {4.0, 7.0, -1.0}) {
        Rec r;
        setParams(r, {.code = code, .width = 0.15, .param2 = 2.0});
        harness::start(truchet, r);
        EXPECT_EQ(workInt(r, 340), 0) << code;
    }
}

// A last point far outside the plane of whole numbers saturates its integer part instead of
// overflowing; an infinite one gives no arc.
TEST(DoubleTruchet, HugeAndInfinitePoints)
{
    Rec r;
    runOrbit(truchet, r, {.code = 2, .width = 0.15, .param2 = 2.0}, {{1e30, -1e30}});
    EXPECT_EQ(workInt(r, 356), INT32_MAX);
    EXPECT_EQ(workInt(r, 360), INT32_MIN);
    runOrbit(truchet, r, {.code = 1, .width = 0.15, .param2 = 2.0}, {{INFINITY, 0}});
    EXPECT_EQ(r->color1, 0.0);
}

// ---- statistics -----------------------------------------------------------------------------

TEST(Statistics, OfTheRealParts)
{
    const double q = 30.0 - 100.0 / 4;  // sum of squares - sum^2 / n of 1, 2, 3, 4
    const double values[] = {1, 4, 3, 2.5, std::sqrt(q), 4 * std::sqrt(q) / 10, std::sqrt(q) / 3};
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        Rec r;
        runOrbit(statistics, r, {.code = 10.0 * s}, {{1, 9}, {2, 9}, {3, 9}, {4, 9}});
        expectColours(r, values[s], values[s]);
    }
}

// imag/real keeps the previous value where the real part is 0: on the imaginary axis v stays 0,
// and without spread the deviation, variation and dimension are 0.
TEST(Statistics, ImagOverRealOnTheImaginaryAxis)
{
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        Rec r;
        runOrbit(statistics, r, {.code = 10.0 * s + 3}, {{0, 1}, {0, -2}, {0, 3}});
        EXPECT_EQ(workFloat(r, 232), 0.0f);
        EXPECT_EQ(r->color1, 0.0);
    }
}

// ---- bubbles --------------------------------------------------------------------------------

TEST(Bubbles, QuotientOfTheSmallestIteration)
{
    Rec r;
    runOrbit(bubbles, r, {.width = 1.0}, {{0.9, 0}, {0.8, 0}, {0.7, 0}});  // shrinking: smallest last
    EXPECT_EQ(workInt(r, 336), 1);
    const float a = 0.49f;
    expectColours(r, 1 + a * a, 1 + 0.25 * 0.25);  // angle atan2(0.7, 0) = pi/2: a quarter turn

    runOrbit(bubbles, r, {.width = 1.0}, {{0.7, 0}, {0.8, 0}});
    EXPECT_EQ(workInt(r, 336), 0);
    expectColours(r, a * a, 0.0625);

    runOrbit(bubbles, r, {.width = 1.0}, {{1.5, 0}, {1.0, 0}});  // never below r
    expectColours(r, 0.0, 0.0);
}

}  // namespace
