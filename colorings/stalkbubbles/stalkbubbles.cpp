// Stalks, rings and bubbles colorings with per-orbit histories. Every iteration stores the
// entry's two test values, and mostly |zx| and |zy|, into four arrays the library allocates and
// keeps in the record; after the orbit a range-over-deviation dimension of each array becomes
// the pixel's colour values.
#include "colorings/stalks/stalk_rules.h"
#include "contract/buffer_handles.h"
#include "contract/plugin_library.h"
#include "contract/plugin_slots.h"
#include "dialogs/clamping_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// The work area as this library lays it out (record offsets in the comments). Arrays of two
// hold the x value, then the y value.
struct BubblesWork {
    double secondDimension[2];  // 176 start 1e-20; after the orbit 2 - D of the second histories
    double secondMean[2];       // 192 sums, then means, of the second histories
    double firstMean[2];        // 208 sums, then means, of the first histories
    double firstDeviation[2];   // 224 deviation values of the first histories
    double secondMinX, secondMaxX;  // 240
    double secondMinY, secondMaxY;  // 256
    double secondD[2];          // 272 D of the second histories
    double cleared288;          // 288 only cleared
    double scratch[2];          // 296 per-entry scratch
    double ztmp;                // 312 the entry's per-iteration test quantity
    double secondDeviation[2];  // 320
    double xtest, ytest;        // 336 the pair the store step stores
    uint8_t unused352[364 - 352];
    int32_t cleared364[2];      // 364 only cleared
    uint8_t unused372[376 - 372];
    double outerRing;           // 376 |c| + width
    double innerRing;           // 384 |c| - width
    int32_t allocatedFlag;      // 392 select 0; start 1 once it has set up the histories
    int32_t allocatedCount;     // 396 the maxiter the histories were set up for
    PluginWord history[4];      // 400 pXTemp, pYTemp, pXTemp_0, pYTemp_0: buffer handles
    uint8_t unused416[432 - 416];
    double firstMaxX, firstMinX;  // 432
    double firstMaxY, firstMinY;  // 448
};

#define WORK_AT(field, off) static_assert(176 + offsetof(BubblesWork, field) == (off), #field " must sit at " #off)
WORK_AT(secondDimension, 176);
WORK_AT(secondMean, 192);
WORK_AT(firstMean, 208);
WORK_AT(firstDeviation, 224);
WORK_AT(secondMinX, 240);
WORK_AT(secondMaxX, 248);
WORK_AT(secondMinY, 256);
WORK_AT(secondMaxY, 264);
WORK_AT(secondD, 272);
WORK_AT(cleared288, 288);
WORK_AT(scratch, 296);
WORK_AT(ztmp, 312);
WORK_AT(secondDeviation, 320);
WORK_AT(xtest, 336);
WORK_AT(ytest, 344);
WORK_AT(cleared364, 364);
WORK_AT(outerRing, 376);
WORK_AT(innerRing, 384);
WORK_AT(allocatedFlag, 392);
WORK_AT(allocatedCount, 396);
WORK_AT(history, 400);
WORK_AT(firstMaxX, 432);
WORK_AT(firstMinX, 440);
WORK_AT(firstMaxY, 448);
WORK_AT(firstMinY, 456);
#undef WORK_AT
static_assert(sizeof(BubblesWork) == 464 - 176, "the overlay spans the work area");

BubblesWork *work(ContextRecord *r) { return workArea<BubblesWork>(r); }

// ---- the history arrays ----------------------------------------------------------------------

// The names the out-of-memory message gives the four arrays, in allocation order.
const char *const historyNames[4] = {"v->pXTemp", "v->pYTemp", "v->pXTemp_0", "v->pYTemp_0"};

// Longest history kept: 512 MiB per array. A larger maxiter is refused like a failed
// allocation, so no byte count can overflow and no host value can claim most of the memory.
constexpr size_t maxHistoryLength = size_t(1) << 26;

// Each array is preceded by its length, so the store step and the statistics are bounded by
// the memory itself, whatever maxiter or iteration the record holds by then.
PluginWord issueHistory(size_t length)
{
    if (length > maxHistoryLength)
        return 0;
    uint64_t *block = static_cast<uint64_t *>(std::malloc(sizeof(uint64_t) + length * sizeof(double)));
    if (!block)
        return 0;
    *block = length;
    PluginWord handle = bufferHandleIssue(block + 1);
    if (!handle)
        std::free(block);
    return handle;
}

