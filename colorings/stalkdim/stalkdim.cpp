// Stalks and iterations-dimension colorings on the compact record. The stalks methods feed
// their accumulators, the dimension methods the orbit itself, into running statistics; after
// the orbit a range-over-deviation estimate of those samples colours the pixel. The arithmetic
// is unguarded: zero divisors give infinities or NaN and these flow into the results.
#include "colorings/stalks/stalk_rules.h"
#include "contract/plugin_library.h"

#include <cmath>

namespace {

// Running sums of the x and y samples of the current orbit.
struct Sums {
    double x, y, sqX, sqY;
};
Sums sums;

// The extremes of the x and y samples, as the record keeps them.
double &maxX(CompactRecord *r) { return r->extremes[0]; }
double &minX(CompactRecord *r) { return r->extremes[1]; }
double &maxY(CompactRecord *r) { return r->extremes[2]; }
double &minY(CompactRecord *r) { return r->extremes[3]; }

// zx and zy at the last hit of each side.
double &hitZx(CompactRecord *r) { return r->lastHit[0]; }
double &hitZy(CompactRecord *r) { return r->lastHit[1]; }

void sample(CompactRecord *r, double x, double y)
{
    sums.x += x;
    sums.y += y;
    sums.sqX += x * x;
    sums.sqY += y * y;
    if (x < minX(r))
        minX(r) = x;
    if (x > maxX(r))
        maxX(r) = x;
    if (y < minY(r))
        minY(r) = y;
    if (y > maxY(r))
        maxY(r) = y;
}

// Beyond 2^63 neighbouring doubles lie 2048 or more apart and the phase means nothing; such
// arguments give 0.
double sine(double a) { return std::fabs(a) >= 0x1p63 ? 0.0 : std::sin(a); }

// The two test values of a stalks rule, computed without guards.
struct Tests {
    double x, y;
};
typedef Tests (*Rule)(CompactRecord *r);

Tests modulusRule(CompactRecord *r) { return {std::fabs(r->zx), std::fabs(r->zy)}; }
Tests quotientRule(CompactRecord *r) { return {stalks::quotientTest(r->zx, r->zy), stalks::quotientTest(r->zy, r->zx)}; }
Tests squareQuotientRule(CompactRecord *r) { return {stalks::squareQuotientTest(r->zx, r->zy), stalks::squareQuotientTest(r->zy, r->zx)}; }
// Each part of z is measured against the other part of c.
Tests parameterRatioRule(CompactRecord *r) { return {stalks::ratioTest(r->zx, r->cy), stalks::ratioTest(r->zy, r->cx)}; }
Tests weightedRatioRule(CompactRecord *r) { return {stalks::weightedRatioTest(r->cy, r->zx, r->zy), stalks::weightedRatioTest(r->cx, r->zy, r->zx)}; }

Tests quotientPlus(CompactRecord *r, double term)
{
    r->ztmp = term;
    return {stalks::quotientTest(r->zx, r->zy) + term, stalks::quotientTest(r->zy, r->zx) + term};
}
Tests cubeExtensionRule(CompactRecord *r) { return quotientPlus(r, stalks::cubeTerm(r->zx, r->zy)); }
Tests squareExtensionRule(CompactRecord *r) { return quotientPlus(r, stalks::squareTerm(r->zx, r->zy)); }

// The new accumulator after a hit with test value t, width w and magnify f.
typedef double (*Update)(double acc, double t, double w, double f);

double accumulate(double acc, double t, double w, double f) { return acc + stalks::closeness(t, w) * f; }
double extensionI(double acc, double t, double w, double f) { return acc + f * f * 10.0 * (w - t); }
double replace(double, double t, double w, double f) { return stalks::closeness(t, w) * f; }

template <Rule rule, Update update> void PLUGIN_CALL iterateStalks(void *record)
{
    CompactRecord *r = compactRecord(record);
    if (r->iteration <= 1)
        return;
    Tests t = rule(r);
    r->xtest = t.x;
    r->ytest = t.y;
    if (stalks::isHit(r->xtest, r->width)) {
        r->color1 = update(r->color1, r->xtest, r->width, r->magnify);
        r->lastHitX = r->iteration;
        hitZx(r) = r->zx;
    }
    if (stalks::isHit(r->ytest, r->width)) {
        r->color2 = update(r->color2, r->ytest, r->width, r->magnify);
        r->lastHitY = r->iteration;
        hitZy(r) = r->zy;
    }
    sample(r, r->color1, r->color2);
}

// Every orbit point enters the statistics; the first one also replaces the start extremes.
void PLUGIN_CALL iterateDimension(void *record)
{
    CompactRecord *r = compactRecord(record);
    if (r->iteration == 0) {
        maxX(r) = minX(r) = r->zx;
        maxY(r) = minY(r) = r->zy;
    }
    sample(r, r->zx, r->zy);
}

void PLUGIN_CALL nothing(void *) {}

void PLUGIN_CALL start(void *record)
{
    CompactRecord *r = compactRecord(record);
    r->lastHitCleared = r->lastHitY = r->lastHitX = 0;
    r->color3 = r->color2 = r->color1 = 0.0;
    r->lastHit[2] = r->lastHit[1] = r->lastHit[0] = 0.0;
    r->colorMean = 0.0;
    sums = {};
    // The stalks methods never reset these from a sample, so their range is at least 20.
    maxX(r) = 10.0;
    minX(r) = -10.0;
    maxY(r) = 10.0;
    minY(r) = -10.0;
}

// What the statistics give per axis: dFD_0 = 2 - h and dFD = f/2 times the dimension of h.
struct Dimensions {
    double dFDx_0, dFDy_0, dFDx, dFDy;
};

struct Axis {
    double d0, d;
};

Axis axisDimension(double sum, double sumSq, double max, double min, double n, double f)
{
    double mean = sum / n;
    double sd = std::sqrt(sumSq / n - mean * mean);
    double l = -std::log(n);
    double h = std::log((max - min) / (sd * n)) / l;
    return {2.0 - h, 0.5 * f * stalks::dimensionOf(h)};
}

// The series length is the number of iterations performed; two or fewer give zeros.
Dimensions statistics(CompactRecord *r)
{
    double n = r->iteration;
    if (n <= 2.0)
        return {0.0, 0.0, 0.0, 0.0};
    Axis x = axisDimension(sums.x, sums.sqX, maxX(r), minX(r), n, r->magnify);
    Axis y = axisDimension(sums.y, sums.sqY, maxY(r), minY(r), n, r->magnify);
    return {x.d0, y.d0, x.d, y.d};
}

// Both accumulators and colorMean take the larger side; magnify enters squared.
void PLUGIN_CALL finishStalks(void *record)
{
    CompactRecord *r = compactRecord(record);
    Dimensions d = statistics(r);
    r->color1 = d.dFDx * r->magnify;
    r->color2 = d.dFDy * r->magnify;
    r->color1 = r->color2 = stalks::larger(r->color1, r->color2);
    r->colorMean = (r->color2 + r->color1) / 2.0;
}

// A dimension method's colour values from the statistics and the last orbit point.
typedef void (*Colours)(CompactRecord *r, const Dimensions &d);

void scaledDimensions(CompactRecord *r, const Dimensions &d)
{
    r->color1 = d.dFDx_0 * r->magnify;
    r->color2 = d.dFDy_0 * r->magnify;
}
void scaledReciprocals(CompactRecord *r, const Dimensions &d)
{
    r->color1 = (1.0 / d.dFDx_0) * r->magnify;
    r->color2 = (1.0 / d.dFDy_0) * r->magnify;
}
void squaredDimensions(CompactRecord *r, const Dimensions &d)
{
    r->color1 = d.dFDx_0 * d.dFDx_0;
    r->color2 = d.dFDy_0 * d.dFDy_0;
}
void sineWeighted(CompactRecord *r, const Dimensions &d)
{
    r->color1 = sine(r->zx * r->zx * 10.0) * d.dFDx_0;
    r->color2 = sine(r->zy * r->zy * 10.0) * d.dFDy_0;
}
void angleOffset(CompactRecord *r, const Dimensions &d)
{
    r->color1 = std::atan(std::fabs(r->zy / r->zx)) + d.dFDx_0 * 10.0;
    r->color2 = std::atan(std::fabs(r->zx / r->zy)) + d.dFDy_0 * 10.0;
}
void halfScaledDimensions(CompactRecord *r, const Dimensions &d)
{
    r->color1 = d.dFDx;
    r->color2 = d.dFDy;
}

// The dimension methods also leave the count and the last point in the hit fields.
template <Colours colours> void PLUGIN_CALL finishDimension(void *record)
{
    CompactRecord *r = compactRecord(record);
    colours(r, statistics(r));
    r->lastHitX = r->lastHitY = r->iteration;
    hitZx(r) = r->zx;
    hitZy(r) = r->zy;
    r->colorMean = (r->color2 + r->color1) / 2.0;
}

// Twice the share of maxiter the orbit used, in all three results.
void PLUGIN_CALL finishNone(void *record)
{
    CompactRecord *r = compactRecord(record);
    double v = double(r->iteration) / double(r->maxiter);
    v = v + v;
    r->color1 = r->color2 = r->colorMean = v;
}

template <PluginEntryFn finish> void PLUGIN_CALL selectWith(void *record) { compactRecord(record)->finalSlot = slotFor(finish); }

}  // namespace

