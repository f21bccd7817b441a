// newtonforms: 21 formulas on complex numbers in double precision, the quadratic Mandelbrot map,
// Newton steps on polynomials (with c added, or with c inside the polynomial), a magnet-type map
// and maps built from the complex sine, cosine, exponential and logarithm.
//
// Only z (0..15), c (16..31) and juliaFlag (444) are used, which sit at the same offsets in the
// full and the compact record. iterate writes z and nothing else; the start functions write z
// or c where their formula needs a prepared orbit, or set a module constant.
#include "contract/plugin_library.h"

#include <cmath>

namespace {

struct Complex {
    double re, im;
};

// Products are expanded by components; a real constant scales both components.
Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
Complex operator*(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Complex operator*(double k, Complex a) { return {k * a.re, k * a.im}; }
Complex operator+(Complex a, double k) { return {a.re + k, a.im}; }
Complex operator-(Complex a, double k) { return {a.re - k, a.im}; }

// The quotient is not scaled and not guarded: a zero denominator gives infinities or NaN, which
// the orbit carries on as they come.
Complex cplxDiv(Complex n, Complex d)
{
    double dd = d.re * d.re + d.im * d.im;
    return {(n.re * d.re + n.im * d.im) / dd, (n.im * d.re - n.re * d.im) / dd};
}

// Finite arguments of magnitude 2^63 and beyond are not reduced: the sine is 0 and the cosine 1
// there. Infinities and NaN still give NaN.
constexpr double unreducedLimit = 0x1p63;
// __builtin_fabs, not std::fabs: on i686 mingw's math.h makes ::fabs a volatile x87 asm (a store,
// fld, fabs, fstp and a reload); the builtin is one andpd.
bool beyondReduction(double x) { return std::isfinite(x) && __builtin_fabs(x) >= unreducedLimit; }
double realSin(double x) { return beyondReduction(x) ? 0.0 : std::sin(x); }
double realCos(double x) { return beyondReduction(x) ? 1.0 : std::cos(x); }

// The hyperbolic parts come from e^y and its reciprocal, so a large |y| overflows to infinity.
struct Hyperbolic {
    double cosh, sinh;
};
Hyperbolic hyperbolicOf(double y)
{
    double e = std::exp(y);
    return {(e + 1.0 / e) / 2.0, (e - 1.0 / e) / 2.0};
}

// The complex sine and cosine share their four real functions: the tangent maps need both.
struct SineCosine {
    Complex sin, cos;
};
SineCosine cplxSinCos(Complex a)
{
    double s = realSin(a.re), c = realCos(a.re);
    Hyperbolic h = hyperbolicOf(a.im);
    return {{s * h.cosh, c * h.sinh}, {c * h.cosh, -s * h.sinh}};
}

Complex cplxExp(Complex a) { double e = std::exp(a.re); return {e * realCos(a.im), e * realSin(a.im)}; }
Complex cplxSin(Complex a) { return cplxSinCos(a).sin; }
Complex cplxCos(Complex a) { return cplxSinCos(a).cos; }
Complex cplxLog(Complex a) { return {std::log(std::sqrt(a.re * a.re + a.im * a.im)), std::atan2(a.im, a.re)}; }

// Module storage, one set per loaded library and valid during one orbit: the per-orbit constants
// that start computes for the iterate calls of the same orbit.
Complex c1;  // entries 12, 13, 14
Complex e0;  // entry 6: exp of the starting z

Complex zOf(const ContextRecord *r) { return {r->zx, r->zy}; }
Complex cOf(const ContextRecord *r) { return {r->cx, r->cy}; }

void storeZ(ContextRecord *r, Complex v)
{
    r->zx = v.re;
    r->zy = v.im;
}

void storeC(ContextRecord *r, Complex v)
{
    r->cx = v.re;
    r->cy = v.im;
}

bool supplyStartingZ(const ContextRecord *r) { return r->work.named.juliaFlag == 0; }

// ---- One step of each formula from the orbit point z and the constant c. Powers by repeated
// multiplication.

Complex mandelbrot(Complex z, Complex c) { return z * z + c; }

Complex newtonCubic(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z;
    return z - cplxDiv(z3 - z, 3.0 * z2 - 1.0) + c;
}

Complex newtonQuartic(Complex z, Complex c)
{
    Complex z3 = z * z * z, z4 = z3 * z;
    return z - cplxDiv(z4 - z, 4.0 * z3 - 1.0) + c;
}

Complex newtonQuintic(Complex z, Complex c)
{
    Complex z2 = z * z, z4 = z2 * z2, z5 = z4 * z;
    return z - cplxDiv(z5 - 1.0, 5.0 * z4 - 1.0) + c;
}

Complex newtonQuarticInC(Complex z, Complex c)
{
    Complex z3 = z * z * z, z4 = z3 * z;
    return z - cplxDiv(z4 * c - z + c, 4.0 * z3 * c);
}

Complex newtonQuarticInCPlusC(Complex z, Complex c)
{
    Complex z3 = z * z * z, z4 = z3 * z;
    return z - cplxDiv(z4 * c - z + c - 1.0, 4.0 * z3 * c) + c;
}

Complex twisterWeed(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z;
    return z - e0 * cplxDiv(z3 - 1.0, 3.0 * z2) + c;
}

Complex newtonCubicExp(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z;
    return z - cplxDiv(z3 - cplxExp(z), 3.0 * z2) + c;
}

Complex newtonCubicQuadratic(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z;
    return z - cplxDiv(z3 - z2 - z, 3.0 * z2 - 2.0 * z - 1.0) + c;
}

Complex newtonQuarticCubic(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z, z4 = z3 * z;
    return z - cplxDiv(z4 - z3 - z2 - z, 4.0 * z3 - 3.0 * z2 - 2.0 * z) + c;
}

Complex tangentMap(Complex z, Complex)
{
    SineCosine t = cplxSinCos(z);
    return cplxDiv(t.sin, t.cos) + z * c1;
}

Complex cotangentMap(Complex z, Complex)
{
    SineCosine t = cplxSinCos(z);
    return cplxDiv(t.cos, t.sin) + z * c1;
}

Complex newtonQuinticInC(Complex z, Complex c)
{
    Complex z2 = z * z, z3 = z2 * z, z4 = z3 * z, z5 = z4 * z;
    return z - cplxDiv(z5 + z4 * c + c, 5.0 * z4 + 4.0 * z3 * c);
}

Complex newtonQuinticDiamond(Complex z, Complex c)
{
    Complex z2 = z * z, z4 = z2 * z2;
    return z - cplxDiv(z4 * z + z4 * c + z + c, 5.0 * z4 + 4.0 * z2 * z * c + 1.0);
}

Complex newtonQuarticMixed(Complex z, Complex c)
{
    Complex z2 = z * z;
    return z - cplxDiv(z2 * z2 * c + z2 * z + z + c, 4.0 * z2 * z * c + 3.0 * z2 + 1.0);
}

// The quotient is squared, although the entry's name shows the quotient alone.
Complex magnet(Complex z, Complex c)
{
    Complex q = cplxDiv(z * z + c - 1.0, 2.0 * z + c - 2.0);
    return q * q;
}

Complex newtonDegree19(Complex z, Complex c)
{
    Complex z2 = z * z, z4 = z2 * z2, z8 = z4 * z4, z16 = z8 * z8;
    return z - cplxDiv(19.0 * z16 * z2 * c + 18.0 * z16 * z - z, 342.0 * z16 * z * c + 306.0 * z16 - 1.0);
}

Complex newtonDegree50(Complex z, Complex c)
{
    Complex z2 = z * z, z4 = z2 * z2, z8 = z4 * z4, z12 = z8 * z4, z24 = z12 * z12, z48 = z24 * z24;
    return z - cplxDiv(z48 * z2 + z48 * z * c - z, 50.0 * z48 * z + 49.0 * z48 * c - 1.0);
}

// z and c reach the step as arguments, in registers: copies in module storage cost four stores
// per call.
template <Complex (*step)(Complex, Complex)> void PLUGIN_CALL iterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, step(zOf(r), cOf(r)));
}