size_t historyLength(const double *values) { return size_t(reinterpret_cast<const uint64_t *>(values)[-1]); }

// The four arrays of a record: all of them, or none (length 0).
struct Histories {
    double *values[4];
    size_t length;
};

Histories histories(const BubblesWork *w)
{
    Histories h{};
    size_t length = maxHistoryLength;
    for (int i = 0; i < 4; ++i) {
        h.values[i] = static_cast<double *>(bufferHandleGet(w->history[i]));
        if (!h.values[i])
            return {};
        length = std::min(length, historyLength(h.values[i]));
    }
    h.length = length;
    return h;
}

// The release callback: frees the arrays and nulls their handles; the flag and count stay.
void PLUGIN_CALL release(void *record)
{
    for (PluginWord &handle : work(fullRecord(record))->history) {
        if (void *values = bufferHandleRetire(handle))
            std::free(static_cast<uint64_t *>(values) - 1);
        handle = 0;
    }
}

void reportOutOfMemory(const char *array)
{
#if defined(_WIN32)
    MessageBoxA(nullptr, array, "out of memory", MB_OK);
#else
    std::fprintf(stderr, "out of memory: %s\n", array);
#endif
}

// Whether the record already holds arrays of maxiter elements for this use of the entry.
bool holdsHistoriesFor(const BubblesWork *w, int32_t maxiter)
{
    return w->allocatedFlag != 0 && w->allocatedCount == maxiter && maxiter > 0 && histories(w).length == size_t(maxiter);
}

// Releases what an earlier start set up, through the record's release slot as a host would, and
// allocates four arrays of maxiter elements. On a failure the message names the array, and all
// four handles are null again. A maxiter of 0 or less needs no arrays.
void allocateHistories(ContextRecord *r)
{
    BubblesWork *w = work(r);
    if (w->allocatedFlag != 0)
        if (PluginEntryFn releaseFn = reinterpret_cast<PluginEntryFn>(pluginSlotDecode(Info, r->releaseSlot)))
            releaseFn(r);
    w->allocatedFlag = 1;
    for (PluginWord &handle : w->history)
        handle = 0;
    w->allocatedCount = r->maxiter;
    if (r->maxiter <= 0)
        return;
    for (int i = 0; i < 4; ++i) {
        w->history[i] = issueHistory(size_t(r->maxiter));
        if (!w->history[i]) {
            reportOutOfMemory(historyNames[i]);
            release(r);
            return;
        }
    }
}

void PLUGIN_CALL start(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubblesWork *w = work(r);
    w->cleared364[0] = w->cleared364[1] = 0;
    for (double *d : {&r->color3, &r->color2, &r->color1, &w->cleared288, &w->secondD[1], &w->secondD[0], &w->ztmp,
                      &w->scratch[1], &w->scratch[0], &r->colorMean, &w->firstDeviation[0], &w->firstDeviation[1],
                      &w->firstMean[0], &w->firstMean[1], &w->secondDeviation[0], &w->secondDeviation[1],
                      &w->secondMean[0], &w->secondMean[1]})
        *d = 0.0;
    // Placeholders: the statistics start every extreme from element 0.
    w->firstMaxX = w->firstMaxY = w->secondMaxX = w->secondMaxY = 10.0;
    w->firstMinX = w->firstMinY = w->secondMinX = w->secondMinY = 0.0;
    double m = r->cx * r->cx + r->cy * r->cy;
    if (m >= 1.1754943508222875e-38)
        m = std::sqrt(m);
    w->outerRing = m + r->width;
    w->innerRing = m - r->width;
    w->secondDimension[0] = w->secondDimension[1] = 1e-20;
    if (!holdsHistoriesFor(w, r->maxiter))
        allocateHistories(r);
    Histories h = histories(w);
    for (double *values : h.values)
        std::fill(values, values + h.length, 0.0);
}

// ---- the store step ----------------------------------------------------------------------------

enum Pair { firstPair = 0, secondPair = 2 };

// Keeps every stored value positive and finite for the logarithm of the statistics.
double storable(double v)
{
    if (!(v >= 1e-20))
        return 1e-20;
    return v > 1e20 ? 1e20 : v;
}

