// loxodrome: the 33 four-component formulas of the fractal library, each passing a value of its
// step through the loxodromic transform, and most using the current z where fractal uses zn.
// z and c are the step's operands at single precision; recordZ, recordZn and recordC are the
// record's doubles, used for what is added after the last library operation.
#include "contract/plugin_library.h"
#include "hypercomplex/formula_steps.h"
#include "hypercomplex/halley_step.h"
#include "hypercomplex/hyper_arith.h"
#include "hypercomplex/hyper_entry.h"

#include <algorithm>
#include <cmath>

namespace {

// ---- the loxodromic transform ----

// The degree factor and the half radian factor do not cancel: an angle comes out about
// 1.0000045 times too large, and 180 degrees as 3.14159.
constexpr double DEGREES_PER_RADIAN = 57.296083239749734;
constexpr double HALF_RADIANS_PER_DEGREE = 0.00872663888888889;
constexpr double TWO_PI = 6.283185307179586;
constexpr double RADIUS_FLOOR = TINY;

// The angle of (a, b) in [0, 2 pi), measured in degrees from the nearer half of the a axis.
// A NaN takes the last branch and stays NaN.
double polarAngle(float a, float b)
{
    double d;
    if (a == 0.0f) {
        d = b > 0.0f ? 90.0f : b < 0.0f ? 270.0f : 0.0f;
    } else {
        d = std::atan(double(b) / double(a)) * DEGREES_PER_RADIAN;
        if (a > 0.0f)
            d = b >= 0.0f ? d : 360.0f - std::fabs(d);
        else
            d = b >= 0.0f ? 180.0f - std::fabs(d) : std::fabs(d) + 180.0f;
    }
    return d * (2 * HALF_RADIANS_PER_DEGREE);
}

// (x, y, z) in spherical coordinates about the x axis: the length is squared, the azimuth
// doubled, and the polar angle taken from the point (2x, rho); w is dropped.
HyperValue loxoTransform(HyperValue q)
{
    double x = q.x, y = q.y, z = q.z;
    double radius = x * x + y * y + z * z;  // the new distance from the origin
    double s = y * y + z * z;
    double rho = s > RADIUS_FLOOR ? std::sqrt(s) : 0.0;
    // On the x axis the quotient is x 2^127, an infinity for |x| >= 2: theta 0, or 3.14159 for x < 0.
    float slope = float(2.0 * x / std::max(rho, RADIUS_FLOOR));
    double theta = polarAngle(slope, 1.0f);
    // The doubled azimuth lies below 4 pi; one full-precision 2 pi wraps it.
    double psi = 2.0 * polarAngle(q.y, q.z);
    if (psi > TWO_PI)
        psi -= TWO_PI;
    double side = std::fabs(radius * std::sin(theta));
    return WideValue{radius * std::cos(theta), side * std::cos(psi), side * std::sin(psi), 0.0};
}

// The entries are alike only in shape (load the step, one formula, store): each formula is its own.
// ---- polynomial and rational maps ----

void PLUGIN_CALL squareOfTransformPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, hyperSqr(s.algebra, loxoTransform(s.z)) + recordC(r));
}

void PLUGIN_CALL selfSquaredDragon(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperMul(s.algebra, s.c, hyperMul(s.algebra, s.z, 1.0 - s.z))));
}

void PLUGIN_CALL cTimesZMinusRecip(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperMul(s.algebra, s.c, s.z - hyperRecip(s.algebra, s.z))));
}

// z^2 first, then c on the right: the order matters in the quaternion algebra.
void PLUGIN_CALL zSquaredTimesCMinusOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperMul(s.algebra, hyperSqr(s.algebra, s.z), s.c)) - 1.0);
}

void PLUGIN_CALL cSquaredOverCPlusZSquared(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, loxoTransform(hyperDiv(a, hyperSqr(a, s.c), hyperSqr(a, s.z) + s.c)));
}

void PLUGIN_CALL cubePlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperCube(s.algebra, s.z)) + recordC(r));
}

void PLUGIN_CALL normalizationOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue q = hyperDiv(a, hyperSqr(a, s.z) + s.c - 1.0, s.z + s.z + s.c - 2.0);
    storeZ(r, loxoTransform(hyperSqr(a, q)));
}

// The only entry that keeps zn: the scalar sums the three non-real components of c, only cx is
// added, and the sum is rounded once before it is transformed.
void PLUGIN_CALL phoenix(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    double k = r->c4 + r->c3 + r->cy;
    storeZAndZn(r, loxoTransform(hyperSqr(s.algebra, s.z) + k * recordZn(r) + r->cx), recordZ(r));
}

void PLUGIN_CALL cubeMinusZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperCube(s.algebra, s.z)) - recordZ(r) + recordC(r));
}

void PLUGIN_CALL squareMinusZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperSqr(s.algebra, s.z)) - recordZ(r) + recordC(r));
}

void PLUGIN_CALL cExpZSquared(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, loxoTransform(hyperMul(a, hyperExp(a, hyperSqr(a, s.z)), s.c)));
}

void PLUGIN_CALL foggyCoastlineOne(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, loxoTransform(foggyCoastlineOneValue(r, loadStep(r))));
}

