// Epsilon proximity colorings: each method watches one quantity of the orbit point, tests it
// against a window of half-width epsilon (the first real parameter) around |c|, or against
// epsilon itself, and colours the pixel by a range-over-deviation dimension estimate of the
// per-iteration values.
#include "contract/plugin_library.h"

#include <cmath>
#include <initializer_list>

namespace {

// The work area as this library lays it out (record offsets in the comments); it and its offset
// checks are alike in shape only with the other libraries' work areas.
struct EpsilonWork {
    double estimate[2];       // 176 start 1e-20; after the orbit the orbit estimates (x, y)
    double sumAbsZ[2];        // 192 sums of |zx|, |zy|; after the orbit their means
    double sumAbsValue[2];    // 208 sums of |value x|, |value y|; after the orbit their means
    double sumSqValue[2];     // 224 sums of squares; after the orbit the scaled deviations
    double zxMin, zxMax;      // 240
    double zyMin, zyMax;      // 256
    double orbitEstimate[2];  // 272 copies of the orbit estimates
    double cleared288;        // 288 only cleared
    double ratio[2];          // 296 the two ratios of the x/y method
    double ztmp;              // 312 the quantity tested at the current iteration
    double sumSqZ[2];         // 320 sums of zx^2, zy^2
    uint8_t unused336[364 - 336];
    int32_t cleared364[3];    // 364 cleared, not used otherwise
    uint8_t unused376[432 - 376];
    double valueXMax, valueXMin;  // 432
    double valueYMax, valueYMin;  // 448
};

#define WORK_AT(field, off) static_assert(176 + offsetof(EpsilonWork, field) == (off), #field " must sit at " #off)
WORK_AT(estimate, 176);
WORK_AT(sumAbsZ, 192);
WORK_AT(sumAbsValue, 208);
WORK_AT(sumSqValue, 224);
WORK_AT(zxMin, 240);
WORK_AT(zxMax, 248);
WORK_AT(zyMin, 256);
WORK_AT(zyMax, 264);
WORK_AT(orbitEstimate, 272);
WORK_AT(cleared288, 288);
WORK_AT(ratio, 296);
WORK_AT(ztmp, 312);
WORK_AT(sumSqZ, 320);
WORK_AT(cleared364, 364);
WORK_AT(valueXMax, 432);
WORK_AT(valueXMin, 440);
WORK_AT(valueYMax, 448);
WORK_AT(valueYMin, 456);
#undef WORK_AT

// The window of the current orbit, set by start and read by every iterate of that orbit.
struct Window {
    double limit;        // |c|
    double dStrands_HI;  // limit + epsilon
    double dStrands_LO;  // limit - epsilon
};
Window window;

EpsilonWork *work(ContextRecord *r) { return workArea<EpsilonWork>(r); }

bool inWindow(double q) { return window.dStrands_LO < q && q < window.dStrands_HI; }

// The per-iteration value of the methods around |c|: 0 at |c|, rising to 1 at both edges.
double strandValue(double q, double epsilon) { return std::fabs(1.0 - (window.dStrands_HI - q) / epsilon); }

// ln(epsilon / |limit - q|) inside the window when q is farther than minDistance from the
// limit; 0 otherwise.
double logProximity(double q, double epsilon, double minDistance)
{
    double d = std::fabs(window.limit - q);
    return inWindow(q) && d > minDistance ? std::log(epsilon / d) : 0.0;
}

double atanProduct(double xtemp, double ytemp) { return std::atan(std::fabs(xtemp / ytemp)) * std::atan(std::fabs(ytemp / xtemp)); }

void setValues(ContextRecord *r, double v)
{
    r->color1 = v;
    r->color2 = v;
}

// The per-entry step: from the floored magnitudes of zx and zy, write value x (520) and value
// y (528), and the tested quantity and `total` (536) where the method keeps them.
typedef void (*ValueStep)(ContextRecord *r, double xtemp, double ytemp);

void windowValue(ContextRecord *r, double q)
{
    work(r)->ztmp = q;
    if (inWindow(q)) {
        r->color3 = strandValue(q, r->width);
        setValues(r, r->color3);
    } else {
        setValues(r, 0.0);
    }
}

void inverseSquareWindow(ContextRecord *r, double xtemp, double ytemp) { windowValue(r, 1.0 / (xtemp * xtemp + ytemp * ytemp)); }
void inverseSumWindow(ContextRecord *r, double xtemp, double ytemp) { windowValue(r, 1.0 / std::fabs(xtemp + ytemp)); }
void sumWindow(ContextRecord *r, double xtemp, double ytemp) { windowValue(r, xtemp + ytemp); }

void squareBelowEpsilon(ContextRecord *r, double xtemp, double ytemp, bool doubled)
{
    double q = xtemp * xtemp + ytemp * ytemp;
    work(r)->ztmp = q;
    if (q < r->width) {
        double t = atanProduct(xtemp, ytemp);
        r->color3 = doubled ? t + t : std::fabs(t);
        setValues(r, r->color3);
    } else {
        setValues(r, 0.0);
    }
}

void doubledAtanBelowEpsilon(ContextRecord *r, double xtemp, double ytemp) { squareBelowEpsilon(r, xtemp, ytemp, true); }
void atanBelowEpsilon(ContextRecord *r, double xtemp, double ytemp) { squareBelowEpsilon(r, xtemp, ytemp, false); }

// Where the squared modulus sits on |c| itself the logarithm is skipped, and the values of the
// previous iteration stand.
void squareLogWindow(ContextRecord *r, double xtemp, double ytemp)
{
    double q = xtemp * xtemp + ytemp * ytemp;
    work(r)->ztmp = q;
    if (!inWindow(q)) {
        setValues(r, 0.0);
        return;
    }
    double d = std::fabs(window.limit - q);
    if (d > 1e-10) {
        r->color3 = std::log(r->width / d);
        setValues(r, r->color3);
    }
}

void productLogWindow(ContextRecord *r, double xtemp, double ytemp)
{
    double q = xtemp * ytemp;
    work(r)->ztmp = q;
    setValues(r, logProximity(q, r->width, 1e-20));
}

void ratioLogWindow(ContextRecord *r, double xtemp, double ytemp)
{
    EpsilonWork *w = work(r);
    w->ratio[0] = xtemp / ytemp;
    w->ratio[1] = ytemp / xtemp;
    r->color1 = logProximity(w->ratio[0], r->width, 1e-20);
    r->color2 = logProximity(w->ratio[1], r->width, 1e-20);
}

// Keeps a value away from 0 and infinity for the logarithms of the estimate; 0 becomes -1e-20.
double clampValue(double v)
{
    if (std::fabs(v) < 1e-20)
        return v > 0.0 ? 1e-20 : -1e-20;
    if (std::fabs(v) > 1e20)
        return std::copysign(1e20, v);
    return v;
}

// One sample into the sums of its magnitudes and squares and into its extremes.
void addSample(double v, double &sumAbs, double &sumSq, double &min, double &max)
{
    sumAbs += std::fabs(v);
    sumSq += v * v;
    if (v < min)
        min = v;
    if (v > max)
        max = v;
}

void gatherValue(double &v, double &sumAbs, double &sumSq, double &max, double &min, bool first)
{
    if (first)
        max = min = v;
    v = clampValue(v);
    addSample(v, sumAbs, sumSq, min, max);
}

// Orbit coordinates of magnitude 1e-20 or less, or 1e20 or more, stay out of the statistics;
// the extremes still start from the raw first point.
void gatherOrbit(double z, double &sumAbs, double &sumSq, double &min, double &max, bool first)
{
    if (first)
        min = max = z;
    if (!(std::fabs(z) > 1e-20 && std::fabs(z) < 1e20))
        return;
    addSample(z, sumAbs, sumSq, min, max);
}

// A magnitude below the floor is raised to it, which keeps every quotient of the methods finite.
double floored(double v, double floor) { return v < floor ? floor : v; }

// The two floors of the methods, named so they can be template arguments by reference.
constexpr double modulusFloor = 1e-10, productFloor = 1e-20;

template <ValueStep step, const double &magnitudeFloor> void PLUGIN_CALL iterateWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    EpsilonWork *w = work(r);
    step(r, floored(std::fabs(r->zx), magnitudeFloor), floored(std::fabs(r->zy), magnitudeFloor));
    bool first = r->iteration == 0;
    gatherValue(r->color1, w->sumAbsValue[0], w->sumSqValue[0], w->valueXMax, w->valueXMin, first);
    gatherValue(r->color2, w->sumAbsValue[1], w->sumSqValue[1], w->valueYMax, w->valueYMin, first);
    gatherOrbit(r->zx, w->sumAbsZ[0], w->sumSqZ[0], w->zxMin, w->zxMax, first);
    gatherOrbit(r->zy, w->sumAbsZ[1], w->sumSqZ[1], w->zyMin, w->zyMax, first);
}