// xtest and ytest into element `iteration` of one pair of arrays; an index outside the arrays
// stores nothing.
void storeTests(ContextRecord *r, Pair pair)
{
    BubblesWork *w = work(r);
    Histories h = histories(w);
    if (r->iteration < 0 || size_t(r->iteration) >= h.length)
        return;
    h.values[pair][r->iteration] = storable(w->xtest);
    h.values[pair + 1][r->iteration] = storable(w->ytest);
}

// ---- per-entry test values -------------------------------------------------------------------

double lowClamped(double v) { return v < 1e-20 ? 1e-20 : v; }
double highClamped(double v) { return v > 1e20 ? 1e20 : v; }
double clamped(double v) { return highClamped(lowClamped(v)); }

// One step of an entry's iterate: sets xtest and ytest (and whatever the method keeps besides).
typedef void (*TestStep)(ContextRecord *r, BubblesWork *w);

void absolutes(ContextRecord *r, BubblesWork *w)
{
    w->xtest = std::fabs(r->zx);
    w->ytest = std::fabs(r->zy);
}

void swappedTests(ContextRecord *, BubblesWork *w) { std::swap(w->xtest, w->ytest); }

void sameTests(ContextRecord *, BubblesWork *) {}

// The y quotient divides by the new xtest, so it comes out as |zy|^2/|zx|.
void clampedQuotients(ContextRecord *r, BubblesWork *w)
{
    w->xtest = clamped(std::fabs(r->zx));
    w->ytest = clamped(std::fabs(r->zy));
    w->xtest = stalks::quotientTest(w->xtest, w->ytest);
    w->ytest = stalks::quotientTest(w->ytest, w->xtest);
}

void clampedSquareQuotients(ContextRecord *r, BubblesWork *w)
{
    w->xtest = clamped(std::fabs(r->zx));
    w->ytest = clamped(std::fabs(r->zy));
    w->xtest = stalks::squareQuotientTest(w->xtest, w->ytest);
    w->ytest = stalks::squareQuotientTest(w->ytest, w->xtest);
}

void squares(ContextRecord *r, BubblesWork *w)
{
    w->xtest = r->zx * r->zx;
    w->ytest = r->zy * r->zy;
}

void squarePlusOther(ContextRecord *r, BubblesWork *w)
{
    w->xtest = r->zx * r->zx + std::fabs(r->zy);
    w->ytest = r->zy * r->zy + std::fabs(r->zx);
}

void mixedSquarePlusOther(ContextRecord *r, BubblesWork *w)
{
    w->xtest = r->zx * r->zx + std::fabs(r->zy);
    w->ytest = r->zy * r->zx + std::fabs(r->zx);
}

void sumOfSquares(ContextRecord *r, BubblesWork *w)
{
    w->xtest = r->zx * r->zx + r->zy * r->zy;
    w->ytest = w->xtest;
}

double cubeSum(const ContextRecord *r) { return std::fabs(r->zx * r->zx * r->zx + r->zy * r->zy * r->zy); }

void absoluteCubeSum(ContextRecord *r, BubblesWork *w)
{
    w->xtest = cubeSum(r);
    w->ytest = w->xtest;
}

// A zero divisor gives an infinity (or NaN for 0/0), which the store step turns into a bound.
void inverseSquareQuotients(ContextRecord *r, BubblesWork *w)
{
    w->xtest = stalks::quotientTest(r->zx, r->zy * r->zy);
    w->ytest = stalks::quotientTest(r->zy, r->zx * r->zx);
}

void halfQuotients(ContextRecord *r, BubblesWork *w)
{
    double a = lowClamped(std::fabs(r->zx));
    double b = lowClamped(std::fabs(r->zy));
    w->xtest = a / (b + b);
    w->ytest = b / (a + a);
}

// Entries 12 to 16 start from the low-clamped absolutes.
void lowClampedAbsolutes(ContextRecord *r, BubblesWork *w)
{
    w->xtest = lowClamped(std::fabs(r->zx));
    w->ytest = lowClamped(std::fabs(r->zy));
}

