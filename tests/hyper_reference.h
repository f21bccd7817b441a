// For the tests of the four-component formula libraries: the record handling of one formula
// step, and an independent double-precision model of the three algebras (the fractal test keeps
// its own closed-form model).
// The model takes products from multiplication tables of the units, exp, sin and cos as power
// series, the default reciprocal by solving the product for 1, and logarithms in polar form
// (quaternions) or through the two complex planes of the default algebra. It models the
// mathematics only, none of the substitutes of singular or overflowing cases.
#ifndef TESTS_HYPER_REFERENCE_H
#define TESTS_HYPER_REFERENCE_H

#include "tests/harness.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace ref {

using C = std::complex<double>;

constexpr int DEFAULT_ALGEBRA = 0, QUATERNION = 2, ALTERNATE = 4;
constexpr int algebras[] = {DEFAULT_ALGEBRA, QUATERNION, ALTERNATE};

struct V {
    double x, y, z, w;
    double operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
};

inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline V operator*(double r, V a) { return {r * a.x, r * a.y, r * a.z, r * a.w}; }
inline V real(double r) { return {r, 0, 0, 0}; }
inline V single(V q) { return {double(float(q.x)), double(float(q.y)), double(float(q.z)), double(float(q.w))}; }

// units[i][j] = sign * e_unit of e_i e_j, for the units 1, i, j, k.
struct Table {
    int sign[4][4], unit[4][4];
};
// i j = k, j k = i, k i = j, each anticommuting; squares -1.
constexpr Table hamiltonTable{{{1, 1, 1, 1}, {1, -1, 1, -1}, {1, -1, -1, 1}, {1, 1, -1, -1}},
                              {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}}};
// i i = j j = -1, k k = 1, i j = j i = k, i k = k i = -j, j k = k j = -i.
constexpr Table defaultTable{{{1, 1, 1, 1}, {1, -1, 1, -1}, {1, 1, -1, -1}, {1, -1, -1, 1}},
                             {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}}};
// i i = -1, j j = k k = 1, j k = k j = i, i k = k i = -j, i j = j i = -k.
constexpr Table alternateTable{{{1, 1, 1, 1}, {1, -1, -1, -1}, {1, -1, 1, 1}, {1, -1, 1, 1}},
                               {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}}};