void PLUGIN_CALL foggyCoastlineTwo(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, loxoTransform(foggyCoastlineTwoValue(r, loadStep(r))));
}

// Only the branch that subtracts all of c doubles the transformed square.
void PLUGIN_CALL chaosGame(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    HyperValue square = hyperSqr(s.algebra, s.z);
    storeZ(r, chaosGameValue(r, square, loxoTransform(square)));
}

void PLUGIN_CALL zExpZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperMul(s.algebra, hyperExp(s.algebra, s.z), s.z)) + recordC(r));
}

void PLUGIN_CALL cSquaredRatio(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue t = hyperSqr(a, s.z);
    storeZ(r, loxoTransform(hyperDiv(a, hyperMul(a, s.c, hyperSqr(a, t + 1.0)), t - 1.0)));
}

void PLUGIN_CALL compositeFunction(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue d = hyperMul(a, s.c, s.z) - hyperDiv(a, s.c, s.z);
    storeZ(r, loxoTransform(hyperSqr(a, d)) + recordC(r));
}

void PLUGIN_CALL normalizationTwo(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(normalizationTwoValue(s.algebra, s.z, s.c)));
}

void PLUGIN_CALL tetration(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(hyperPow(s.algebra, s.c, s.z)) + recordC(r));
}

// Only the product is transformed.
void PLUGIN_CALL squarePlusCZPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, loxoTransform(hyperMul(a, s.c, s.z)) + hyperSqr(a, s.z) + recordC(r));
}

void PLUGIN_CALL spiralNetwork(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    storeZ(r, loxoTransform(spiralNetworkValue(s.algebra, s.z, s.c)) + recordC(r));
}

void PLUGIN_CALL zTimesZMinusRecipPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    storeZ(r, loxoTransform(hyperMul(a, s.z, s.z - hyperRecip(a, s.z))) + recordC(r));
}

// ---- Halley steps: F, F' and F'' of the equation each entry solves, partly transformed ----

// z^3 + conj(z) c = 0, the conjugate keeping x and w.
void PLUGIN_CALL halleyFrothy(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue f = hyperCube(a, s.z) + loxoTransform(hyperMul(a, hyperConj(s.z), s.c));
    halleyStep(r, a, f, 3.0 * loxoTransform(hyperSqr(a, s.z)) + s.c, 6.0 * s.z);
}

void PLUGIN_CALL halleyCubePlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    halleyStep(r, a, hyperCube(a, s.z) + s.c, 3.0 * loxoTransform(hyperSqr(a, s.z)), 6.0 * loxoTransform(s.z));
}

void PLUGIN_CALL halleyLogMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue f = loxoTransform(hyperLog(a, s.z)) - s.c;
    halleyStep(r, a, f, loxoTransform(hyperRecip(a, s.z)), -hyperRecip(a, hyperSqr(a, s.z)));
}

// Both derivatives transform the already transformed exponential once more.
void PLUGIN_CALL halleyExpMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    HyperValue e = loxoTransform(hyperExp(s.algebra, s.z));
    HyperValue twice = loxoTransform(e);
    halleyStep(r, s.algebra, e - s.c, twice, twice);
}

void PLUGIN_CALL halleySinMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue sine = loxoTransform(hyperSin(a, s.z));
    halleyStep(r, a, sine - s.c, loxoTransform(hyperCos(a, s.z)), -sine);
}

// F'' = 2 L(sec^2(z) tan(z)), with the untransformed tangent inside.
void PLUGIN_CALL halleyTanMinusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue tan = hyperTan(a, s.z);
    HyperValue sec2 = loxoTransform(secantSquared(a, s.z));
    halleyStep(r, a, loxoTransform(tan) - s.c, sec2, 2.0 * loxoTransform(hyperMul(a, sec2, tan)));
}

// As halleyTanMinusC, but F'' multiplies by the function value F.
void PLUGIN_CALL halleyTanMinusCAlternate(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue f = loxoTransform(hyperTan(a, s.z)) - s.c;
    HyperValue sec2 = loxoTransform(secantSquared(a, s.z));
    halleyStep(r, a, f, sec2, 2.0 * loxoTransform(hyperMul(a, sec2, f)));
}

void PLUGIN_CALL halleyPowerPlusC(void *record)
{
    ContextRecord *r = fullRecord(record);
    HyperStep s = loadStep(r);
    int32_t a = s.algebra;
    HyperValue f = loxoTransform(hyperPow(a, s.z, s.c)) + s.c;
    HyperValue f1 = loxoTransform(hyperMul(a, s.c, hyperPow(a, s.z, s.c - 1.0)));
    HyperValue f2 = loxoTransform(hyperMul(a, hyperMul(a, hyperPow(a, s.z, s.c - 2.0), s.c), s.c - 1.0));
    halleyStep(r, a, f, f1, f2);
}

// ---- per-pair maps: the joined result is rounded once, then transformed; no selector ----

void PLUGIN_CALL ifsVariation(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, loxoTransform(mapPairs(r, ifsMap)));
}