// The compact layout has no bail-out flag: the "bailout" method runs to the end like entry 4.
// One row per entry, as every library lays out its table: alike in shape only.
const InfoEntry Info[] = {
    {selectWith<finishNone>, nothing, nothing, "none ", " "},
    {selectWith<finishStalks>, start, iterateStalks<modulusRule, accumulate>, "stalks counting fabs(zx) ", ""},
    {selectWith<finishStalks>, start, iterateStalks<quotientRule, accumulate>, "stalks bailout, Vuxel fabs(zx/zy) active method", ""},
    {selectWith<finishStalks>, start, iterateStalks<squareQuotientRule, accumulate>, "stalks counting, fabs((zx*zx)/zy) ", ""},
    {selectWith<finishStalks>, start, iterateStalks<quotientRule, accumulate>, "stalks counting, Vuxel fabs(zx/zy) ", ""},
    {selectWith<finishStalks>, start, iterateStalks<parameterRatioRule, accumulate>, "stalks counting, fabs(zx)/fabs(cy) ", ""},
    {selectWith<finishStalks>, start, iterateStalks<weightedRatioRule, accumulate>, "stalks counting, fabs(cy*zx)/fabs(zy) ", ""},
    {selectWith<finishStalks>, start, iterateStalks<cubeExtensionRule, extensionI>, "stalks counting extension I, ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp ", ""},
    {selectWith<finishStalks>, start, iterateStalks<squareExtensionRule, replace>, "stalks counting extension II, ztmp = fabs(zx*zx) + fabs(zy*zy) ; fabs(zx/zy)+ztmp ", ""},
    {selectWith<finishDimension<scaledDimensions>>, start, iterateDimension, "iterations dimension, dFDx_0, dFDy_0 ", ""},
    {selectWith<finishDimension<scaledReciprocals>>, start, iterateDimension, "iterations dimension, 1/dFDx_0, 1/dFDy_0 ", ""},
    {selectWith<finishDimension<squaredDimensions>>, start, iterateDimension, "iterations dimension, dFDx_0*dFDx_0, dFDy_0*dFDy_0 ", ""},
    {selectWith<finishDimension<sineWeighted>>, start, iterateDimension, "iterations dimension, sin(zx*zx*10)*dFDx_0, sin(zy*zy*10)*dFDy_0 ", ""},
    {selectWith<finishDimension<angleOffset>>, start, iterateDimension, "iterations dimension, atan(fabs(zy/zx))+(dFDx_0*10), atan(fabs(zx/zy))+(dFDy_0*10); ", ""},
    {selectWith<finishDimension<halfScaledDimensions>>, start, iterateDimension, "iterations dimension, dFDx, dFDy ", ""},
};
PLUGIN_ENTRY_COUNT(Info);