// ---- select and start.

void PLUGIN_CALL selectNothing(void *) {}
void PLUGIN_CALL startNothing(void *) {}

void PLUGIN_CALL startAtOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (supplyStartingZ(r))
        storeZ(r, {1.0, 0.0});
}

void PLUGIN_CALL startAtZero(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (supplyStartingZ(r))
        storeZ(r, {0.0, 0.0});
}

void PLUGIN_CALL startExpConstant(void *record)
{
    e0 = cplxExp(zOf(fullRecord(record)));
}

// c is replaced in the record, so every later step and any other reader sees the new c.
void PLUGIN_CALL startCosineC(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeC(r, cplxCos(zOf(r)));
    startAtOne(record);
}

void PLUGIN_CALL startSineC(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeC(r, cplxSin(zOf(r)));
    startAtOne(record);
}

void PLUGIN_CALL startLog(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, cplxLog(zOf(r)));
}

void PLUGIN_CALL startCosine(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, cplxCos(zOf(r)));
}

void PLUGIN_CALL startSineOfC(void *record)
{
    c1 = cplxSin(cOf(fullRecord(record)));
}

void PLUGIN_CALL startCosineOfC(void *record)
{
    c1 = cplxCos(cOf(fullRecord(record)));
}

void PLUGIN_CALL startExpOfZ(void *record)
{
    c1 = cplxExp(zOf(fullRecord(record)));
}

