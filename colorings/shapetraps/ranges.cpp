// Where the orbit's values fall. range-lite: the first and last orbit points whose squared
// modulus lies in a band, by magnitude or angle. pythagorean-triple: how near x, y and
// x^2 + y^2 come to whole numbers together, by the closest or furthest approach or by means.
#include "shapetraps.h"

#include <cfloat>
#include <cmath>

namespace shapetraps {

namespace {

// One pixel's state for range-lite: rangeStart clears it and sets the band, rangeIterate stores
// the points that fall inside, and rangeFinal turns one stored value into the colour. The first
// pair is written once, the last pair at each point in the band. rangeFinal overwrites the value
// it reads with its fraction, so a second call without a new start would convert it twice.
struct RangeWork {
    float low;              // 176 center - width / 2
    float center;           // 180
    float width;            // 184
    float high;             // 188 center + width / 2
    float m;                // 192 squared modulus of the latest point
    float twoPi;            // 196
    float lastMag;          // 200
    float firstMag;         // 204
    uint8_t unused208[16];
    float lastAngle;        // 224
    float firstAngle;       // 228
    uint8_t unused232[104];
    int32_t inBand;         // 336 in-band iterations
    int32_t colorMode;      // 340
};
// The unused arrays fill the gaps between fields; a field that shifts from its record offset stops
// the build here.
SHAPETRAPS_AT(RangeWork, m, 192);
SHAPETRAPS_AT(RangeWork, firstMag, 204);
SHAPETRAPS_AT(RangeWork, lastAngle, 224);
SHAPETRAPS_AT(RangeWork, firstAngle, 228);
SHAPETRAPS_AT(RangeWork, inBand, 336);
SHAPETRAPS_AT(RangeWork, colorMode, 340);

// Maps low to 0 and high to 1: with center 4 and width 2 the band is 3 to 5, and m = 4.5 gives
// 0.75.
float bandFraction(const RangeWork *w, float m) { return (m - w->low) / (w->high - w->low); }

// The offsets and d carry over between iterations, because an unknown rounding or distance type
// leaves them as they were. Iteration numbers count from 1, so 0 means that no extreme was
// recorded.
struct TripleWork {
    float minX, minY;       // 176 z at the minimum
    float maxX, maxY;       // 184 z at the maximum
    float dx, dy, dr;       // 192 offsets of x, y and x^2 + y^2 from whole numbers
    float d;                // 204 combined distance
    uint8_t unused208[16];
    float minimum;          // 224
    float maximum;          // 228
    float sum;              // 232
    float product;          // 236
    double mean;            // 240 arithmetic mean of the combination modes
    double geometricMean;   // 248
    double p;               // 256 the Power
    uint8_t unused264[72];
    int32_t count;          // 336
    int32_t minIteration;   // 340
    int32_t maxIteration;   // 344
    int32_t rounding;       // 348 units group
    int32_t distance;       // 352 tens group
    int32_t colorMode;      // 356 hundreds group
};
SHAPETRAPS_AT(TripleWork, maxX, 184);
SHAPETRAPS_AT(TripleWork, dx, 192);
SHAPETRAPS_AT(TripleWork, dr, 200);
SHAPETRAPS_AT(TripleWork, d, 204);
SHAPETRAPS_AT(TripleWork, minimum, 224);
SHAPETRAPS_AT(TripleWork, product, 236);
SHAPETRAPS_AT(TripleWork, mean, 240);
SHAPETRAPS_AT(TripleWork, geometricMean, 248);
SHAPETRAPS_AT(TripleWork, p, 256);
SHAPETRAPS_AT(TripleWork, count, 336);
SHAPETRAPS_AT(TripleWork, rounding, 348);
SHAPETRAPS_AT(TripleWork, colorMode, 356);

// |v - the whole number the rounding type picks|. "round" adds 0.5 and truncates toward zero,
// so negative values round up (-1.2 goes to 0). An unknown type keeps the previous offset.
void integerOffset(float &offset, double v, int32_t rounding)
{
    // For 2.7 the four types give 0.3, 0.7, 0.3 and 0.7; for -1.2 they give 1.2, 0.2, 0.2 and 0.8.
    switch (rounding) {
    case 0:
        offset = std::fabs(float(v - std::trunc(v + 0.5)));
        break;
    case 1:
        offset = std::fabs(float(v - std::trunc(v)));
        break;
    case 2:
        offset = std::fabs(float(v - std::ceil(v)));
        break;
    case 3:
        offset = std::fabs(float(v - std::floor(v)));
        break;
    }
}

// An unknown distance type keeps the previous distance.
void combineOffsets(TripleWork *w)
{
    switch (w->distance) {
    case 0:
        // With p = 2 this is the Euclidean length: offsets 0.3, 0.4 and 0 give 0.5.
        w->d = float(std::pow(std::pow(w->dr, w->p) + std::pow(w->dy, w->p) + std::pow(w->dx, w->p), 1.0 / w->p));
        break;
    case 1:
        w->d = std::fmin(std::fmin(w->dr, w->dx), w->dy);
        break;
    case 2:
        w->d = std::fmax(std::fmax(w->dr, w->dx), w->dy);
        break;
    case 3:
        w->d = w->dr + w->dy + w->dx;
        break;
    case 4:
        // Geometric mean of the offsets: 0.1, 0.2 and 0.4 multiply to 0.008, whose cube root is
        // 0.2. A single offset of 0 makes d 0.
        w->d = float(std::pow(double(w->dr * w->dy * w->dx), 0.3333333333333333));
        break;
    }
}

// The count-th root of the product, taken through logarithms: 0.125 after 3 iterations gives 0.5.
// The product must be above 0, which both callers ensure by raising it to at least FLT_MIN.
double geometricMean(float product, int32_t count) { return std::exp(std::log(double(product)) / count); }

}  // namespace

void PLUGIN_CALL rangeStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    RangeWork *w = clearedWork<RangeWork>(r);
    w->colorMode = wholeModeCode(r->modeCode);
    w->center = float(r->param2);
    w->width = float(r->width);
    w->low = w->center - w->width / 2.0f;
    w->high = w->center + w->width / 2.0f;
    w->twoPi = float(2.0 * pi);
}

