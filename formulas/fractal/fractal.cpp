// fractal: 33 formulas on four-component numbers in the algebra the host selects.
// z, zn and c are the step's operands at single precision; recordZ, recordZn and recordC are
// the record's doubles, used for what is added after the last library operation.
#include "contract/plugin_library.h"
#include "hypercomplex/formula_steps.h"
#include "hypercomplex/halley_step.h"
#include "hypercomplex/hyper_arith.h"
#include "hypercomplex/hyper_entry.h"

namespace {

// The entries are alike only in shape (load the step, one formula, store): each formula is its own.
// ---- polynomial and rational maps ----

void PLUGIN_CALL zTimesZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    // s is a copy rounded to single precision, so s.z still means the old z while the new values
    // are being stored.
    HyperStep s = loadStep(r);
    // The second value becomes zn, so the next step multiplies by this step's z. With real values
    // z = 2, zn = 3 and c = 1, the new z is 7 and zn becomes 2. Passing s.z keeps the rounded old
    // z; entries that pass recordZ(r) keep its doubles instead.
    storeZAndZn(r, hyperMul(s.algebra, s.z, s.zn) + recordC(r), s.z);
}

// Computes c (zn (1 - z)), the inner product first and c on the left. 1 - z takes x from 1 and
// negates the other three components. For real z = 0.5, zn = 2 and c = 3 the result is 3.
void PLUGIN_CALL selfSquaredDragon(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, s.c, hyperMul(s.algebra, s.zn, 1.0 - s.z)), s.z);
}

// c multiplies the finished difference zn - 1/z from the left. For real z = 2, zn = 3 and c = 4
// this is 4 * (3 - 0.5) = 10, and zn becomes 2.
void PLUGIN_CALL cTimesZnMinusRecip(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, s.c, s.zn - hyperRecip(s.algebra, s.z)), s.z);
}

// z zn first, then c on the right: the order matters in the quaternion algebra.
void PLUGIN_CALL zZnTimesCMinusOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The 1 is taken from the x component only, after both products: real z = 2, zn = 3, c = 1
    // gives 5.
    storeZAndZn(r, hyperMul(s.algebra, hyperMul(s.algebra, s.z, s.zn), s.c) - 1.0, s.z);
}

// c joins the divisor before the last library operation, so the single-precision s.c is used and
// nothing is added afterwards. Real c = 2, z = 1, zn = 2 gives 4 / (2 + 2) = 1.
void PLUGIN_CALL cSquaredOverCPlusZZn(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperDiv(s.algebra, hyperSqr(s.algebra, s.c), hyperMul(s.algebra, s.z, s.zn) + s.c), s.z);
}

// Only one of the three factors is the lagged value: z is squared first and zn multiplies on the
// right. Real z = 2, zn = 3, c = 1 gives 4 * 3 + 1 = 13.
void PLUGIN_CALL zSquaredZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, hyperSqr(s.algebra, s.z), s.zn) + recordC(r), s.z);
}

void PLUGIN_CALL normalizationOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // zn enters the numerator only; the divisor is 2z + c - 2, with the doubling written as a sum.
    // Real z = 2, zn = 3, c = 1 gives (6 + 1 - 1) / (4 + 1 - 2) = 2, which the store below squares
    // to 4.
    HyperValue q = hyperDiv(s.algebra, hyperMul(s.algebra, s.z, s.zn) + s.c - 1.0, s.z + s.z + s.c - 2.0);
    storeZAndZn(r, hyperSqr(s.algebra, q), s.z);
}

// The scalar sums the three non-real components of c; only cx is added afterwards.
void PLUGIN_CALL phoenixVariation(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // k is a plain number that scales all four components of zn, and the first term is z squared,
    // not z times zn. With cy = 0.25, c3 = 0.25 and c4 = 0, k is 0.5; real z = 1, zn = 2 and cx =
    // 1 then give 1 + 1 + 1 = 3.
    double k = r->c4 + r->c3 + r->cy;
    storeZAndZn(r, hyperSqr(s.algebra, s.z) + k * recordZn(r) + r->cx, recordZ(r));
}

// The cube is the last library operation, so zn and c are both taken from the record's doubles.
// Real z = 2, zn = 3, c = 1 gives 8 - 3 + 1 = 6, and zn becomes 2.
void PLUGIN_CALL cubeMinusZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperCube(s.algebra, s.z) - recordZn(r) + recordC(r), recordZ(r));
}

// The quadratic sibling of cubeMinusZnPlusC, with the same lag and the same use of doubles: real z
// = 2, zn = 3, c = 1 gives 4 - 3 + 1 = 2.
void PLUGIN_CALL squareMinusZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperSqr(s.algebra, s.z) - recordZn(r) + recordC(r), recordZ(r));
}

