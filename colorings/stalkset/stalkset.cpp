// stalkset: stalks colorings (entries 1 to 8) and iterations-dimension colorings (9 to 13).
// A stalks entry adds a contribution whenever a test value of the orbit point falls below the
// width; a dimension entry gathers statistics of zx and zy and finishes with a dimension estimate.
#include "colorings/stalks/stalk_rules.h"
#include "contract/plugin_library.h"

#include <cmath>

namespace {

// The work area as stalkset lays it out.
struct StalkWork {
    uint8_t unused176[272 - 176];
    double cleared[3];      // 272 zeroed by every start, not used otherwise
    double xtest;           // 296 test values of the current iteration
    double ytest;           // 304
    double ztmp;            // 312 term shared by both test values (extensions I and II)
    uint8_t unused320[364 - 320];
    int32_t firstHitX;      // 364 iteration of the first x hit, 0 while none
    int32_t firstHitY;      // 368
    int32_t clearedInt;     // 372 zeroed by every start
    uint8_t unused376[432 - 376];
    double maxX;            // 432 extremes of zx and zy over the whole orbit
    double minX;            // 440
    double maxY;            // 448
    double minY;            // 456
};
static_assert(176 + offsetof(StalkWork, cleared) == 272);
static_assert(176 + offsetof(StalkWork, xtest) == 296);
static_assert(176 + offsetof(StalkWork, ytest) == 304);
static_assert(176 + offsetof(StalkWork, ztmp) == 312);
static_assert(176 + offsetof(StalkWork, firstHitX) == 364);
static_assert(176 + offsetof(StalkWork, firstHitY) == 368);
static_assert(176 + offsetof(StalkWork, clearedInt) == 372);
static_assert(176 + offsetof(StalkWork, maxX) == 432);
static_assert(176 + offsetof(StalkWork, minX) == 440);
static_assert(176 + offsetof(StalkWork, maxY) == 448);
static_assert(176 + offsetof(StalkWork, minY) == 456);
static_assert(176 + sizeof(StalkWork) == 464);

StalkWork *work(ContextRecord *r) { return workArea<StalkWork>(r); }

// Sums of the dimension entries. Module storage: one pixel's start, iterates and final callback
// must run without another pixel of this library in between.
double sumX, sumY, sumSqX, sumSqY;

void clearResults(ContextRecord *r)
{
    StalkWork *w = work(r);
    r->color1 = r->color2 = r->color3 = 0.0;
    w->cleared[0] = w->cleared[1] = w->cleared[2] = 0.0;
    r->colorMean = 0.0;
    w->firstHitX = w->firstHitY = w->clearedInt = 0;
}

// ---- "none "

void PLUGIN_CALL selectNone(void *record) { fullRecord(record)->finalSlot = 0; }
void PLUGIN_CALL startNone(void *record) { fullRecord(record)->colorMean = 0.0; }
void PLUGIN_CALL iterateNone(void *) {}

// ---- stalks: test values. Each guarded value stays 1.0 when its divisor is exactly 0.

void absoluteTests(ContextRecord *r)
{
    work(r)->xtest = stalks::magnitude(r->zx);
    work(r)->ytest = stalks::magnitude(r->zy);
}

void quotientTests(ContextRecord *r)
{
    work(r)->xtest = r->zy != 0.0 ? stalks::quotientTest(r->zx, r->zy) : 1.0;
    work(r)->ytest = r->zx != 0.0 ? stalks::quotientTest(r->zy, r->zx) : 1.0;
}

void squareQuotientTests(ContextRecord *r)
{
    work(r)->xtest = r->zy != 0.0 ? stalks::squareQuotientTest(r->zx, r->zy) : 1.0;
    work(r)->ytest = r->zx != 0.0 ? stalks::squareQuotientTest(r->zy, r->zx) : 1.0;
}

// zx is measured against the imaginary part of c and zy against the real part.
void crossedRatioTests(ContextRecord *r)
{
    work(r)->xtest = r->cy != 0.0 ? stalks::ratioTest(r->zx, r->cy) : 1.0;
    work(r)->ytest = r->cx != 0.0 ? stalks::ratioTest(r->zy, r->cx) : 1.0;
}

void weightedQuotientTests(ContextRecord *r)
{
    work(r)->xtest = r->zy != 0.0 ? stalks::weightedRatioTest(r->cy, r->zx, r->zy) : 1.0;
    work(r)->ytest = r->zx != 0.0 ? stalks::weightedRatioTest(r->cx, r->zy, r->zx) : 1.0;
}

// The quotients of quotientTests plus ztmp; a guarded-out side stays 1.0 without ztmp.
void extendedQuotientTests(ContextRecord *r)
{
    StalkWork *w = work(r);
    w->xtest = r->zy != 0.0 ? stalks::quotientTest(r->zx, r->zy) + w->ztmp : 1.0;
    w->ytest = r->zx != 0.0 ? stalks::quotientTest(r->zy, r->zx) + w->ztmp : 1.0;
}

void cubeExtendedTests(ContextRecord *r)
{
    work(r)->ztmp = stalks::cubeTerm(r->zx, r->zy);
    extendedQuotientTests(r);
}

void squareExtendedTests(ContextRecord *r)
{
    work(r)->ztmp = stalks::squareTerm(r->zx, r->zy);
    extendedQuotientTests(r);
}

// ---- stalks: updates, x side then y side. A miss changes nothing.

void markFirstHit(int32_t &firstHit, int32_t iteration)
{
    if (firstHit == 0)
        firstHit = iteration;
}

// Each hit adds its closeness and carries a fifth of the earlier sum, scaled by magnify.
void countHit(ContextRecord *r, double test, double &acc, int32_t &firstHit)
{
    if (!stalks::isHit(test, r->width))
        return;
    acc = stalks::closeness(test, r->width) + acc * r->magnify * 0.2;
    markFirstHit(firstHit, r->iteration);
}

void standardUpdate(ContextRecord *r)
{
    StalkWork *w = work(r);
    countHit(r, w->xtest, r->color1, w->firstHitX);
    countHit(r, w->ytest, r->color2, w->firstHitY);
}

// Each hit adds the remaining width, amplified tenfold by magnify.
void extendHit(ContextRecord *r, double test, double &acc, int32_t &firstHit)
{
    if (!stalks::isHit(test, r->width))
        return;
    acc = acc + (r->width - test) * r->magnify * 10.0;
    markFirstHit(firstHit, r->iteration);
}

void extensionUpdate(ContextRecord *r)
{
    StalkWork *w = work(r);
    extendHit(r, w->xtest, r->color1, w->firstHitX);
    extendHit(r, w->ytest, r->color2, w->firstHitY);
}

// The first hit is the result: it replaces the accumulator and asks the host to end the orbit.
void replaceAndBail(ContextRecord *r, double test, double &acc)
{
    if (!stalks::isHit(test, r->width))
        return;
    acc = stalks::closeness(test, r->width);
    r->bailOut = 1;
}

void replaceAndBailUpdate(ContextRecord *r)
{
    StalkWork *w = work(r);
    replaceAndBail(r, w->xtest, r->color1);
    replaceAndBail(r, w->ytest, r->color2);
}

// ---- stalks: entry points

void PLUGIN_CALL startStalks(void *record) { clearResults(fullRecord(record)); }

template <void (*tests)(ContextRecord *), void (*update)(ContextRecord *)> void PLUGIN_CALL iterateStalks(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (r->iteration < 2)  // the points of iterations 0 and 1 are never examined
        return;
    tests(r);
    update(r);
}

void PLUGIN_CALL meanColor(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// All three results end up holding the larger accumulator.
void PLUGIN_CALL maximumColor(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->color1 = r->color2 = stalks::larger(r->color1, r->color2);
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// ---- dimension: complex helpers. The exponent is formed with complex numbers whose imaginary
// parts are all 0; the zero rules of divide and logarithm turn a zero range or deviation into an
// exponent of 0.

struct Cplx {
    double re, im;
};

Cplx cplxMul(Cplx a, Cplx b) { return {b.re * a.re - b.im * a.im, b.im * a.re + b.re * a.im}; }

// |v|^2 leaves the normal range for a finite nonzero v with parts beyond about 1.3e154 or below
// about 1.5e-154; the modulus is then taken without squaring.
bool squareOutOfRange(double m, Cplx v)
{
    return !std::isnormal(m) && std::isfinite(v.re) && std::isfinite(v.im) && (v.re != 0.0 || v.im != 0.0);
}

// Reciprocal of v; a zero v gives 0 (its parts divided by 2^-52).
Cplx cplxRecip(Cplx v)
{
    double m = v.im * v.im + v.re * v.re;
    if (squareOutOfRange(m, v)) {
        double h = std::hypot(v.re, v.im);
        return {v.re / h / h, -(v.im / h / h)};
    }
    if (m == 0.0)
        return {v.re / 0x1p-52, -(v.im / 0x1p-52)};
    return {v.re / m, -(v.im / m)};
}

Cplx cplxDiv(Cplx a, Cplx b)
{
    Cplx recip = cplxRecip(b);
    if (a.re == 1.0 && a.im == 0.0)
        return recip;
    return cplxMul(a, recip);
}

// ln|v| + i arg v, with 0 for the modulus part at v = 0 and for the argument when re = 0.
Cplx cplxLog(Cplx v)
{
    double m = v.im * v.im + v.re * v.re;
    if (squareOutOfRange(m, v))
        m = std::hypot(v.re, v.im);
    else if (m != 0.0)
        m = std::sqrt(m);
    return {m != 0.0 ? std::log(m) : 0.0, v.re != 0.0 ? std::atan2(v.im, v.re) : 0.0};
}

// ---- dimension: statistics step

// Deviation of the samples, with the count n as divisor. Rounding can take the variance of
// equal samples just below 0; that counts as 0.
double deviation(double sum, double sumSq, double n)
{
    if (sumSq == 0.0)
        return 0.0;
    double mean = sum / n;
    double variance = sumSq / n - mean * mean;
    return variance < 0.0 ? 0.0 : std::sqrt(variance);
}

// Range-over-deviation exponent, scaled by logScale = -ln n.
double hurstExponent(double range, double dev, double n, double logScale)
{
    Cplx t = cplxMul({dev, 0.0}, {n, 0.0});
    t = cplxMul(t, {1.0, 0.0});
    Cplx q = cplxDiv({range, 0.0}, t);
    return cplxLog(q).re / logScale;
}

struct Dimensions {
    double x, y;
};

Dimensions dimensions(ContextRecord *r)
{
    StalkWork *w = work(r);
    double n = double(r->iteration);
    if (n < 1.0)
        n = 1.0;
    double logScale = -std::log(n);
    if (logScale == 0.0)  // a single iteration
        logScale = 1e-6;
    double hx = hurstExponent(w->maxX - w->minX, deviation(sumX, sumSqX, n), n, logScale);
    double hy = hurstExponent(w->maxY - w->minY, deviation(sumY, sumSqY, n), n, logScale);
    return {stalks::dimensionOf(hx), stalks::dimensionOf(hy)};
}

// ---- dimension: entry points

void PLUGIN_CALL startDimension(void *record)
{
    ContextRecord *r = fullRecord(record);
    StalkWork *w = work(r);
    w->maxX = w->minX = w->maxY = w->minY = 0.0;
    clearResults(r);
    sumX = sumY = sumSqX = sumSqY = 0.0;
}

// The point of iteration 0 sets the extremes but does not enter the sums.
void PLUGIN_CALL iterateDimension(void *record)
{
    ContextRecord *r = fullRecord(record);
    StalkWork *w = work(r);
    if (r->iteration == 0) {
        w->maxX = w->minX = r->zx;
        w->maxY = w->minY = r->zy;
        return;
    }
    sumX += r->zx;
    sumY += r->zy;
    sumSqX += r->zx * r->zx;
    sumSqY += r->zy * r->zy;
    if (r->zx < w->minX)
        w->minX = r->zx;
    if (r->zx > w->maxX)
        w->maxX = r->zx;
    if (r->zy < w->minY)
        w->minY = r->zy;
    if (r->zy > w->maxY)
        w->maxY = r->zy;
}

// A dimension entry's two colour values from the dimensions of the orbit.
typedef void (*DimensionColours)(ContextRecord *r, Dimensions d);

void scaledDimensions(ContextRecord *r, Dimensions d)
{
    r->color1 = r->magnify * d.x;
    r->color2 = r->magnify * d.y;
}

// A side whose dimension is exactly 0 keeps the 0 of start.
void inverseSines(ContextRecord *r, Dimensions d)
{
    if (d.x != 0.0)
        r->color1 = std::sin((1.0 / d.x) * 10.0) * r->magnify;
    if (d.y != 0.0)
        r->color2 = std::sin((1.0 / d.y) * 10.0) * r->magnify;
}

void squareSineCosine(ContextRecord *r, Dimensions d)
{
    r->color1 = std::sin(d.x * d.x) * r->magnify;
    r->color2 = std::cos(d.y * d.y) * r->magnify;
}

void cosines(ContextRecord *r, Dimensions d)
{
    r->color1 = std::cos(d.x * 10.0) * r->magnify;
    r->color2 = std::cos(d.y * 10.0) * r->magnify;
}

void sines(ContextRecord *r, Dimensions d)
{
    r->color1 = std::sin(d.x * 10.0) * r->magnify;
    r->color2 = std::sin(d.y * 10.0) * r->magnify;
}

template <DimensionColours colours> void PLUGIN_CALL finishDimension(void *record)
{
    ContextRecord *r = fullRecord(record);
    colours(r, dimensions(r));
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// The combined value is the magnitude of the mean, never negative.
void PLUGIN_CALL finishSines(void *record)
{
    ContextRecord *r = fullRecord(record);
    sines(r, dimensions(r));
    r->colorMean = stalks::magnitude((r->color1 + r->color2) / 2.0);
}

template <PluginEntryFn finish> void PLUGIN_CALL selectWith(void *record) { fullRecord(record)->finalSlot = slotFor(finish); }

}  // namespace

const InfoEntry Info[] = {
    {selectNone, startNone, iterateNone, "none ", " "},
    {selectWith<meanColor>, startStalks, iterateStalks<absoluteTests, standardUpdate>, "stalks counting ", "fabs(zx) "},
    {selectWith<maximumColor>, startStalks, iterateStalks<quotientTests, replaceAndBailUpdate>, "stalks bailout ", "Vuxel fabs(zx/zy) active method"},
    {selectWith<meanColor>, startStalks, iterateStalks<squareQuotientTests, standardUpdate>, "stalks counting ", "fabs((zx*zx)/zy) "},
    {selectWith<meanColor>, startStalks, iterateStalks<quotientTests, standardUpdate>, "stalks counting ", "Vuxel fabs(zx/zy) "},
    {selectWith<meanColor>, startStalks, iterateStalks<crossedRatioTests, standardUpdate>, "stalks counting ", "fabs(zx)/fabs(cy) "},
    {selectWith<meanColor>, startStalks, iterateStalks<weightedQuotientTests, standardUpdate>, "stalks counting ", "fabs(cy*zx)/fabs(zy) "},
    {selectWith<meanColor>, startStalks, iterateStalks<cubeExtendedTests, extensionUpdate>, "stalks counting extension I ", "ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp "},
    {selectWith<meanColor>, startStalks, iterateStalks<squareExtendedTests, standardUpdate>, "stalks counting extension II", "ztmp = fabs(zx*zx)    + fabs(zy*zy)   ; fabs(zx/zy)+ztmp "},
    {selectWith<finishDimension<scaledDimensions>>, startDimension, iterateDimension, "iterations dimension ", "dFDx, dFDy "},
    {selectWith<finishDimension<inverseSines>>, startDimension, iterateDimension, "iterations dimension ", "sin(1/dFDx*10) "},
    {selectWith<finishDimension<squareSineCosine>>, startDimension, iterateDimension, "iterations dimension ", "sin/cos(dFD*dFD) "},
    {selectWith<finishDimension<cosines>>, startDimension, iterateDimension, "iterations dimension ", "cos(dFD*10) "},
    {selectWith<finishSines>, startDimension, iterateDimension, "iterations dimension ", "sin(dFD*10) "},
};
PLUGIN_ENTRY_COUNT(Info);