// z := -(3z)/5
void PLUGIN_CALL startThreeFifths(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, {-(3.0 * r->zx) / 5.0, -(3.0 * r->zy) / 5.0});
}

// z := -(24z)/25
void PLUGIN_CALL startTwentyFourFifths(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, {-(24.0 * r->zx) / 25.0, -(24.0 * r->zy) / 25.0});
}

// z := -0.5/z; z = 0 gives NaN components.
void PLUGIN_CALL startHalfReciprocal(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, cplxDiv({-0.5, 0.0}, zOf(r)));
}

// z := -4896/(5814z)
void PLUGIN_CALL startDegree19(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, cplxDiv({-4896.0, 0.0}, 5814.0 * zOf(r)));
}

const char blank[] = " ";
const char nmset[] = "N/Mset ";
const char variationCredit[] = "formula credit: variation of the csin_z()/ccos_z() map";

}  // namespace

// C linkage and export visibility come from the declaration in plugin_library.h.
const InfoEntry Info[] = {
    {selectNothing, startNothing, iterate<mandelbrot>, "z^2+c ", "2nd order Mandelbrot "},
    {selectNothing, startNothing, iterate<newtonCubic>, "z = z-((z*z*z-z)/(3*z*z-1))+c; ", blank},
    {selectNothing, startAtOne, iterate<newtonQuartic>, "v = z-(((z^4)-z)/(4*(z^3)-1))+c; ", blank},
    {selectNothing, startAtOne, iterate<newtonQuintic>, "z = z-(((z^5)-1)/(5*(z^4)-1))+c; ", blank},
    {selectNothing, startNothing, iterate<newtonQuarticInC>, "z = z-((z^4)*c-z+c)/(4*(z^3)*c); ", blank},
    {selectNothing, startNothing, iterate<newtonQuarticInCPlusC>, "z = z-((z^4)*c-z+c-1)/(4*(z^3)*c)+c; ", blank},
    {selectNothing, startExpConstant, iterate<twisterWeed>, "twister_weed ", blank},
    {selectNothing, startCosineC, iterate<newtonCubicExp>, "cosine exponential ", blank},
    {selectNothing, startSineC, iterate<newtonCubicExp>, "sine exponential ", blank},
    {selectNothing, startLog, iterate<newtonCubicExp>, "log_init ", blank},
    {selectNothing, startNothing, iterate<newtonCubicQuadratic>, "z = z-((z*z*z-z*z-z)/(3*z*z-2*z-1))+c;", blank},
    {selectNothing, startCosine, iterate<newtonQuarticCubic>, "init z = ccos_z(); z=z-(((z^4)-(z^3)-z*z-z)/(4*(z^3)-3*z*z-2*z))+c; ", blank},
    {selectNothing, startSineOfC, iterate<tangentMap>, "init c1 = csin_c(); z = csin_z()/ccos_z() + z*c1; ", "formula credit: original author of this tangent map"},
    {selectNothing, startCosineOfC, iterate<cotangentMap>, "init c1 = ccos_c(); z = ccos_z()/csin_z() + z*c1; ", variationCredit},
    {selectNothing, startExpOfZ, iterate<cotangentMap>, "init c1 = cexp_z(); z = ccos_z()/csin_z() + z*c1; ", variationCredit},
    {selectNothing, startThreeFifths, iterate<newtonQuinticInC>, "init z = -(3*v->z)/5; z = z-((z^5)+(z^4)*c+c)/(5*(z^4) + 4*(z^3)*c); ", nmset},
    {selectNothing, startThreeFifths, iterate<newtonQuinticDiamond>, "init v = -(3*v->z)/5; z = z-(z2*z2*z+z2*z2*c+z+c)/(5*z2*z2 + 4*z2*z*c + 1); ", "N/Mset Diamond"},
    {selectNothing, startHalfReciprocal, iterate<newtonQuarticMixed>, "init z = -.5/z; z = z-(z1*z1*c+z1*z+z+c)/(4*z1*z*c+3*z1+1); ", nmset},
    {selectNothing, startAtZero, iterate<magnet>, "init z=0; z = (z*z+c-1)/(2*z+c-2); ", "Magneto "},
    {selectNothing, startDegree19, iterate<newtonDegree19>, "init z = -4896/(5814*z); z = z-(19*z16*z2*c+18*z16*z-z)/(342*z16*z*c+306*z16-1); ", nmset},
    {selectNothing, startTwentyFourFifths, iterate<newtonDegree50>, "init z = -(24*v->z)/25 ; z = z-(z48*z2+z48*z*c-z)/(50*z48*z+49*z48*c-1); ", nmset},
};
PLUGIN_ENTRY_COUNT(Info);