// The exponent is the product of z and zn, and c multiplies the exponential from the right;
// exchanging the two would change the result in the quaternion algebra. Nothing is added at the
// end, so with z = 0 the new z is c itself.
void PLUGIN_CALL cExpZZn(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, hyperExp(s.algebra, hyperMul(s.algebra, s.z, s.zn)), s.c), recordZ(r));
}

void PLUGIN_CALL foggyCoastlineOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    // The helper takes the record as well as the step and returns the whole new z, choice of
    // branch included. Only z is stored, so this entry does not move the old z into zn.
    storeZ(r, foggyCoastlineOneValue(r, loadStep(r)));
}

void PLUGIN_CALL foggyCoastlineTwo(void *record)
{
    ContextRecord *r = fullRecord(record);
    // Same shape as foggyCoastlineOne; the two differ in the helper that makes the choice.
    storeZ(r, foggyCoastlineTwoValue(r, loadStep(r)));
}

// Doubles z squared and subtracts the part of c chosen by the first component above 0.5.
void PLUGIN_CALL chaosGame(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    HyperValue square = hyperSqr(s.algebra, s.z);
    // z is squared once and handed over in both places, so neither argument carries the unsquared
    // z.
    storeZ(r, chaosGameValue(r, square, square));
}

// exp(z) stands to the left of zn, and c is added last in double precision. With z = 0, zn = 3 and
// c = 1 the exponential is 1, so the new z is 4 and zn becomes 0.
void PLUGIN_CALL znExpZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, hyperExp(s.algebra, s.z), s.zn) + recordC(r), recordZ(r));
}

void PLUGIN_CALL cSquaredRatio(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // t is used in both numerator and divisor, so the divisor is z zn - 1, not z^2 - 1. Real z =
    // 1, zn = 3 and c = 2 give t = 3 and then 2 * 16 / 2 = 16.
    HyperValue t = hyperMul(s.algebra, s.z, s.zn);
    storeZAndZn(r, hyperDiv(s.algebra, hyperMul(s.algebra, s.c, hyperSqr(s.algebra, t + 1.0)), t - 1.0), recordZ(r));
}

void PLUGIN_CALL compositeFunction(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The inner function takes zn in its first term and z in the quotient; its result is then
    // squared and c added. Real c = 2, zn = 3, z = 2 gives d = 6 - 1 = 5 and a new z of 27.
    HyperValue d = hyperMul(s.algebra, s.c, s.zn) - hyperDiv(s.algebra, s.c, s.z);
    storeZAndZn(r, hyperSqr(s.algebra, d) + recordC(r), recordZ(r));
}

void PLUGIN_CALL normalizationTwo(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The helper returns the complete new value from z and c alone. No term is left to add in
    // double precision, and zn plays no part.
    storeZ(r, normalizationTwoValue(s.algebra, s.z, s.c));
}

void PLUGIN_CALL tetration(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The base comes first: this is c to the power z, the reverse of the z^c in halleyPowerPlusC.
    // Real c = 2 and z = 3 give 8 + 2 = 10, where swapped arguments would give 9 + 2 = 11.
    storeZ(r, hyperPow(s.algebra, s.c, s.z) + recordC(r));
}

void PLUGIN_CALL squarePlusCZnPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // c is used twice: rounded, on the left of zn inside the product, and in doubles for the final
    // sum. Real z = 2, zn = 3, c = 1 gives 4 + 3 + 1 = 8.
    storeZAndZn(r, hyperSqr(s.algebra, s.z) + hyperMul(s.algebra, s.c, s.zn) + recordC(r), recordZ(r));
}

void PLUGIN_CALL spiralNetwork(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The helper's value does not yet include the final c, which is added here from the record's
    // doubles.
    storeZ(r, spiralNetworkValue(s.algebra, s.z, s.c) + recordC(r));
}

// Wherever z has an inverse this equals z zn - 1 + c up to rounding: real z = 2, zn = 3, c = 1
// gives 2 * 2.5 + 1 = 6. The reciprocal is still computed, so the step depends on how hyperRecip
// treats a z without one.
void PLUGIN_CALL zTimesZnMinusRecipPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZAndZn(r, hyperMul(s.algebra, s.z, s.zn - hyperRecip(s.algebra, s.z)) + recordC(r), s.z);
}

// ---- Halley steps: F, F' and F'' of the equation each entry solves ----

// z^3 + conj(z) c = 0, the conjugate keeping x and w.
void PLUGIN_CALL halleyFrothy(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue f = hyperCube(a, s.z) + hyperMul(a, hyperConj(s.z), s.c);
    // F' treats conj(z) as if it were z, so the second term contributes c to F' and nothing to
    // F''. Real z = 1 and c = 2 give F = 3, F' = 5 and F'' = 6.
    halleyStep(r, a, f, 3.0 * hyperSqr(a, s.z) + s.c, 6.0 * s.z);
}