void PLUGIN_CALL strangeAttractor(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, loxoTransform(mapPairs(r, strangeAttractorMap)));
}

void PLUGIN_CALL volterraLotka(void *record)
{
    ContextRecord *r = fullRecord(record);
    storeZ(r, loxoTransform(mapPairs(r, volterraLotkaMap)) + recordC(r));
}

}  // namespace

#define EXT "\r\nWith loxodromic extensions."
#define LOXO "With loxodromic extensions."

const InfoEntry Info[] = {
    {hyperSelect, hyperStart, squareOfTransformPlusC, "z*z+c", "Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, selfSquaredDragon, "cz(1-z) -- Self-squared dragon set", "Classic self-squared dragon, after its original author." EXT},
    {hyperSelect, hyperStart, cTimesZMinusRecip, "c(z-1/z)", "A classic formula of the fractal-geometry literature." EXT},
    {hyperSelect, hyperStart, zSquaredTimesCMinusOne, "cz*z-1", "Alternate Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, cSquaredOverCPlusZSquared, "c^2/(c+z*z)", "Alternate Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, cubePlusC, "z^3+c", "Cubic Mandelbrot set, after its original author." EXT},
    {hyperSelect, hyperStart, normalizationOne, "((z*z+c-1)/(2z+c-2))^2", "Normalization equation #1, after its original author." EXT},
    {hyperSelect, hyperStart, phoenix, "z*z+j+kzn", "Phoenix formula, after its original author." EXT},
    {hyperSelect, hyperStart, ifsVariation, "(x^2-y^2-c,2xy) when x>0; else (x^2-y^2-c+jx,2xy+ky)", "Iterated-function-system map, after its original author." EXT},
    {hyperSelect, hyperStart, halleyFrothy, "solves Halley transform of z^3+conj(z)c", "Modified frothy basin, after its original author." EXT},
    {hyperSelect, hyperStart, cubeMinusZPlusC, "z^3-zn+c", "Biomorphs, etc"},
    {hyperSelect, hyperStart, squareMinusZPlusC, "z^2-z+c", "Biomorphs, etc"},
    {hyperSelect, hyperStart, cExpZSquared, "cexp(z*z)", "Exponential Julia curve, after its original author." EXT},
    {hyperSelect, hyperStart, foggyCoastlineOne, "(z-c)/c when x>=0; else (z+c)/cc", "Foggy coastline #1, after its original author." EXT},
    {hyperSelect, hyperStart, foggyCoastlineTwo, "(z-c)/c when kx-jy>=0; else (z+c)/c", "Foggy coastline #2, after its original author." EXT},
    {hyperSelect, hyperStart, chaosGame, "z=z*z, x=2x,y=2y-ci (y>.5); x=2x-cr,y=2y (x>.5); else x=2x,y=2y", "Variation of the chaos-game Julia set, after its original author." EXT},
    {hyperSelect, hyperStart, halleyCubePlusC, "(solves  Halley transform of) z^3+c", LOXO},
    {hyperSelect, hyperStart, halleyLogMinusC, "(solves  Halley transform of) logz-c", LOXO},
    {hyperSelect, hyperStart, halleyExpMinusC, "(solves Halley transform of) exp(z)-c", LOXO},
    {hyperSelect, hyperStart, halleySinMinusC, "(solves Halley transform of) sin(z)-c", LOXO},
    {hyperSelect, hyperStart, zExpZPlusC, "z*exp(z)+c", "transcendental Mandelbrot or Julia set"},
    {hyperSelect, hyperStart, cSquaredRatio, "(c(z*z+1)^2)/(z^2-1)", "alternate Mandelbrot/Julia set"},
    {hyperSelect, hyperStart, halleyTanMinusC, "(solves Halley transform of) tan(z)-c", LOXO},
    {hyperSelect, hyperStart, strangeAttractor, " strange attractor", "Iterated-function-system strange attractor, after its original author." EXT},
    {hyperSelect, hyperStart, compositeFunction, "cz-c/z && z*z+c", "Composite function, after its original author."},
    {hyperSelect, hyperStart, normalizationTwo, "((z^3+3(c-1)z+(c-1)(c-2))/(3z^2+3(c-2)z+c^2-3x+3))^2", "Normalization formula #2"},
    {hyperSelect, hyperStart, halleyTanMinusCAlternate, "alternate (Halley map of) tanz-c", LOXO},
    {hyperSelect, hyperStart, halleyPowerPlusC, "(Halley map of) z^c+c", LOXO},
    {hyperSelect, hyperStart, volterraLotka, "discretizes Volterra-Lotka equations via modified Heun algorithm", "After a book on fractal images."},
    {hyperSelect, hyperStart, tetration, "c^z+c", "Tetration formula"},
    {hyperSelect, hyperStart, squarePlusCZPlusC, "z*z+cz+c", "After its original author."},
    {hyperSelect, hyperStart, spiralNetwork, "variation of spiral network", "After its original author."},
    {hyperSelect, hyperStart, zTimesZMinusRecipPlusC, "z(z-1/z)+c", "A classic formula of the fractal-geometry literature." EXT},
};
PLUGIN_ENTRY_COUNT(Info);