void PLUGIN_CALL iterateNone(void *) {}

void PLUGIN_CALL start(void *record)
{
    ContextRecord *r = fullRecord(record);
    EpsilonWork *w = work(r);
    for (int32_t &i : w->cleared364)
        i = 0;
    for (double *d : {&w->sumAbsZ[0], &w->sumAbsZ[1], &w->sumAbsValue[0], &w->sumAbsValue[1], &w->sumSqValue[0],
                      &w->sumSqValue[1], &w->orbitEstimate[0], &w->orbitEstimate[1], &w->cleared288, &w->ratio[0],
                      &w->ratio[1], &w->ztmp, &w->sumSqZ[0], &w->sumSqZ[1], &r->colorMean, &r->color1, &r->color2,
                      &r->color3})
        *d = 0.0;
    // Placeholders only: the iteration numbered 0 replaces every extreme.
    w->valueXMax = 1000.0;
    w->valueXMin = 0.0;
    w->valueYMax = 1000.0;
    w->valueYMin = 0.0;
    w->zxMax = 1000.0;
    w->zxMin = 0.0;
    w->zyMax = 1000.0;
    w->zyMin = 0.0;
    window.limit = std::sqrt(r->cx * r->cx + r->cy * r->cy);
    window.dStrands_HI = window.limit + r->width;
    window.dStrands_LO = window.limit - r->width;
    w->estimate[0] = w->estimate[1] = 1e-20;
}

