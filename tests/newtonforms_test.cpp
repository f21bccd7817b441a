// newtonforms: entry texts, the record bytes start and iterate write, the juliaFlag rules, the
// worked examples, and one step of every entry against an independent std::complex evaluation.
#include "tests/harness.h"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

using C = std::complex<double>;
using harness::Rec;
using harness::sameBits;

// Drives the plugin's complex-number maps through the harness and compares the record's z and c
// with values worked out separately. A case puts z, c and juliaFlag into a record, calls start,
// which may rewrite z or c, then iterate, which replaces z by the next point. The inputs must be
// in place before start, because several starts derive z or c from the host's z. The tables go by
// entry number, so adding or reordering entries means changing them together.
void setZ(Rec &r, C z) { r->zx = z.real(), r->zy = z.imag(); }
void setC(Rec &r, C c) { r->cx = c.real(), r->cy = c.imag(); }
C zOf(Rec &r) { return {r->zx, r->zy}; }
C cOf(Rec &r) { return {r->cx, r->cy}; }

::testing::AssertionResult near(C want, C got, double rel = 1e-12)
{
    // The bound is relative to the modulus of want, so a small component may carry a larger error
    // of its own. A want of zero allows no difference, since rel * 0 is 0. NaN in got fails,
    // because a comparison with NaN is false.
    if (std::abs(got - want) <= rel * std::abs(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "want (" << want.real() << ", " << want.imag() << ") got (" << got.real()
                                         << ", " << got.imag() << ")";
}

// z^n by a plain loop: a different order of products from the library's power chains.
C pw(C z, int n)
{
    C p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= z;
    return p;
}

// Takes the host's z and c, before start changes them, and returns z after one step. For entry 15
// and z = (0.7, 0.8) the step itself begins at -0.6 * z = (-0.42, -0.48).
C stepAfterStart(int entry, C z, C c, int juliaFlag)
{
    Rec r;
    setZ(r, z);
    setC(r, c);
    r->work.named.juliaFlag = juliaFlag;
    harness::start(entry, r);
    harness::iterate(entry, r);
    return zOf(r);
}

TEST(Newtonforms, NamesAndDescriptions)
{
    const char *blank = " ";
    const char *variation = "formula credit: variation of the csin_z()/ccos_z() map";
    const struct {
        const char *name, *description;
    } want[] = {
        {"z^2+c ", "2nd order Mandelbrot "},
        {"z = z-((z*z*z-z)/(3*z*z-1))+c; ", blank},
        {"v = z-(((z^4)-z)/(4*(z^3)-1))+c; ", blank},
        {"z = z-(((z^5)-1)/(5*(z^4)-1))+c; ", blank},
        {"z = z-((z^4)*c-z+c)/(4*(z^3)*c); ", blank},
        {"z = z-((z^4)*c-z+c-1)/(4*(z^3)*c)+c; ", blank},
        {"twister_weed ", blank},
        {"cosine exponential ", blank},
        {"sine exponential ", blank},
        {"log_init ", blank},
        {"z = z-((z*z*z-z*z-z)/(3*z*z-2*z-1))+c;", blank},
        {"init z = ccos_z(); z=z-(((z^4)-(z^3)-z*z-z)/(4*(z^3)-3*z*z-2*z))+c; ", blank},
        {"init c1 = csin_c(); z = csin_z()/ccos_z() + z*c1; ", "formula credit: original author of this tangent map"},
        {"init c1 = ccos_c(); z = ccos_z()/csin_z() + z*c1; ", variation},
        {"init c1 = cexp_z(); z = ccos_z()/csin_z() + z*c1; ", variation},
        {"init z = -(3*v->z)/5; z = z-((z^5)+(z^4)*c+c)/(5*(z^4) + 4*(z^3)*c); ", "N/Mset "},
        {"init v = -(3*v->z)/5; z = z-(z2*z2*z+z2*z2*c+z+c)/(5*z2*z2 + 4*z2*z*c + 1); ", "N/Mset Diamond"},
        {"init z = -.5/z; z = z-(z1*z1*c+z1*z+z+c)/(4*z1*z*c+3*z1+1); ", "N/Mset "},
        {"init z=0; z = (z*z+c-1)/(2*z+c-2); ", "Magneto "},
        {"init z = -4896/(5814*z); z = z-(19*z16*z2*c+18*z16*z-z)/(342*z16*z*c+306*z16-1); ", "N/Mset "},
        {"init z = -(24*v->z)/25 ; z = z-(z48*z2+z48*z*c-z)/(50*z48*z+49*z48*c-1); ", "N/Mset "},
    };
    // Fatal on purpose of the loop below: it indexes want by the plugin's own total, and a larger
    // total would read past the array.
    ASSERT_EQ(harness::plugin().total(), int(std::size(want)));
    for (int i = 0; i < harness::plugin().total(); ++i) {
        EXPECT_EQ(std::string(harness::plugin().entry(i).name), want[i].name) << "entry " << i;
        EXPECT_EQ(std::string(harness::plugin().entry(i).description), want[i].description) << "entry " << i;
    }
}

// What start may write, by juliaFlag: z (0..15), c (16..31), both, or nothing.
enum Writes { none, zOnly, cOnly, zAndC };

TEST(Newtonforms, StartAndIterateWriteOnlyTheirFields)
{
    //                       0     1     2      3      4     5     6     7      8      9      10
    const Writes flag0[] = {none, none, zOnly, zOnly, none, none, none, zAndC, zAndC, zOnly, none,
                            zOnly, none, none, none, zOnly, zOnly, zOnly, zOnly, zOnly, zOnly};
    // Compared with flag0, a nonzero flag leaves z alone for entries 2, 3, 7, 8 and 18, while 7
    // and 8 still write c. The second row of either table begins at entry 11.
    const Writes flag1[] = {none, none, none, none, none, none, none, cOnly, cOnly, zOnly, none,
                            zOnly, none, none, none, zOnly, zOnly, zOnly, none, zOnly, zOnly};
    constexpr int size = PLUGIN_RECORD_SIZE + 64;  // with a guard behind the record
    for (int flag : {0, 1}) {
        for (int i = 0; i < harness::plugin().total(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i) + " juliaFlag " + std::to_string(flag));
            const Writes w = (flag ? flag1 : flag0)[i];
            alignas(8) uint8_t before[size], after[size];
            // The bytes vary by position: b = 0 gives 0xA5, b = 1 gives 0xA2. Neighbouring bytes
            // differ, so a stray fill with one repeated byte shows up in the comparisons.
            for (int b = 0; b < size; ++b)
                before[b] = uint8_t(0xA5 ^ (b * 7));
            ContextRecord *r = reinterpret_cast<ContextRecord *>(before);
            r->zx = 0.7, r->zy = 0.8, r->cx = 0.2, r->cy = -0.3;
            r->work.named.juliaFlag = flag;
            std::memcpy(after, before, size);
            const InfoEntry &e = harness::plugin().entry(i);
            e.start(after);
            const bool zWritten = w == zOnly || w == zAndC, cWritten = w == cOnly || w == zAndC;
            // memcmp sees a changed value, not a write as such, so the inputs must be ones that
            // start really alters. Comparing with zWritten tests both directions: an expected
            // write that leaves the bytes alone fails too.
            EXPECT_EQ(std::memcmp(before, after, 16) != 0, zWritten);
            EXPECT_EQ(std::memcmp(before + 16, after + 16, 16) != 0, cWritten);
            EXPECT_EQ(std::memcmp(before + 32, after + 32, size - 32), 0);

            // The started record becomes the new baseline, so what start changed is not counted
            // against iterate.
            std::memcpy(before, after, size);
            e.iterate(after);
            EXPECT_NE(std::memcmp(before, after, 16), 0);
            EXPECT_EQ(std::memcmp(before + 16, after + 16, size - 16), 0) << "iterate writes z only";
        }
    }
}

TEST(Newtonforms, WorkedExamples)
{
    const C z0{0.3, 0.4}, c0{0.1, -0.2};
    const struct {
        int entry;
        // False where the example is the bare step, as start would turn z into -0.6 * z for entry
        // 15. By hand for entry 18: (z*z+c-1)/(2*z+c-2) = (-0.97, 0.04)/(-1.3, 0.6) = (0.6268,
        // 0.2585), and its square is (0.3261, 0.3241).
        bool withStart;
        C want;
    } cases[] = {
        {0, true, {0.03, 0.04}},
        {1, true, {0.274779319042, -0.168726355612}},
        {15, false, {0.437346534653, -0.442534653465}},
        {18, false, {0.326073765616, 0.324116597264}},
    };
    for (const auto &k : cases) {
        Rec r;
        setZ(r, z0);
        setC(r, c0);
        if (k.withStart)
            harness::start(k.entry, r);
        harness::iterate(k.entry, r);
        // Wanted numbers written to twelve decimals can be 5e-13 off by rounding alone, which is
        // the size of this absolute bound.
        EXPECT_NEAR(r->zx, k.want.real(), 5e-13) << "entry " << k.entry;
        EXPECT_NEAR(r->zy, k.want.imag(), 5e-13) << "entry " << k.entry;
    }
}

TEST(Newtonforms, JuliaFlagDecidesTheStartingZ)
{
    const C host{0.3, 0.4};
    const struct {
        // The values -1 and 7 show that a flag need not be 1 to count as set. With flag 0, entries
        // 2, 3, 7 and 8 begin at 1 and entry 18 at 0, while entry 0 keeps the host's z and entry
        // 15 scales it.
        int entry, flag;
        C want;
    } cases[] = {
        {2, 0, {1, 0}},  {2, 1, host},  {2, -1, host},     {3, 0, {1, 0}}, {3, 7, host},
        {7, 0, {1, 0}},  {7, 1, host},  {8, 0, {1, 0}},    {8, 1, host},   {18, 0, {0, 0}},
        {18, 1, host},   {0, 0, host},  {15, 0, -0.6 * host},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE("entry " + std::to_string(k.entry) + " juliaFlag " + std::to_string(k.flag));
        Rec r;
        setZ(r, host);
        setC(r, {0.1, -0.2});
        r->work.named.juliaFlag = k.flag;
        harness::start(k.entry, r);
        EXPECT_TRUE(near(k.want, zOf(r), 1e-15));
    }
}

// Entries 7 and 8 replace the record's c by cos or sin of the host's z, Julia orbit or not.
TEST(Newtonforms, StartReplacesCWithCosineOrSine)
{
    const C host{0.3, 0.4};
    const struct {
        int entry;
        C want;
    } cases[] = {{7, std::cos(host)}, {8, std::sin(host)}};
    for (const auto &k : cases) {
        // With flag 0 start also sets z to 1, so c has to come from the host's z as it was before
        // that; the cosine or sine of 1 would fail here.
        for (int flag : {0, 1}) {
            Rec r;
            setZ(r, host);
            setC(r, {0.1, -0.2});
            r->work.named.juliaFlag = flag;
            harness::start(k.entry, r);
            EXPECT_TRUE(near(k.want, cOf(r))) << "entry " << k.entry << " juliaFlag " << flag;
        }
    }
}

TEST(Newtonforms, MagnetFromZeroIsTheSquaredQuotientOfC)
{
    // Flag 0 makes start discard the host's (0.5, 0.5) and begin at 0, which reduces
    // (z*z+c-1)/(2*z+c-2) to (c-1)/(c-2) before the squaring.
    const C c{0.1, -0.2};
    const C q = (c - 1.0) / (c - 2.0);
    EXPECT_TRUE(near(q * q, stepAfterStart(18, {0.5, 0.5}, c, 0)));
}

TEST(Newtonforms, TangentMapWhenCIsZero)
{
    const C z{0.7, 0.8};
    EXPECT_TRUE(near(std::tan(z), stepAfterStart(12, z, 0.0, 1)));
}

// Zero denominators are not guarded: the NaN reaches the record.
TEST(Newtonforms, ReciprocalStartOfZeroIsNaN)
{
    // Both starts divide by z: -0.5/z for entry 17 and -4896/(5814*z) for entry 19. The test
    // relies on the z of a newly constructed record being zero.
    for (int entry : {17, 19}) {
        Rec r;
        harness::start(entry, r);
        EXPECT_TRUE(std::isnan(r->zx) && std::isnan(r->zy)) << "entry " << entry;
    }
}

// Finite arguments of magnitude 2^63 or more are not reduced: sine 0, cosine 1 exactly.
TEST(Newtonforms, LargeArgumentsOfSineAndCosine)
{
    // Doubles just under 2^63 are 1024 apart, so below is 2^63 - 1024, the largest argument on the
    // ordinary side of the limit.
    const double big = 0x1p63, below = std::nextafter(big, 0.0), y = 0.5;
    const double inf = INFINITY;
    volatile double keepAtRunTime = below;
    const double runtimeBelow = keepAtRunTime;
    const struct {
        int entry;  // 7: c := cos z, 8: c := sin z
        double x;
        // Follows from cos(x+iy) = cos x cosh y - i sin x sinh y and sin(x+iy) = sin x cosh y + i
        // cos x sinh y. With sin x = 0 and cos x = 1, one component vanishes.
        C want;
    } cases[] = {
        {7, big, {std::cosh(y), 0}},
        {7, -big, {std::cosh(y), 0}},
        {7, 0x1p100, {std::cosh(y), 0}},
        {8, big, {0, std::sinh(y)}},
        {8, -0x1p80, {0, std::sinh(y)}},
        // Just below the limit the platform's real sin and cos apply, evaluated at run time: the
        // compiler folds constants exactly, while mingw's x87 reduction is far off near 2^63.
        {7, below, {std::cos(runtimeBelow) * std::cosh(y), -std::sin(runtimeBelow) * std::sinh(y)}},
        {8, -below, {std::sin(-runtimeBelow) * std::cosh(y), std::cos(-runtimeBelow) * std::sinh(y)}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE("entry " + std::to_string(k.entry) + " x " + std::to_string(k.x));
        Rec r;
        setZ(r, {k.x, y});
        harness::start(k.entry, r);
        EXPECT_TRUE(near(k.want, cOf(r)));
        // near judges the modulus, so a tiny leftover in a component that should be zero would
        // pass it. These two checks demand an exact zero there and a nonzero value elsewhere; a
        // negative zero also compares equal.
        EXPECT_EQ(k.want.real() == 0, r->cx == 0.0);
        EXPECT_EQ(k.want.imag() == 0, r->cy == 0.0);
    }
    for (int entry : {7, 8}) {  // not finite: NaN as usual
        Rec r;
        setZ(r, {inf, y});
        harness::start(entry, r);
        EXPECT_TRUE(std::isnan(r->cx)) << "entry " << entry;
    }
    // Through c1: sin(2^63) = 0 and cos(2^63) = 1 give the same orbit as c = 0.
    for (int entry : {12, 13}) {
        const C z{0.7, 0.8};
        const C atBig = stepAfterStart(entry, z, big, 1), atZero = stepAfterStart(entry, z, 0.0, 1);
        EXPECT_TRUE(sameBits(atZero.real(), atBig.real())) << "entry " << entry;
        EXPECT_TRUE(sameBits(atZero.imag(), atBig.imag())) << "entry " << entry;
    }
}

// The hyperbolic parts come from e^y and 1/e^y: past |y| = 709.78 one of them overflows, so the
// components are infinite where cosh and sinh themselves would still be finite.
TEST(Newtonforms, LargeImaginaryPartsOverflowToInfinity)
{
    const struct {
        int entry;  // 7: c := cos z, 8: c := sin z
        // The value 710.3 lies between about 709.78, where e^y overflows, and about 710.47, where
        // cosh y, roughly e^y / 2, would do so.
        double y;
    } cases[] = {{7, 710.3}, {7, -710.3}, {8, 710.3}, {8, -710.3}};
    for (const auto &k : cases) {
        Rec r;
        // For x = 0.5 both sin x and cos x are positive, so cx is +infinity for either sign of y
        // and cy alone changes sign.
        setZ(r, {0.5, k.y});
        harness::start(k.entry, r);
        const double sign = k.entry == 7 ? -1.0 : 1.0;  // cos: -sin x sinh y, sin: cos x sinh y
        EXPECT_EQ(r->cx, INFINITY) << "entry " << k.entry << " y " << k.y;
        EXPECT_EQ(r->cy, std::copysign(INFINITY, sign * k.y)) << "entry " << k.entry << " y " << k.y;
    }
}

// start then one step of every entry, against std::complex. juliaFlag is nonzero, so only the
// starts that always prepare z change it.
TEST(Newtonforms, OneStepOfEveryEntry)
{
    const struct {
        int entry;
        // Receives the host's z and c, not what start leaves, so a lambda repeats the preparation
        // itself as w, for instance -0.96 * z for the -24/25 of entry 20. The second parameter is
        // unnamed for entries 7, 8 and 14, whose added term is built from z.
        C (*want)(C z, C c);
    } cases[] = {
        {0, [](C z, C c) { return z * z + c; }},
        {1, [](C z, C c) { return z - (pw(z, 3) - z) / (3.0 * z * z - 1.0) + c; }},
        {2, [](C z, C c) { return z - (pw(z, 4) - z) / (4.0 * pw(z, 3) - 1.0) + c; }},
        {3, [](C z, C c) { return z - (pw(z, 5) - 1.0) / (5.0 * pw(z, 4) - 1.0) + c; }},
        {4, [](C z, C c) { return z - (pw(z, 4) * c - z + c) / (4.0 * pw(z, 3) * c); }},
        {5, [](C z, C c) { return z - (pw(z, 4) * c - z + c - 1.0) / (4.0 * pw(z, 3) * c) + c; }},
        {6, [](C z, C c) { return z - std::exp(z) * (pw(z, 3) - 1.0) / (3.0 * z * z) + c; }},
        {7, [](C z, C) { return z - (pw(z, 3) - std::exp(z)) / (3.0 * z * z) + std::cos(z); }},
        {8, [](C z, C) { return z - (pw(z, 3) - std::exp(z)) / (3.0 * z * z) + std::sin(z); }},
        {9, [](C z, C c) { C w = std::log(z); return w - (pw(w, 3) - std::exp(w)) / (3.0 * w * w) + c; }},
        {10, [](C z, C c) { return z - (pw(z, 3) - z * z - z) / (3.0 * z * z - 2.0 * z - 1.0) + c; }},
        {11, [](C z, C c) { C w = std::cos(z); return w - (pw(w, 4) - pw(w, 3) - w * w - w) / (4.0 * pw(w, 3) - 3.0 * w * w - 2.0 * w) + c; }},
        {12, [](C z, C c) { return std::tan(z) + z * std::sin(c); }},
        {13, [](C z, C c) { return 1.0 / std::tan(z) + z * std::cos(c); }},
        {14, [](C z, C) { return 1.0 / std::tan(z) + z * std::exp(z); }},
        {15, [](C z, C c) { C w = -0.6 * z; return w - (pw(w, 5) + pw(w, 4) * c + c) / (5.0 * pw(w, 4) + 4.0 * pw(w, 3) * c); }},
        {16, [](C z, C c) { C w = -0.6 * z; return w - (pw(w, 5) + pw(w, 4) * c + w + c) / (5.0 * pw(w, 4) + 4.0 * pw(w, 3) * c + 1.0); }},
        {17, [](C z, C c) { C w = -0.5 / z; return w - (pw(w, 4) * c + pw(w, 3) + w + c) / (4.0 * pw(w, 3) * c + 3.0 * w * w + 1.0); }},
        {18, [](C z, C c) { return pw((z * z + c - 1.0) / (2.0 * z + c - 2.0), 2); }},
        {19, [](C z, C c) { C w = -4896.0 / (5814.0 * z); return w - (19.0 * pw(w, 18) * c + 18.0 * pw(w, 17) - w) / (342.0 * pw(w, 17) * c + 306.0 * pw(w, 16) - 1.0); }},
        {20, [](C z, C c) { C w = -0.96 * z; return w - (pw(w, 50) + pw(w, 49) * c - w) / (50.0 * pw(w, 49) + 49.0 * pw(w, 48) * c - 1.0); }},
    };
    // The modulus of z is about 1.063, so in entry 20 w has modulus 1.02 and its 50th power about
    // 2.8: the high powers neither overflow nor vanish.
    const C z{0.7, 0.8}, c{0.2, -0.3};
    ASSERT_EQ(int(std::size(cases)), harness::plugin().total());
    for (const auto &k : cases)
        EXPECT_TRUE(near(k.want(z, c), stepAfterStart(k.entry, z, c, 1))) << "entry " << k.entry;
}

}  // namespace