inline V product(const Table &t, V a, V b)
{
    double r[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[t.unit[i][j]] += t.sign[i][j] * a[i] * b[j];
    return {r[0], r[1], r[2], r[3]};
}

// The default algebra is the product of two complex planes through these pairs.
inline std::pair<C, C> pairs(V q) { return {C(q.x - q.w, q.y + q.z), C(q.x + q.w, q.y - q.z)}; }
inline V fromPairs(C p1, C p2)
{
    return {(p1.real() + p2.real()) / 2, (p1.imag() + p2.imag()) / 2, (p1.imag() - p2.imag()) / 2, (p2.real() - p1.real()) / 2};
}

// The solution x of a x = b for the 4x4 matrix of left multiplication by a.
inline V solveLeft(const Table &t, V a, V b)
{
    double m[4][5] = {};
    for (int j = 0; j < 4; ++j) {
        V e{j == 0 ? 1.0 : 0.0, j == 1 ? 1.0 : 0.0, j == 2 ? 1.0 : 0.0, j == 3 ? 1.0 : 0.0};
        V col = product(t, a, e);
        for (int i = 0; i < 4; ++i)
            m[i][j] = col[i];
    }
    for (int i = 0; i < 4; ++i)
        m[i][4] = b[i];
    for (int p = 0; p < 4; ++p) {
        int best = p;
        for (int i = p + 1; i < 4; ++i)
            if (std::fabs(m[i][p]) > std::fabs(m[best][p]))
                best = i;
        for (int j = 0; j < 5; ++j)
            std::swap(m[p][j], m[best][j]);
        for (int i = 0; i < 4; ++i)
            if (i != p) {
                double f = m[i][p] / m[p][p];
                for (int j = p; j < 5; ++j)
                    m[i][j] -= f * m[p][j];
            }
    }
    return {m[0][4] / m[0][0], m[1][4] / m[1][1], m[2][4] / m[2][2], m[3][4] / m[3][3]};
}

struct Algebra {
    int selector;

    const Table &table() const { return selector == QUATERNION ? hamiltonTable : selector == ALTERNATE ? alternateTable : defaultTable; }
    // The transcendental functions: quaternion series, or the associative default algebra's.
    const Table &seriesTable() const { return selector == QUATERNION ? hamiltonTable : defaultTable; }

    V mul(V a, V b) const { return product(table(), a, b); }
    V sqr(V q) const { return mul(q, q); }
    V cube(V q) const { return mul(q, mul(q, q)); }
    // The quaternion and the alternate algebra share the quaternion reciprocal.
    V recip(V q) const
    {
        if (selector == QUATERNION || selector == ALTERNATE) {
            double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
            return {q.x / n, -q.y / n, -q.z / n, -q.w / n};
        }
        return solveLeft(defaultTable, q, real(1));
    }
    V div(V a, V b) const { return mul(a, recip(b)); }

    V exp(V q) const
    {
        V term = real(1), sum{0, 0, 0, 0};
        for (int n = 1; n < 60; ++n) {
            sum = sum + term;
            term = (1.0 / n) * product(seriesTable(), term, q);
        }
        return sum;
    }
    V sin(V q) const { return sinCos(q, 1); }
    V cos(V q) const { return sinCos(q, 0); }
    // Outside the quaternion algebra the tangent is the default algebra's sin / cos.
    V tan(V q) const
    {
        V s = sin(q), c = cos(q);
        return selector == QUATERNION ? mul(s, recip(c)) : solveLeft(defaultTable, c, s);
    }
    V log(V q) const
    {
        if (selector == QUATERNION) {
            double v = std::sqrt(q.y * q.y + q.z * q.z + q.w * q.w);
            double k = std::atan2(v, q.x) / v;
            return {0.5 * std::log(q.x * q.x + v * v), k * q.y, k * q.z, k * q.w};
        }
        auto [p1, p2] = pairs(q);
        return fromPairs(std::log(p1), std::log(p2));
    }
    // The exponent multiplies from the left.
    V pow(V a, V b) const { return exp(product(seriesTable(), b, log(a))); }

    // The odd (first = 1) or even (first = 0) terms of the exponential series, alternating.
    V sinCos(V q, int first) const
    {
        V q2 = product(seriesTable(), q, q);
        V term = first ? q : real(1), sum{0, 0, 0, 0};
        for (int n = first; n < 60; n += 2) {
            sum = sum + term;
            term = (-1.0 / ((n + 1) * (n + 2))) * product(seriesTable(), term, q2);
        }
        return sum;
    }

    // One step z - F / (F' - F'' F / (2 F')), with the derivative offset in F'.y.
    V halley(V z, V f, V f1, V f2, double offset) const
    {
        f1.y += offset;
        return z - div(f, f1 - div(mul(f2, f), 2.0 * f1));
    }
};

inline V conj(V q) { return {q.x, -q.y, -q.z, q.w}; }

// ---- one step through the record ----

// z, zn and c of one step.
struct Operands {
    V z, zn, c;
};

inline V recordZ(harness::Rec &r) { return {r->z4[0], r->z4[1], r->z4[2], r->z4[3]}; }
inline V recordZn(harness::Rec &r) { return {r->zn1, r->zn2, r->zn3, r->zn4}; }

inline void setZn(harness::Rec &r, V zn)
{
    r->zn1 = zn.x;
    r->zn2 = zn.y;
    r->zn3 = zn.z;
    r->zn4 = zn.w;
}

// A record after select and start with z, c, the selector and the derivative offset set; zn is
// overwritten after start when given, so that it differs from z.
inline void prepare(harness::Rec &r, int entry, int algebra, V z, V c, const V *zn = nullptr, double offset = 0.0)
{
    r->zx = z.x;
    r->zy = z.y;
    r->z4[2] = z.z;
    r->z4[3] = z.w;
    r->cx = c.x;
    r->cy = c.y;
    r->c3 = c.z;
    r->c4 = c.w;
    r->algebraSelector = algebra;
    r->derivativeOffset = offset;
    harness::select(entry, r);
    harness::start(entry, r);
    if (zn)
        setZn(r, *zn);
}

inline V step(int entry, int algebra, V z, V c, const V *zn = nullptr, double offset = 0.0)
{
    harness::Rec r;
    prepare(r, entry, algebra, z, c, zn, offset);
    harness::iterate(entry, r);
    return recordZ(r);
}

inline void expectNear(V want, V got, double tolerance)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(want[i], got[i], tolerance * (1 + std::fabs(want[i]))) << "component " << i;
}

inline void expectSame(V want, V got)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(harness::sameBits(want[i], got[i])) << "component " << i;
}

// An entry that ignores the algebra: one iterate under each selector leaves the record it leaves
// under the default algebra, the selector put back.
inline void expectSelectorIgnored(int entry, V z, V c, V zn, std::initializer_list<int> selectors)
{
    harness::Rec first;
    prepare(first, entry, DEFAULT_ALGEBRA, z, c, &zn);
    harness::iterate(entry, first);
    for (int selector : selectors) {
        harness::Rec r;
        prepare(r, entry, selector, z, c, &zn);
        harness::iterate(entry, r);
        r->algebraSelector = DEFAULT_ALGEBRA;
        EXPECT_EQ(0, std::memcmp(first.bytes, r.bytes, PLUGIN_RECORD_SIZE)) << "entry " << entry << " selector " << selector;
    }
}

// zx is z.x and zy the length of the other three components.
inline void expectProjection(harness::Rec &r)
{
    V z = recordZ(r);
    EXPECT_TRUE(harness::sameBits(z.x, r->zx));
    EXPECT_DOUBLE_EQ(std::sqrt(z.y * z.y + z.z * z.z + z.w * z.w), r->zy);
}

}  // namespace ref

#endif