// Inverse rings: k/|z|^2 inside the ring around |c| colours the point by its depth. The
// statistics overwrite these colours whenever the histories exist.
template <int k> void inverseRing(ContextRecord *r, BubblesWork *w)
{
    lowClampedAbsolutes(r, w);
    w->ztmp = k / (w->xtest * w->xtest + w->ytest * w->ytest);
    if (w->ztmp < w->outerRing && w->ztmp > w->innerRing) {
        r->color2 = stalks::closeness(w->ztmp, r->width);
        r->color1 = r->color2;
    }
}

void bubble(ContextRecord *r, BubblesWork *w)
{
    if (stalks::isHit(w->ztmp, r->width)) {
        r->color3 = stalks::closeness(w->ztmp, r->width);
        r->color2 = r->color3;
        r->color1 = r->color3;
    }
}

void pointyBubble(ContextRecord *r, BubblesWork *w)
{
    lowClampedAbsolutes(r, w);
    w->ztmp = w->xtest * w->ytest;
    bubble(r, w);
}

void roundBubble(ContextRecord *r, BubblesWork *w)
{
    lowClampedAbsolutes(r, w);
    w->ztmp = cubeSum(r);
    bubble(r, w);
}

// The quotients plus twice the product; a sum below the width replaces its test value by the
// sum's depth.
void pointyBubbleExtension(ContextRecord *r, BubblesWork *w)
{
    lowClampedAbsolutes(r, w);
    w->ztmp = 2.0 * (w->xtest * w->ytest);
    w->scratch[0] = w->xtest / w->ytest + w->ztmp;
    w->scratch[1] = w->ytest / w->xtest + w->ztmp;
    if (stalks::isHit(w->scratch[0], r->width))
        w->xtest = stalks::closeness(w->scratch[0], r->width);
    if (stalks::isHit(w->scratch[1], r->width))
        w->ytest = stalks::closeness(w->scratch[1], r->width);
}

template <TestStep first, TestStep second> void PLUGIN_CALL iterateWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubblesWork *w = work(r);
    first(r, w);
    storeTests(r, firstPair);
    second(r, w);
    storeTests(r, secondPair);
}

void PLUGIN_CALL iterateNone(void *) {}

// ---- the dimension statistics ------------------------------------------------------------------

// Record fields one array's statistics leave behind.
struct Series {
    double *mean, *max, *min, *deviation;
};

// D of the first n values of an array: the range over n times the deviation, through a
// logarithm. A range below 1e-20 and a deviation below the floor take substitutes, so the
// logarithm always sees a positive finite argument.
double historyDimension(const double *values, size_t n, Series s, double deviationFloor)
{
    const double count = double(n);
    double sum = 0.0, min = values[0], max = values[0];
    for (size_t i = 0; i < n; ++i) {
        sum += values[i];
        min = std::min(min, values[i]);
        max = std::max(max, values[i]);
    }
    const double mean = sum / count;
    double deviation = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double d = std::fabs(values[i] - mean);
        deviation += d * d;
    }
    deviation = deviation / count;
    if (std::fabs(max - min) < 1e-20) {
        max = 2.9999999999999997e-20;
        min = 1e-20;
    }
    if (deviation < deviationFloor)
        deviation = deviationFloor;
    // Divided by n a second time: the deviation value is sqrt(sum of d^2) / n.
    deviation = std::sqrt(deviation / count);
    *s.mean = mean;
    *s.max = max;
    *s.min = min;
    *s.deviation = deviation;
    return stalks::dimensionOf(std::log(std::fabs(max - min) / (count * deviation)));
}

// Both pairs of arrays over the iterations the orbit ran (at most the arrays' length). With
// no iteration the results are those of start.
void dimensionStatistics(ContextRecord *r)
{
    BubblesWork *w = work(r);
    Histories h = histories(w);
    if (!h.length)
        return;
    if (r->iteration < 1) {
        start(r);
        return;
    }
    const size_t n = std::min(size_t(r->iteration), h.length);
    r->color1 = 2.0 - historyDimension(h.values[0], n, {&w->firstMean[0], &w->firstMaxX, &w->firstMinX, &w->firstDeviation[0]}, 1e-20);
    r->color2 = 2.0 - historyDimension(h.values[1], n, {&w->firstMean[1], &w->firstMaxY, &w->firstMinY, &w->firstDeviation[1]}, 1e-20);
    w->secondD[0] = historyDimension(h.values[2], n, {&w->secondMean[0], &w->secondMaxX, &w->secondMinX, &w->secondDeviation[0]}, 1e-10);
    w->secondD[1] = historyDimension(h.values[3], n, {&w->secondMean[1], &w->secondMaxY, &w->secondMinY, &w->secondDeviation[1]}, 1e-10);
    w->secondDimension[0] = 2.0 - w->secondD[0];
    w->secondDimension[1] = 2.0 - w->secondD[1];
}