// One axis of the range-over-deviation estimate over n samples, rewriting the sums and
// extremes in place: the sum becomes the mean, the sum of squares the scaled deviation.
double dimensionOf(double &sum, double &sumSq, double &max, double &min, double n)
{
    sum = sum / n;
    sumSq = sumSq / n - sum * sum;
    if (std::fabs(sumSq) < 1e-20)
        sumSq = 1e-20;
    if (std::fabs(sumSq) > 1e20)
        sumSq = 5e19;
    if (std::fabs(max - min) < 1e-20) {
        max = 3e-20;
        min = 1e-20;
    }
    if (std::fabs(max - min) > 1e20) {
        max = 1e20;
        min = 5e19;
    }
    // Rounding can leave the variance of equal samples slightly negative; it counts as tiny,
    // so the deviation stays positive and the logarithm below defined.
    if (sumSq < 1e-10)
        sumSq = 1e-10;
    sumSq = std::sqrt(sumSq / n);
    double l = -std::log(n + 1e-20);
    double h = std::log((max - min) / (sumSq * n)) / l;
    double f = h <= 0.5 ? 1.0 / (1.0 - h) : 1.0 / h;
    return 2.0 - f;
}

struct Series {
    double *sum, *sumSq, *max, *min;
};

// Both axes into 176 and 184. The series length is maxiter, however many iterations ran; with
// fewer than two there is no estimate and false is returned.
bool estimate(ContextRecord *r, Series x, Series y)
{
    EpsilonWork *w = work(r);
    w->estimate[0] = w->estimate[1] = 0.0;
    double n = r->maxiter;
    if (n <= 1.0)
        return false;
    w->estimate[0] = dimensionOf(*x.sum, *x.sumSq, *x.max, *x.min, n);
    w->estimate[1] = dimensionOf(*y.sum, *y.sumSq, *y.max, *y.min, n);
    return true;
}

