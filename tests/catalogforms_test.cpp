// catalogforms: the 11 catalogue formulas through the host's calling order against an
// independent double-precision reference, the second orbit value zn and the edge cases.
#include "tests/harness.h"
#include "tests/hyper_reference.h"

#include <cmath>
#include <string>

namespace {

using harness::Rec;
using namespace ref;

struct Args {
    Algebra a;
    V z, zn, c;
};

V fourth(const Algebra &a, V z) { return a.mul(a.mul(a.mul(z, z), z), z); }

using Rule = V (*)(const Args &);
const Rule rules[11] = {
    [](const Args &s) { return fourth(s.a, s.z) + s.a.mul(5.0 * s.zn, s.c); },
    [](const Args &s) { return s.a.sqr(s.a.div(s.c, s.a.sin(s.z))); },
    [](const Args &s) { return s.a.sqr(s.a.div(s.c, s.a.cos(s.z))); },
    [](const Args &s) {
        V t = s.a.sqr(s.z);
        return s.a.div(s.a.cube(t) + s.c, t + real(1));
    },
    [](const Args &s) { return s.a.sqr(s.z) + s.a.mul(s.c, s.zn); },
    [](const Args &s) { return s.a.div(s.a.sqr(s.z), s.z + real(1)) + s.c; },
    [](const Args &s) { return s.a.log(s.a.sin(s.a.sqr(s.z))) + s.c; },
    [](const Args &s) { return s.a.mul(s.a.mul(s.c, s.z), real(2) - s.a.sqr(s.z)); },
    [](const Args &s) { return fourth(s.a, s.z) - s.zn + s.c; },
    [](const Args &s) { return s.a.cube(s.a.sin(s.z)) + s.c; },
    [](const Args &s) { return s.a.sqr(0.5 * s.a.sin(s.a.sqr(s.z))) + s.c; },
};

// What a step leaves in zn: the old z (entries 0 and 8), z^2 + c for the next step (entry 4),
// or zn untouched.
V znAfter(int entry, const Args &s)
{
    if (entry == 0 || entry == 8)
        return s.z;
    if (entry == 4)
        return s.a.sqr(s.z) + s.c;
    return s.zn;
}

const Operands operandSets[] = {
    {{0.35, -0.25, 0.2, 0.3}, {-0.3, 0.4, -0.15, 0.1}, {-0.45, 0.3, 0.12, -0.2}},
    {{-0.6, 0.45, -0.3, 0.2}, {0.25, -0.1, 0.3, 0.45}, {0.3, -0.35, -0.25, 0.15}},
};

TEST(CatalogEntries, OneStepOfEveryEntryInEveryAlgebra)
{
    for (const Operands &o : operandSets)
        for (int algebra : algebras)
            for (int e = 0; e < 11; ++e) {
                SCOPED_TRACE(testing::Message() << "entry " << e << " algebra " << algebra << " z.x " << o.z.x);
                Rec r;
                prepare(r, e, algebra, o.z, o.c, &o.zn);
                harness::iterate(e, r);
                Args s{{algebra}, o.z, o.zn, o.c};
                expectNear(rules[e](s), recordZ(r), 2e-5);
                expectNear(znAfter(e, s), recordZn(r), 1e-6);
                expectProjection(r);
            }
}

TEST(CatalogEntries, ZnPrecision)
{
    // Entries 0 and 8 keep the old doubles; entry 4 keeps z^2 + c rounded to single precision.
    const V z{0.1, 0.2, 0.3, 0.7}, c{0.05, -0.1, 0.15, 0.2}, zn{0.11, 0.22, 0.33, 0.44};
    for (int e = 0; e < 11; ++e) {
        SCOPED_TRACE(testing::Message() << "entry " << e);
        Rec r;
        prepare(r, e, DEFAULT_ALGEBRA, z, c, &zn);
        harness::iterate(e, r);
        if (e == 4) {
            V kept = recordZn(r);
            expectNear(Algebra{DEFAULT_ALGEBRA}.sqr(z) + c, kept, 1e-7);
            expectSame(single(kept), kept);
        } else {
            expectSame(znAfter(e, {{DEFAULT_ALGEBRA}, z, zn, c}), recordZn(r));
        }
    }
}

TEST(CatalogEntries, StartSetsZnToZOrToOne)
{
    const V z{0.1, -0.2, 0.3, 0.7};
    for (int e = 0; e < 11; ++e) {
        Rec r;
        r.fill(0x5A);
        prepare(r, e, DEFAULT_ALGEBRA, z, {0, 0, 0, 0});
        expectSame(z, recordZ(r));
        expectSame(e == 4 ? V{1, 0, 0, 0} : z, recordZn(r));
    }
}

TEST(CatalogEntries, LaggedSquareRunsOneStepBehind)
{
    // From z = 0 the first step gives mul(c, 1) = c and keeps c; the second step uses it.
    const V c{0.1, 0.2, -0.3, 0.05};
    for (int algebra : algebras) {
        SCOPED_TRACE(testing::Message() << "algebra " << algebra);
        const Algebra a{algebra};
        Rec r;
        prepare(r, 4, algebra, {0, 0, 0, 0}, c);
        harness::iterate(4, r);
        expectSame(single(c), recordZ(r));
        expectSame(single(c), recordZn(r));
        harness::iterate(4, r);
        V z1 = single(c);
        expectNear(a.sqr(z1) + a.mul(z1, z1), recordZ(r), 1e-6);
        expectNear(a.sqr(z1) + c, recordZn(r), 1e-6);
        harness::iterate(4, r);
        V z2 = a.sqr(z1) + a.mul(z1, z1);
        expectNear(a.sqr(z2) + a.mul(c, a.sqr(z1) + c), recordZ(r), 1e-6);
    }
}

TEST(CatalogEntries, EdgeCases)
{
    const V zero{0, 0, 0, 0};
    for (int algebra : algebras) {
        SCOPED_TRACE(testing::Message() << "algebra " << algebra);
        // Entry 8's first step subtracts the starting z itself, at the record's precision; z^4
        // is three single-precision products.
        expectSame({0.0625 - 0.5 + 0.1, 0, 0, 0}, step(8, algebra, {0.5, 0, 0, 0}, {0.1, 0, 0, 0}));
        const float tenth = 0.1f, square = tenth * tenth, cube = square * tenth, fourthPower = cube * tenth;
        expectSame({double(fourthPower) - 0.1, 0, 0, 0}, step(8, algebra, {0.1, 0, 0, 0}, zero));
        // Entry 0 with c = 0 is z^4.
        expectSame({2.44140625, 0, 0, 0}, step(0, algebra, {1.25, 0, 0, 0}, zero));
        const V z{0.5, -0.75, 0.25, 0.5};
        expectNear(fourth(Algebra{algebra}, z), step(0, algebra, z, zero), 1e-6);
        // Entry 10 with z = 0 gives c, added at the record's double precision.
        expectSame({0.1, -0.2, 0.3, 0.4}, step(10, algebra, zero, {0.1, -0.2, 0.3, 0.4}));
        // Entry 1 at z = 0 divides by sin 0 = 0: the zero reciprocal makes z' = 0.
        V got = step(1, algebra, zero, {0.5, 0.25, 0, 0});
        expectNear(zero, got, 0);
    }
}

TEST(CatalogEntries, FourthPowerIsThreeGuardedProducts)
{
    // z z = 4e8 exceeds the 1e8 bound, so both later products return it unchanged; two
    // squares would give 1.6e17.
    const V z{2e4, 0, 0, 0}, zero{0, 0, 0, 0};
    for (int algebra : algebras) {
        EXPECT_EQ(4e8, step(0, algebra, z, zero).x);
        EXPECT_EQ(4e8 - 2e4, step(8, algebra, z, zero).x);
    }
}

TEST(CatalogEntries, NamesAndDescriptions)
{
    struct Entry {
        const char *name;
        int number;
    };
    const Entry entries[11] = {
        {"init z2=z: z1=z, z=z*z*z*z+5*z2*c, z2=z1", 82},
        {"z=c/sin(z), z=z*z", 116},
        {"z=c/cos(z), z=z*z", 117},
        {"z = z*z, z = (c+z*z*z)/(1+z)", 110},
        {"init z2=1: z1=z*z+c, z = z*z+c*z2, z2=z1", 14},
        {"z = (z*z)/(1+z)+c", 4},
        {"z = log(sin(z*z))+c", 48},
        {"z = c*z*(2-z*z)", 94},
        {"init z2=z: z1=z, z=z*z*z*z-z2+c, z2=z1", 93},
        {"z = sin(z), z=z*z*z+c", 107},
        {"z=((sin(z*z)/2)^2)+c", 47},
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(11, lib.total());
    for (int e = 0; e < 11; ++e) {
        EXPECT_STREQ(entries[e].name, lib.entry(e).name) << e;
        std::string text = lib.entry(e).description;
        EXPECT_NE(std::string::npos, text.find("atalogue formula " + std::to_string(entries[e].number) + ",")) << e;
        EXPECT_NE(std::string::npos, text.find("\r\nWith hypercomplex extensions.")) << e;
    }
    EXPECT_EQ(0u, std::string(lib.entry(9).description).find("Variation on catalogue formula 107"));
}

}  // namespace