void PLUGIN_CALL finishDimensions(void *record) { dimensionStatistics(fullRecord(record)); }

// Both colour values end up holding the larger one.
void PLUGIN_CALL finishEqualised(void *record)
{
    ContextRecord *r = fullRecord(record);
    dimensionStatistics(r);
    r->color1 = r->color2 = stalks::larger(r->color1, r->color2);
}

void PLUGIN_CALL finishNone(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubblesWork *w = work(r);
    r->color1 = r->color2 = r->colorMean = 0.0;
    w->secondD[0] = w->secondD[1] = 0.0;
    w->cleared364[0] = w->cleared364[1] = 0;
}

// ---- select ------------------------------------------------------------------------------------

// The dialogs return the platform's result itself: 1 for OK, 0 for cancel, -1 when none can be
// shown.
constexpr PluginDialogFn magnifyDialog = dlg::platformResultCallback<dlg::magnifyOnly>;
constexpr PluginDialogFn radiusDialog = dlg::platformResultCallback<dlg::radiusMagnify>;

// The next start sets up fresh histories; arrays still held are the release callback's to free.
template <PluginEntryFn finish, PluginDialogFn dialog> void PLUGIN_CALL selectWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->finalSlot = slotFor(finish);
    r->contractVersion = PLUGIN_CONTRACT_STAMP;
    work(r)->allocatedFlag = 0;
    r->releaseSlot = slotFor(&release);
    r->dialogSlot = slotFor(dialog);
}

}  // namespace

// The names are display texts carried over from the stalks family; the iterate column is the
// behaviour.
const InfoEntry Info[] = {
    {selectWith<finishNone, magnifyDialog>, start, iterateNone, "none ", " "},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<clampedQuotients, absolutes>, "stalks counting fabs(zx) ", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<squares, absolutes>, "stalks counting Vuxel fabs(zx/zy) ", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<clampedQuotients, absolutes>, "stalks counting fabs((zx*zx)/zy) ", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<squarePlusOther, absolutes>, "bubbles, fabs(zx*zx*zx) + fabs(zy*zy*zy)", " "},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<clampedSquareQuotients, absolutes>, "stalks counting fabs(zx)/fabs(cy)", " "},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<mixedSquarePlusOther, absolutes>, "stalks counting fabs(cy*zx)/fabs(zy)", " "},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<sumOfSquares, absolutes>, "stalks counting extension I, ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp ", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<absoluteCubeSum, absolutes>, "stalks counting extension II, ztmp = fabs(zx*zx) + fabs(zy*zy) ; fabs(zx/zy)+ztmp ", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<inverseSquareQuotients, swappedTests>, "rings", " "},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<absolutes, swappedTests>, "v->ztmp = 1/(fabs(x) + fabs(y)); inverse rectangles", ""},
    {selectWith<finishDimensions, magnifyDialog>, start, iterateWith<halfQuotients, absolutes>, "stalks, x*y ", "Credit: the authors of the stalks colorings"},
    {selectWith<finishDimensions, radiusDialog>, start, iterateWith<inverseRing<2>, sameTests>, "stalks, 2/sum_sqrs, Inverse Rings ", ""},
    {selectWith<finishDimensions, radiusDialog>, start, iterateWith<inverseRing<1>, sameTests>, "stalks, 1/sum_sqrs, Inverse Rings ", ""},
    {selectWith<finishDimensions, radiusDialog>, start, iterateWith<pointyBubble, sameTests>, "zx*zy; pointy bubbles", ""},
    {selectWith<finishDimensions, radiusDialog>, start, iterateWith<roundBubble, sameTests>, "zx*zx+zy*zy; round bubbles", " "},
    {selectWith<finishEqualised, radiusDialog>, start, iterateWith<pointyBubbleExtension, absolutes>, "zx*zy+zy; pointy bubbles extension", " "},
};
PLUGIN_ENTRY_COUNT(Info);