void finishEstimates(ContextRecord *r)
{
    EpsilonWork *w = work(r);
    if (estimate(r, {&w->sumAbsValue[0], &w->sumSqValue[0], &w->valueXMax, &w->valueXMin},
                 {&w->sumAbsValue[1], &w->sumSqValue[1], &w->valueYMax, &w->valueYMin})) {
        r->color1 = w->estimate[0];
        r->color2 = w->estimate[1];
    }
    if (estimate(r, {&w->sumAbsZ[0], &w->sumSqZ[0], &w->zxMax, &w->zxMin}, {&w->sumAbsZ[1], &w->sumSqZ[1], &w->zyMax, &w->zyMin})) {
        w->orbitEstimate[0] = w->estimate[0];
        w->orbitEstimate[1] = w->estimate[1];
    }
}

void PLUGIN_CALL finishWithMean(void *record)
{
    ContextRecord *r = fullRecord(record);
    finishEstimates(r);
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// The atan and squared-modulus log methods leave colorMean at the 0 of start.
void PLUGIN_CALL finishWithoutMean(void *record) { finishEstimates(fullRecord(record)); }

void PLUGIN_CALL finishNone(void *record)
{
    ContextRecord *r = fullRecord(record);
    EpsilonWork *w = work(r);
    r->color1 = r->color2 = r->colorMean = 0.0;
    w->orbitEstimate[0] = w->orbitEstimate[1] = 0.0;
    w->cleared364[0] = w->cleared364[1] = 0;
}

template <PluginEntryFn finish> void PLUGIN_CALL selectWith(void *record) { fullRecord(record)->finalSlot = slotFor(finish); }

}  // namespace

// Several names promise a factor or an accumulation the method does not have; the code above
// is the behaviour, the names are display texts.
// One row per entry, as every library lays out its table: alike in shape only.
const InfoEntry Info[] = {
    {selectWith<finishNone>, start, iterateNone, "none ", " "},
    {selectWith<finishWithMean>, start, iterateWith<inverseSquareWindow, modulusFloor>, "1/(x*x+y*y) < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon);", " "},
    {selectWith<finishWithMean>, start, iterateWith<inverseSumWindow, modulusFloor>, "x*x+y*y < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon)*100;", " "},
    {selectWith<finishWithMean>, start, iterateWith<doubledAtanBelowEpsilon, modulusFloor>, "x*x+y*y < epsilon, total = fabs(atan(fabs(xtemp/ytemp))*atan(fabs(ytemp/xtemp)))*2;", " "},
    {selectWith<finishWithoutMean>, start, iterateWith<atanBelowEpsilon, modulusFloor>, "x*x+y*y < epsilon, total += .1*fabs(atan(fabs(xtemp/ytemp))*atan(fabs(ytemp/xtemp)));", " "},
    {selectWith<finishWithMean>, start, iterateWith<sumWindow, modulusFloor>, "x+y < epsilon Hi/Lo, total = fabs(1 - (dStrands_HI-ztmp)/epsilon);", " "},
    {selectWith<finishWithoutMean>, start, iterateWith<squareLogWindow, modulusFloor>, "x*x+y*y < epsilon Hi/Lo, total = log(epsilon/(fabs(limit-ztmp)));", " "},
    {selectWith<finishWithMean>, start, iterateWith<productLogWindow, productFloor>, "x*y < epsilon Hi/Lo, total = log(epsilon/(fabs(limit-ztmp)));", " "},
    {selectWith<finishWithMean>, start, iterateWith<ratioLogWindow, productFloor>, "x/y < epsilon Hi/Lo, total += .2*log(epsilon/(fabs(limit-xtmp)));", " "},
};
PLUGIN_ENTRY_COUNT(Info);