void PLUGIN_CALL halleyCubePlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    // c appears in F alone, as it vanishes on differentiation. It is the rounded s.c because
    // halleyStep still has to calculate with F. Real z = 2, c = 1 gives 9, 12 and 12.
    halleyStep(r, a, hyperCube(a, s.z) + s.c, 3.0 * hyperSqr(a, s.z), 6.0 * s.z);
}

void PLUGIN_CALL halleyLogMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    // The derivatives of log z are 1/z and -1/z^2, with the minus sign applied after the
    // reciprocal. For z = 1 and c = 0.5 the three values are -0.5, 1 and -1.
    halleyStep(r, a, hyperLog(a, s.z) - s.c, hyperRecip(a, s.z), -hyperRecip(a, hyperSqr(a, s.z)));
}

void PLUGIN_CALL halleyExpMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    // The exponential is its own derivative, so one evaluation serves all three arguments and only
    // F subtracts c. z = 0 and c = 3 give -2, 1 and 1.
    HyperValue e = hyperExp(s.algebra, s.z);
    halleyStep(r, s.algebra, e - s.c, e, e);
}

void PLUGIN_CALL halleySinMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    // Kept apart from F because F'' is -sin(z) without c. At z = 0 the three values are -c, 1 and
    // 0.
    HyperValue sine = hyperSin(a, s.z);
    halleyStep(r, a, sine - s.c, hyperCos(a, s.z), -sine);
}

// F'' = 2 sec^2(z) tan(z).
void PLUGIN_CALL halleyTanMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue sec2 = secantSquared(a, s.z);
    HyperValue tan = hyperTan(a, s.z);
    // tan is kept without c for F''. At z = 0 and c = 1 this passes F = -1, F' = 1 and F'' = 0.
    halleyStep(r, a, tan - s.c, sec2, 2.0 * hyperMul(a, sec2, tan));
}

// As halleyTanMinusC, but F'' multiplies sec^2(z) by the function value tan(z) - c.
void PLUGIN_CALL halleyTanMinusCAlternate(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue sec2 = secantSquared(a, s.z);
    HyperValue f = hyperTan(a, s.z) - s.c;
    // f already has c subtracted, and that is the whole difference: at z = 0 and c = 1, F'' is -2
    // here but 0 in halleyTanMinusC.
    halleyStep(r, a, f, sec2, 2.0 * hyperMul(a, sec2, f));
}

void PLUGIN_CALL halleyPowerPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    // F = z^c + c, F' = c z^(c-1) and F'' = z^(c-2) c (c-1), each power evaluated separately.
    // Subtracting 1 or 2 from c changes its x component only. Real z = 2 and c = 3 give 8 + 3 =
    // 11, 3 * 4 = 12 and 2 * 3 * 2 = 12.
    HyperValue f = hyperPow(a, s.z, s.c) + s.c;
    HyperValue f1 = hyperMul(a, s.c, hyperPow(a, s.z, s.c - 1.0));
    HyperValue f2 = hyperMul(a, hyperMul(a, hyperPow(a, s.z, s.c - 2.0), s.c), s.c - 1.0);
    halleyStep(r, a, f, f1, f2);
}

// ---- per-pair maps: the same plane map on both pairs of z and c, in double precision ----

// The per-pair entries never read the selector.
void PLUGIN_CALL ifsVariation(void *record)
{
    ContextRecord *r = fullRecord(record);
    // mapPairs works from the record, so no step is loaded. Of the three per-pair entries this one
    // alone also saves the old z in zn.
    storeZAndZn(r, mapPairs(r, ifsMap), recordZ(r));
}

void PLUGIN_CALL strangeAttractor(void *record)
{
    ContextRecord *r = fullRecord(record);
    // The map's result is stored as it is; unlike in volterraLotka, no c is added here.
    storeZ(r, mapPairs(r, strangeAttractorMap));
}

void PLUGIN_CALL volterraLotka(void *record)
{
    ContextRecord *r = fullRecord(record);
    // c is added to all four components after both pairs have been mapped, so it is not part of
    // what the plane map itself receives here.
    storeZ(r, mapPairs(r, volterraLotkaMap) + recordC(r));
}

}  // namespace

// Joined to the description before it by the compiler's merging of adjacent string literals, so it
// must remain a literal and no comma may stand in front of it.
#define EXT "\r\nWith hypercomplex extensions."
// Takes the place of EXT on the rows whose step goes through halleyStep; a row uses one of the two
// or neither.
#define HALLEY "\r\nWith Halley and hypercomplex extensions."