void PLUGIN_CALL rangeIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    RangeWork *w = workArea<RangeWork>(r);
    w->m = float(r->zx * r->zx + r->zy * r->zy);
    // Both ends belong to the band. The negated form also turns away a NaN modulus, and a negative
    // width puts low above high, so no point passes.
    if (!(w->low <= w->m && w->m <= w->high))
        return;
    w->lastMag = w->m;
    ++w->inBand;
    // The real part comes first, so the angle runs from the imaginary axis: z = 1 gives pi / 2, a
    // quarter turn.
    w->lastAngle = float(std::atan2(r->zx, r->zy));
    if (w->inBand == 1) {
        w->firstAngle = w->lastAngle;
        w->firstMag = w->m;
    }
}

void PLUGIN_CALL rangeFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    RangeWork *w = workArea<RangeWork>(r);
    // Without a point in the band the stored values are still the zeros from the clearing, not
    // measurements.
    if (w->inBand == 0) {
        setColour(r, 0.0);
        return;
    }
    switch (w->colorMode) {
    case 0:
        setColour(r, w->firstMag = bandFraction(w, w->firstMag));
        break;
    case 1:
        setColour(r, w->lastMag = bandFraction(w, w->lastMag));
        break;
    case 2:
        setColour(r, w->firstAngle = turnOf(w->firstAngle, w->twoPi));
        break;
    case 3:
        setColour(r, w->lastAngle = turnOf(w->lastAngle, w->twoPi));
        break;
    }
}

void PLUGIN_CALL tripleStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    TripleWork *w = clearedWork<TripleWork>(r);
    int32_t g[3];
    modeGroups(r->modeCode, g, 3);
    w->rounding = g[0];
    w->distance = g[1];
    w->colorMode = g[2];
    w->minimum = hugeStart;
    // A cleared product would stay 0 through every multiplication. The maximum and the sum can
    // start from the cleared 0, since d is built from absolute offsets.
    w->product = 1.0f;
    w->p = r->width;
}

void PLUGIN_CALL tripleIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    TripleWork *w = workArea<TripleWork>(r);
    ++w->count;
    integerOffset(w->dr, r->zx * r->zx + r->zy * r->zy, w->rounding);
    integerOffset(w->dx, r->zx, w->rounding);
    integerOffset(w->dy, r->zy, w->rounding);
    // All three offsets must belong to the current point before they are combined.
    combineOffsets(w);
    w->sum += w->d;
    w->product *= w->d;
    if (w->d < w->minimum) {
        w->minimum = w->d;
        w->minIteration = w->count;
        w->minX = float(r->zx);
        w->minY = float(r->zy);
    }
    // Tested apart from the minimum, since the first distance usually sets both. The strict tests
    // keep the earliest of equal distances.
    if (w->d > w->maximum) {
        w->maximum = w->d;
        w->maxIteration = w->count;
        w->maxX = float(r->zx);
        w->maxY = float(r->zy);
    }
}

void PLUGIN_CALL tripleFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    TripleWork *w = workArea<TripleWork>(r);
    switch (w->colorMode) {
    case 0:
        setColour(r, w->minimum);
        break;
    case 1:
        setColour(r, w->minIteration * 0.01);
        break;
    case 2:
        setColour(r, turnFraction(w->minX, w->minY));
        break;
    case 3:
        setColour(r, w->maximum);
        break;
    case 4:
        setColour(r, w->maxIteration * 0.01);
        break;
    case 5:
        setColour(r, turnFraction(w->maxX, w->maxY));
        break;
    case 6:
        // Neither value is negative, and with the minimum no larger than the maximum the result
        // runs from 0 to 0.125, reached when they are equal.
        setColour(r, turnFraction(w->minimum, w->maximum));
        break;
    case 7:
        setColour(r, w->mean = w->sum / w->count);
        break;
    case 8:
        // Many factors below 1 can underflow the float product to 0, whose logarithm is infinite.
        // At the floor the result depends on count alone: about 0.42 after 100 iterations.
        if (w->product < FLT_MIN)
            w->product = FLT_MIN;
        setColour(r, w->geometricMean = geometricMean(w->product, w->count));
        break;
    case 9:
        w->mean = w->sum / w->count;
        w->geometricMean = geometricMean(std::fmax(w->product, FLT_MIN), w->count);
        setColour(r, turnFraction(w->mean, w->geometricMean));
        break;
    }
}

}  // namespace shapetraps