// One row per entry, as every library lays out its table: alike in shape only.
const InfoEntry Info[] = {
    {hyperSelect, hyperStart, zTimesZnPlusC, "z*zn+c", "Backwards Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, selfSquaredDragon, "czn(1-z) -- Backwards self-squared dragon set", "Classic self-squared dragon in backwards form, after its original author." EXT},
    {hyperSelect, hyperStart, cTimesZnMinusRecip, "c(zn-1/z)", "A classic formula of the fractal-geometry literature." EXT},
    {hyperSelect, hyperStart, zZnTimesCMinusOne, "cz*zn-1", "Alternate Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, cSquaredOverCPlusZZn, "c^2/(c+z*zn)", "Alternate Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, zSquaredZnPlusC, "z^2*zn+c", "Cubic Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, normalizationOne, "((z*zn+c-1)/(2z+c-2))^2", "Variation of normalization equation #1, after its original author." EXT},
    {hyperSelect, hyperStart, phoenixVariation, "z*zn+j+kzn", "Variation of the Phoenix formula, after its original author." EXT},
    {hyperSelect, hyperStart, ifsVariation, "(x^2-y^2-c,2xy) when x>0; else (x^2-y^2-c+jx,2xy+ky)", "Variation of an iterated-function-system map, after its original author." EXT},
    {hyperSelect, hyperStart, halleyFrothy, "solves Halley transform of z^3+conj(z)c", "Modified frothy basin, after its original author." HALLEY},
    {hyperSelect, hyperStart, cubeMinusZnPlusC, "z^3-zn+c", "Biomorphs, etc"},
    {hyperSelect, hyperStart, squareMinusZnPlusC, "z^2-zn+c", "Biomorphs, etc"},
    {hyperSelect, hyperStart, cExpZZn, "cexp(z*zn)", "Exponential Julia curve, after its original author." EXT},
    {hyperSelect, hyperStart, foggyCoastlineOne, "(z-c)/c when x>=0; else (z+c)/cc", "Variation of foggy coastline #1, after its original author." EXT},
    {hyperSelect, hyperStart, foggyCoastlineTwo, "(z-c)/c when kx-jy>=0; else (z+c)/c", "Variation of foggy coastline #2, after its original author." EXT},
    {hyperSelect, hyperStart, chaosGame, "z=z*z, x=2x,y=2y-ci (y>.5); x=2x-cr,y=2y (x>.5); else x=2x,y=2y", "Variation of the chaos-game Julia set, after its original author." EXT},
    {hyperSelect, hyperStart, halleyCubePlusC, "(solves  Halley transform of) z^3+c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, halleyLogMinusC, "(solves  Halley transform of) logz-c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, halleyExpMinusC, "(solves Halley transform of) exp(z)-c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, halleySinMinusC, "(solves Halley transform of) sin(z)-c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, znExpZPlusC, "zn*exp(z)+c", "transcendental Mandelbrot or Julia set"},
    {hyperSelect, hyperStart, cSquaredRatio, "(c(z*zn+1)^2)/(z^2-1)", "alternate Mandelbrot/Julia set"},
    {hyperSelect, hyperStart, halleyTanMinusC, "(solves Halley transform of) tan(z)-c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, strangeAttractor, " strange attractor", "Iterated-function-system strange attractor, after its original author." EXT},
    {hyperSelect, hyperStart, compositeFunction, "cz-c/z && z*zn+c", "Composite function, after its original author."},
    {hyperSelect, hyperStart, normalizationTwo, "((z^3+3(c-1)z+(c-1)(c-2))/(3z^2+3(c-2)z+c^2-3x+3))^2", "Normalization formula #2"},
    {hyperSelect, hyperStart, halleyTanMinusCAlternate, "alternate (Halley map of) tanz-c", "Halley's method, alternate form, after its original author." HALLEY},
    {hyperSelect, hyperStart, halleyPowerPlusC, "(Halley map of) z^c+c", "Halley's method, after its original author." HALLEY},
    {hyperSelect, hyperStart, volterraLotka, "discretizes Volterra-Lotka equations via modified Heun algorithm", "After a book on fractal images."},
    {hyperSelect, hyperStart, tetration, "c^z+c", "Tetration formula"},
    {hyperSelect, hyperStart, squarePlusCZnPlusC, "z*z+czn+c", "After its original author."},
    {hyperSelect, hyperStart, spiralNetwork, "variation of spiral network", "After its original author."},
    {hyperSelect, hyperStart, zTimesZnMinusRecipPlusC, "z(zn-1/z)+c", "A classic formula of the fractal-geometry literature." EXT},
};
PLUGIN_ENTRY_COUNT(Info);
