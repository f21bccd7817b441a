// Shape traps: colorings that measure, at every iteration, how near the orbit comes to a figure
// (astroid, five-pointed star, conic, polar curve, spiral), to a band of magnitudes, to integer
// points, or that colour by Truchet tiles, orbit statistics and a bubble test. Every entry keeps
// its per-pixel state in 32-bit floats and ints of the work area and has a parameter dialog.
#include "colorings/traps/trap_rules.h"
#include "contract/plugin_library.h"
#include "contract/saturate.h"
#include "descriptions.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using traps::clampGroup;
using traps::modeGroups;
using traps::modulus;
using traps::wholeModeCode;
using traps::writeColours;

constexpr double pi = 3.14159265358979323846;
constexpr float hugeStart = 1.0e12f;  // 999999995904.0: start of the smallest measure so far

// atan2(y, x), with a fixed answer where x is too small to divide by.
double arg(double x, double y)
{
    if (std::fabs(x) <= DBL_MIN)
        return y == 0.0 ? 0.0 : y < 0.0 ? -pi / 2 : pi / 2;
    return std::atan2(y, x);
}

// The angle colour modes: atan2 with the real part first, as a fraction of a turn in [0, 1).
double turnFraction(double a, double b)
{
    double phi = std::atan2(a, b) / pi;
    if (phi < 0.0)
        phi += 2.0;
    return phi * 0.5;
}

// The draw-figure colour: |ln| of a measure, kept away from 0.
double logMeasure(double m) { return std::fabs(std::log(std::fmax(std::fabs(m), double(FLT_MIN)))); }

float power(float base, float exponent) { return float(std::pow(double(base), double(exponent))); }

void setColour(ContextRecord *r, double v) { writeColours(r, v, v); }

// The entry's work area, cleared: start sets only what is not 0.
template <class W> W *clearedWork(ContextRecord *r)
{
    std::memset(r->work.bytes, 0, sizeof(W));
    return workArea<W>(r);
}

#define WORK_AT(type, field, off) static_assert(176 + offsetof(type, field) == (off), #type "." #field " must sit at " #off)

// ---- figure traps: astroid, 5star, conic-lite, polar-curves ---------------------------------

struct AstroidWork {
    float one;              // 176
    float exponent;         // 180 e
    uint8_t unused184[4];
    float x, y;             // 188 |zx|, |zy| (the host point in colour mode 4)
    float k;                // 196 1^e: the curve |x|^e + |y|^e = k
    float measure;          // 200 latest measure
    float best;             // 204 smallest measure so far
    uint8_t unused208[16];
    double hitX, hitY;      // 224 z at the nearest approach
    uint8_t unused240[96];
    int32_t count;          // 336 iterate calls
    int32_t nearCount;      // 340 iterations nearer than Near
    int32_t hitIteration;   // 344 count at the nearest approach
    int32_t colorMode;      // 348
    uint8_t unused352[20];
    int32_t trapped;        // 372
};
WORK_AT(AstroidWork, exponent, 180);
WORK_AT(AstroidWork, x, 188);
WORK_AT(AstroidWork, k, 196);
WORK_AT(AstroidWork, best, 204);
WORK_AT(AstroidWork, hitX, 224);
WORK_AT(AstroidWork, hitY, 232);
WORK_AT(AstroidWork, count, 336);
WORK_AT(AstroidWork, colorMode, 348);
WORK_AT(AstroidWork, trapped, 372);

struct StarWork {
    uint8_t unused176[12];
    float x, y;             // 188
    uint8_t unused196[4];
    float measure;          // 200
    float best;             // 204
    uint8_t unused208[16];
    float twoPi;            // 224
    uint8_t unused228[4];
    float theta;            // 232 angle of the latest point, in [0, 2 pi]
    float bound[10];        // 236 sector j: bound[j] < theta <= bound[j + 1]
    float vertex[5][2];     // 276 the star's points
    float hitX, hitY;       // 316
    float size;             // 324
    uint8_t unused328[8];
    int32_t count;          // 336
    int32_t nearCount;      // 340
    int32_t hitIteration;   // 344
    int32_t colorMode;      // 348
    int32_t trapped;        // 352
};
WORK_AT(StarWork, x, 188);
WORK_AT(StarWork, measure, 200);
WORK_AT(StarWork, twoPi, 224);
WORK_AT(StarWork, theta, 232);
WORK_AT(StarWork, bound, 236);
WORK_AT(StarWork, vertex, 276);
WORK_AT(StarWork, hitX, 316);
WORK_AT(StarWork, size, 324);
WORK_AT(StarWork, count, 336);
WORK_AT(StarWork, trapped, 352);

struct ConicWork {
    uint8_t unused176[12];
    float x, y;             // 188
    uint8_t unused196[4];
    float measure;          // 200
    float best;             // 204
    uint8_t unused208[24];
    float quarterPi;        // 232 the line's angle
    uint8_t unused236[4];
    float A, B, C, D;       // 240 Q(x, y) = A x^2 + B x + C y^2 + D y + E
    uint8_t unused256[4];
    float E;                // 260
    float aa, bb;           // 264 a^2, b^2
    float fortyFive;        // 272 the line's angle in degrees
    uint8_t unused276[4];
    float a, b;             // 280 X-axis, Y-axis
    uint8_t unused288[28];
    float hitX, hitY;       // 316
    uint8_t unused324[12];
    int32_t count;          // 336
    int32_t nearCount;      // 340
    int32_t hitIteration;   // 344
    int32_t colorMode;      // 348
    int32_t type;           // 352
    uint8_t unused356[16];
    int32_t trapped;        // 372
};
WORK_AT(ConicWork, x, 188);
WORK_AT(ConicWork, quarterPi, 232);
WORK_AT(ConicWork, A, 240);
WORK_AT(ConicWork, D, 252);
WORK_AT(ConicWork, E, 260);
WORK_AT(ConicWork, aa, 264);
WORK_AT(ConicWork, fortyFive, 272);
WORK_AT(ConicWork, a, 280);
WORK_AT(ConicWork, hitX, 316);
WORK_AT(ConicWork, count, 336);
WORK_AT(ConicWork, type, 352);
WORK_AT(ConicWork, trapped, 372);

struct PolarWork {
    uint8_t unused176[24];
    float measure;          // 200
    float best;             // 204
    uint8_t unused208[16];
    float twoPi;            // 224
    uint8_t unused228[4];
    float theta;            // 232
    float s;                // 236 the curve's function of n theta, kept for unknown functions
    float one;              // 240
    float frequency;        // 244 n
    float exponent;         // 248 p
    float offset;           // 252 added to the radius
    uint8_t unused256[60];
    float hitX, hitY;       // 316
    uint8_t unused324[12];
    int32_t count;          // 336
    int32_t nearCount;      // 340
    int32_t hitIteration;   // 344
    int32_t colorMode;      // 348
    int32_t function;       // 352 0 sin, 1 cos, 2 tan, 3 exp
    int32_t intOne;         // 356
    uint8_t unused360[12];
    int32_t trapped;        // 372
};
WORK_AT(PolarWork, measure, 200);
WORK_AT(PolarWork, twoPi, 224);
WORK_AT(PolarWork, theta, 232);
WORK_AT(PolarWork, one, 240);
WORK_AT(PolarWork, offset, 252);
WORK_AT(PolarWork, hitX, 316);
WORK_AT(PolarWork, count, 336);
WORK_AT(PolarWork, function, 352);
WORK_AT(PolarWork, intOne, 356);
WORK_AT(PolarWork, trapped, 372);

// The iterate pattern of the figure traps, after count has been raised; all tests strict.
template <class W> void recordMeasure(ContextRecord *r, W *w, float m, double nearWidth)
{
    w->measure = m;
    if (!(m < nearWidth))
        return;
    ++w->nearCount;
    if (m < w->best) {
        w->best = m;
        w->trapped = 1;
        w->hitX = r->zx;
        w->hitY = r->zy;
        w->hitIteration = w->count;
    }
}

template <class W, float (*measureAt)(W *, double, double), double ContextRecord::*nearWidth>
void PLUGIN_CALL figureIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    W *w = workArea<W>(r);
    ++w->count;
    recordMeasure(r, w, measureAt(w, r->zx, r->zy), r->*nearWidth);
}

// Colour mode 4 of most figures: the measure taken at the pixel's own position.
template <class W, float (*measureAt)(W *, double, double)> void drawMeasure(ContextRecord *r, W *w)
{
    setColour(r, logMeasure(measureAt(w, r->hostPointX, r->hostPointY)));
}

template <class W, void (*drawFigure)(ContextRecord *, W *)> void PLUGIN_CALL figureFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    W *w = workArea<W>(r);
    if (!w->trapped) {
        setColour(r, 0.0);
        return;
    }
    switch (w->colorMode) {
    case 0:
        if (w->best < FLT_MIN)
            w->best = FLT_MIN;
        setColour(r, std::fabs(std::log(double(w->best))));
        break;
    case 1:
        setColour(r, w->hitIteration * 0.01);
        break;
    case 2:
        setColour(r, turnFraction(w->hitX, w->hitY));
        break;
    case 3:
        setColour(r, double(w->nearCount) / w->count);
        break;
    case 4:
        drawFigure(r, w);
        break;
    }
}

// astroid: distance to |x|^e + |y|^e = 1 in the measure of the curve's own equation.
void PLUGIN_CALL astroidStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    AstroidWork *w = clearedWork<AstroidWork>(r);
    w->colorMode = wholeModeCode(r->modeCode);
    w->one = 1.0f;
    w->exponent = float(r->param2);
    w->k = power(w->one, w->exponent);
    w->best = hugeStart;
}

float astroidMeasure(AstroidWork *w, double x, double y)
{
    w->x = float(std::fabs(x));
    w->y = float(std::fabs(y));
    return std::fabs(power(w->y, w->exponent) + power(w->x, w->exponent) - w->k);
}

// The astroid draws its two coordinate terms apart, one in each colour value.
void astroidDraw(ContextRecord *r, AstroidWork *w)
{
    w->x = float(std::fabs(r->hostPointX));
    w->y = float(std::fabs(r->hostPointY));
    writeColours(r, logMeasure(power(w->x, w->exponent)), logMeasure(power(w->y, w->exponent)));
}

// 5star: distance to the line of the star's edge that faces the point's sector.
struct Edge {
    int a, b;
};
const Edge starEdges[10] = {
    {0, 2},
    {1, 4},
    {1, 3},
    {0, 2},
    {2, 4},
    {1, 3},
    {0, 3},
    {2, 4},
    {1, 4},
    {0, 3},
};

void PLUGIN_CALL starStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    StarWork *w = clearedWork<StarWork>(r);
    w->colorMode = wholeModeCode(r->modeCode);
    w->best = 1.0e20f;
    w->size = float(r->param2) < 0.0f ? 0.0f : float(r->param2);
    for (int k = 0; k < 5; ++k) {
        double angle = 2.0 * pi * k / 5.0;
        w->vertex[k][0] = float(w->size * std::cos(angle));
        w->vertex[k][1] = float(w->size * std::sin(angle));
    }
    for (int j = 0; j < 10; ++j)
        w->bound[j] = float(j * pi / 5.0);
    w->twoPi = float(2.0 * pi);
}

// The sector of (x, y), or -1 on the positive real axis (theta = 0), which no sector holds.
int starSector(StarWork *w, double x, double y)
{
    float theta = float(arg(x, y));
    if (theta < 0.0f)
        theta += w->twoPi;
    w->theta = theta;
    for (int j = 9; j >= 0; --j)
        if (theta > w->bound[j])
            return j;
    return -1;
}

float starEdgeMeasure(StarWork *w, int sector, double x, double y)
{
    w->x = float(x);
    w->y = float(y);
    const float *pa = w->vertex[starEdges[sector].a], *pb = w->vertex[starEdges[sector].b];
    return std::fabs((pa[1] - pb[1]) * w->x + (pb[0] - pa[0]) * w->y + pa[0] * pb[1] - pb[0] * pa[1]);
}

void PLUGIN_CALL starIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    StarWork *w = workArea<StarWork>(r);
    ++w->count;
    int sector = starSector(w, r->zx, r->zy);
    if (sector >= 0)
        recordMeasure(r, w, starEdgeMeasure(w, sector, r->zx, r->zy), r->width);
}

// On the positive real axis the edges of sectors 0 and 9 are mirror images and give the same
// value there, so the drawing takes sector 0 rather than leaving a seam.
void starDraw(ContextRecord *r, StarWork *w)
{
    int sector = starSector(w, r->hostPointX, r->hostPointY);
    setColour(r, logMeasure(starEdgeMeasure(w, sector < 0 ? 0 : sector, r->hostPointX, r->hostPointY)));
}

// conic-lite: |Q(x, y)| of a line, circle, ellipse or hyperbola.
void PLUGIN_CALL conicStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    ConicWork *w = clearedWork<ConicWork>(r);
    int32_t g[2];
    modeGroups(r->modeCode, g, 2);
    w->colorMode = clampGroup(g[1], 4);
    w->type = clampGroup(g[0], 4);
    w->fortyFive = 45.0f;
    w->a = float(r->width);
    w->b = float(r->param2);
    w->best = hugeStart;
    w->aa = w->a * w->a;
    w->bb = w->b * w->b;
    switch (w->type) {
    case 0:  // the diagonal through the origin
        w->quarterPi = float(w->fortyFive * pi / 180.0);
        w->B = float(std::sin(w->quarterPi));
        w->D = -float(std::cos(w->quarterPi));
        break;
    case 1:  // circle of radius a
        w->A = 1.0f;
        w->B = -0.0f;
        w->C = 1.0f;
        w->D = -0.0f;
        w->E = -w->aa;
        break;
    case 2:  // ellipse
        w->A = w->bb;
        w->C = w->aa;
        w->E = -w->aa * w->bb;
        break;
    case 3:  // hyperbola opening along x
        w->A = w->bb;
        w->C = -w->aa;
        w->E = -w->aa * w->bb;
        break;
    case 4:  // hyperbola opening along y
        w->A = -w->bb;
        w->C = w->aa;
        w->E = -w->aa * w->bb;
        break;
    }
}

// x enters as the double it is, y rounded to a float.
float conicMeasure(ConicWork *w, double x, double y)
{
    w->x = float(x);
    w->y = float(y);
    const float fy = w->y;
    return float(std::fabs(w->A * x * x + w->B * x + w->C * fy * fy + w->D * fy + w->E));
}

// polar-curves: distance between |z| and the curve's radius r(theta) = |f(n theta)|^p.
void PLUGIN_CALL polarStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    PolarWork *w = clearedWork<PolarWork>(r);
    int32_t g[2];
    modeGroups(r->modeCode, g, 2);
    w->colorMode = g[1];
    w->function = g[0];
    w->one = 1.0f;
    w->intOne = 1;
    w->twoPi = float(2.0 * pi);
    w->best = hugeStart;
    w->frequency = float(r->intParam);
    w->exponent = float(r->param2);
}

float polarMeasure(PolarWork *w, double x, double y)
{
    float theta = float(arg(x, y));
    if (theta < 0.0f)
        theta += w->twoPi;
    w->theta = theta;
    const float t = w->frequency * theta;
    switch (w->function) {
    case 0:
        w->s = float(std::sin(t));
        break;
    case 1:
        w->s = float(std::cos(t));
        break;
    case 2:
        w->s = float(std::tan(t));
        break;
    case 3:
        w->s = float(std::exp(t));
        break;
    }
    float radius = power(std::fabs(w->s), w->exponent);
    if (w->s < 0.0f)
        radius = -radius;
    radius = std::fabs(radius + w->offset);
    return float(std::fabs(radius - modulus(x, y)));
}

// ---- range-lite -----------------------------------------------------------------------------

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
WORK_AT(RangeWork, m, 192);
WORK_AT(RangeWork, firstMag, 204);
WORK_AT(RangeWork, lastAngle, 224);
WORK_AT(RangeWork, firstAngle, 228);
WORK_AT(RangeWork, inBand, 336);
WORK_AT(RangeWork, colorMode, 340);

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
    if (!(w->low <= w->m && w->m <= w->high))
        return;
    w->lastMag = w->m;
    ++w->inBand;
    w->lastAngle = float(std::atan2(r->zx, r->zy));
    if (w->inBand == 1) {
        w->firstAngle = w->lastAngle;
        w->firstMag = w->m;
    }
}

float bandFraction(const RangeWork *w, float m) { return (m - w->low) / (w->high - w->low); }

float turnOf(const RangeWork *w, float angle) { return (angle < 0.0f ? angle + w->twoPi : angle) / w->twoPi; }

void PLUGIN_CALL rangeFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    RangeWork *w = workArea<RangeWork>(r);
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
        setColour(r, w->firstAngle = turnOf(w, w->firstAngle));
        break;
    case 3:
        setColour(r, w->lastAngle = turnOf(w, w->lastAngle));
        break;
    }
}

// ---- pythagorean-triple ---------------------------------------------------------------------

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
WORK_AT(TripleWork, maxX, 184);
WORK_AT(TripleWork, dx, 192);
WORK_AT(TripleWork, dr, 200);
WORK_AT(TripleWork, d, 204);
WORK_AT(TripleWork, minimum, 224);
WORK_AT(TripleWork, product, 236);
WORK_AT(TripleWork, mean, 240);
WORK_AT(TripleWork, geometricMean, 248);
WORK_AT(TripleWork, p, 256);
WORK_AT(TripleWork, count, 336);
WORK_AT(TripleWork, rounding, 348);
WORK_AT(TripleWork, colorMode, 356);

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
    w->product = 1.0f;
    w->p = r->width;
}

// |v - the whole number the rounding type picks|. "round" adds 0.5 and truncates toward zero,
// so negative values round up (-1.2 goes to 0). An unknown type keeps the previous offset.
void integerOffset(float &offset, double v, int32_t rounding)
{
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
        w->d = float(std::pow(double(w->dr * w->dy * w->dx), 0.3333333333333333));
        break;
    }
}

void PLUGIN_CALL tripleIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    TripleWork *w = workArea<TripleWork>(r);
    ++w->count;
    integerOffset(w->dr, r->zx * r->zx + r->zy * r->zy, w->rounding);
    integerOffset(w->dx, r->zx, w->rounding);
    integerOffset(w->dy, r->zy, w->rounding);
    combineOffsets(w);
    w->sum += w->d;
    w->product *= w->d;
    if (w->d < w->minimum) {
        w->minimum = w->d;
        w->minIteration = w->count;
        w->minX = float(r->zx);
        w->minY = float(r->zy);
    }
    if (w->d > w->maximum) {
        w->maximum = w->d;
        w->maxIteration = w->count;
        w->maxX = float(r->zx);
        w->maxY = float(r->zy);
    }
}

double geometricMean(float product, int32_t count) { return std::exp(std::log(double(product)) / count); }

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
        setColour(r, turnFraction(w->minimum, w->maximum));
        break;
    case 7:
        setColour(r, w->mean = w->sum / w->count);
        break;
    case 8:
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

// ---- spiral ---------------------------------------------------------------------------------

struct SpiralWork {
    float nearX, nearY;     // 176 z at the nearest approach
    float measure;          // 184 squared modulus, then squared distance of the latest point
    float lower;            // 188 band of squared moduli that are measured
    float theta;            // 192 spiral angle
    float sx, sy;           // 196 spiral point
    float upper;            // 204
    uint8_t unused208[16];
    float k;                // 224 Spiral Factor
    float p;                // 228 Spiral Power
    uint8_t unused232[24];
    double best;            // 256 best squared distance
    uint8_t unused264[72];
    int32_t count;          // 336
    int32_t nearIteration;  // 340
    int32_t colorMode;      // 344
};
WORK_AT(SpiralWork, measure, 184);
WORK_AT(SpiralWork, theta, 192);
WORK_AT(SpiralWork, upper, 204);
WORK_AT(SpiralWork, k, 224);
WORK_AT(SpiralWork, best, 256);
WORK_AT(SpiralWork, count, 336);
WORK_AT(SpiralWork, colorMode, 344);

void PLUGIN_CALL spiralStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    SpiralWork *w = clearedWork<SpiralWork>(r);
    w->colorMode = wholeModeCode(r->modeCode);
    w->upper = 1.0e20f;
    w->k = float(r->width);
    w->p = float(r->param2);
    w->best = 1.0e20;
}

// Leaves in measure the squared distance from (x, y) to the spiral point of its own squared
// modulus m, at angle k m^p; returns false, with m there, when m is outside the band.
bool spiralDistance(SpiralWork *w, double x, double y)
{
    const float m = float(x * x + y * y);
    w->measure = m;
    if (!(w->lower <= m && m <= w->upper))
        return false;
    w->theta = float(w->k * std::pow(double(m), double(w->p)));
    w->sx = float(m * std::cos(w->theta));
    w->sy = float(m * std::sin(w->theta));
    w->measure = float((x - w->sx) * (x - w->sx) + (y - w->sy) * (y - w->sy));
    return true;
}

void PLUGIN_CALL spiralIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    SpiralWork *w = workArea<SpiralWork>(r);
    ++w->count;
    if (spiralDistance(w, r->zx, r->zy) && w->measure < w->best) {
        w->best = w->measure;
        w->nearIteration = w->count;
        w->nearX = float(r->zx);
        w->nearY = float(r->zy);
    }
}

void PLUGIN_CALL spiralFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    SpiralWork *w = workArea<SpiralWork>(r);
    switch (w->colorMode) {
    case 0:
        setColour(r, w->best);
        break;
    case 1:
        setColour(r, double(w->nearIteration) / r->maxiter);
        break;
    case 2:
        setColour(r, turnFraction(w->nearX, w->nearY));
        break;
    case 3:
        setColour(r, double(w->nearX) * w->nearX + double(w->nearY) * w->nearY);
        break;
    case 4:
        spiralDistance(w, r->hostPointX, r->hostPointY);
        setColour(r, w->measure);
        break;
    }
}

// ---- double-truchet -------------------------------------------------------------------------

struct TruchetWork {
    float arcCopy[4];       // 176 copy of the four arc distances
    float fx, fy;           // 192 position in the tile, in [0, 1)
    float arcWidth;         // 200
    float v;                // 204 latest |(d - R) / w|
    uint8_t unused208[16];
    float arc[4];           // 224 d1..d4
    float inverseExponent;  // 240 1 / (e + 0.001)
    float h;                // 244 sqrt(2) / 2
    float exponent;         // 248 e
    float c;                // 252 1 - sqrt(2) / 2
    float w;                // 256 Arc width
    float radius;           // 260 R
    float cosRotation;      // 264
    float sinRotation;      // 268
    uint8_t unused272[68];
    int32_t tile;           // 340
    int32_t tileInUse;      // 344
    uint8_t unused348[8];
    int32_t ix, iy;         // 356 whole parts of the tile position
};
WORK_AT(TruchetWork, fx, 192);
WORK_AT(TruchetWork, arcWidth, 200);
WORK_AT(TruchetWork, arc, 224);
WORK_AT(TruchetWork, inverseExponent, 240);
WORK_AT(TruchetWork, c, 252);
WORK_AT(TruchetWork, w, 256);
WORK_AT(TruchetWork, radius, 260);
WORK_AT(TruchetWork, sinRotation, 268);
WORK_AT(TruchetWork, tile, 340);
WORK_AT(TruchetWork, tileInUse, 344);
WORK_AT(TruchetWork, ix, 356);
WORK_AT(TruchetWork, iy, 360);

void PLUGIN_CALL truchetStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    TruchetWork *w = clearedWork<TruchetWork>(r);
    w->tile = clampGroup(wholeModeCode(r->modeCode), 3);
    w->arcWidth = float(r->width);
    w->w = w->arcWidth;
    w->exponent = float(r->param2);
    w->inverseExponent = float(1.0 / (double(w->exponent) + 0.001));
    w->h = float(std::sqrt(2.0) / 2.0);
    w->c = float(1.0 - std::sqrt(2.0) / 2.0);
    w->cosRotation = float(std::cos(0.0));
    w->sinRotation = float(std::sin(0.0));
}

void PLUGIN_CALL iterateNothing(void *) {}

// Position in the unit tile; whole parts beyond the int32 range saturate.
float tileFraction(float a, int32_t &whole)
{
    const float t = std::trunc(a);
    whole = truncateToInt32(t);
    const float f = a - t;
    return f < 0.0f ? f + 1.0f : f;
}

// The e-norm of (u, v).
float arcNorm(const TruchetWork *w, float u, float v)
{
    return power(power(std::fabs(v), w->exponent) + power(std::fabs(u), w->exponent), w->inverseExponent);
}

// Arc centres of tiles 1 to 3: the midpoints of the edges, then the corners in two orders.
struct Centre {
    float x, y;
};
const Centre arcCentres[3][4] = {
    {{0.5f, 0.0f}, {1.0f, 0.5f}, {0.5f, 1.0f}, {0.0f, 0.5f}},
    {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}},
    {{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}},
};

void tileDistances(TruchetWork *w)
{
    if (w->tileInUse == 0) {  // straight bands
        w->arc[0] = std::fabs(w->fx - w->c);
        w->arc[1] = std::fabs(w->fy - w->c);
        w->arc[2] = std::fabs(w->fx - w->h);
        w->arc[3] = std::fabs(w->fy - w->h);
        w->radius = 0.0f;
        return;
    }
    const Centre *centres = arcCentres[w->tileInUse - 1];
    for (int k = 0; k < 4; ++k)
        w->arc[k] = arcNorm(w, w->fx - centres[k].x, w->fy - centres[k].y);
    const float radii[] = {w->h - 0.5f, w->c, w->h};
    w->radius = radii[w->tileInUse - 1];
}

// The whole method runs on the last orbit point; a later arc overwrites an earlier one.
void PLUGIN_CALL truchetFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    TruchetWork *w = workArea<TruchetWork>(r);
    const double re = r->zx * w->cosRotation - r->zy * w->sinRotation;
    const double im = r->zx * w->sinRotation + r->zy * w->cosRotation;
    w->fx = tileFraction(float(re + 0.5), w->ix);
    w->fy = tileFraction(float(im + 0.5), w->iy);
    w->tileInUse = w->tile;
    tileDistances(w);
    std::memcpy(w->arcCopy, w->arc, sizeof w->arc);
    setColour(r, 0.0);
    for (float d : w->arc) {
        w->v = std::fabs((d - w->radius) / w->w);
        if (w->v <= 1.0f)
            setColour(r, w->v);
    }
}

// ---- statistics -----------------------------------------------------------------------------

struct StatisticsWork {
    float sumSquares;       // 176
    uint8_t unused180[44];
    float maximum;          // 224
    float minimum;          // 228
    float v;                // 232 latest value
    float sum;              // 236
    uint8_t unused240[96];
    int32_t count;          // 336
    int32_t variable;       // 340 group 0
    int32_t statistic;      // 344 group 1
};
WORK_AT(StatisticsWork, maximum, 224);
WORK_AT(StatisticsWork, v, 232);
WORK_AT(StatisticsWork, sum, 236);
WORK_AT(StatisticsWork, count, 336);
WORK_AT(StatisticsWork, statistic, 344);

void PLUGIN_CALL statisticsStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    StatisticsWork *w = clearedWork<StatisticsWork>(r);
    int32_t g[2];
    modeGroups(r->modeCode, g, 2);
    w->variable = g[0];
    w->statistic = g[1];
    w->maximum = -hugeStart;
    w->minimum = hugeStart;
}

// imag/real keeps the previous value where the real part is 0, as does an unknown variable.
void PLUGIN_CALL statisticsIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    StatisticsWork *w = workArea<StatisticsWork>(r);
    ++w->count;
    switch (w->variable) {
    case 0:
        w->v = float(r->zx);
        break;
    case 1:
        w->v = float(r->zy);
        break;
    case 2:
        w->v = float(r->zy * r->zy + r->zx * r->zx);
        break;
    case 3:
        if (r->zx != 0.0)
            w->v = float(r->zy / r->zx);
        break;
    }
    w->sum += w->v;
    w->sumSquares += w->v * w->v;
    if (w->v < w->minimum)
        w->minimum = w->v;
    if (w->v > w->maximum)
        w->maximum = w->v;
}

void PLUGIN_CALL statisticsFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    StatisticsWork *w = workArea<StatisticsWork>(r);
    const float n = float(w->count);
    const float q = w->sumSquares - w->sum * w->sum / n;
    const float range = w->maximum - w->minimum;
    const bool spread = q >= FLT_MIN;
    switch (w->statistic) {
    case 0:
        setColour(r, w->minimum);
        break;
    case 1:
        setColour(r, w->maximum);
        break;
    case 2:
        setColour(r, range);
        break;
    case 3:
        setColour(r, w->sum / n);
        break;
    case 4:
        setColour(r, spread ? std::sqrt(double(q)) : 0.0);
        break;
    case 5:
        setColour(r, spread && w->sum != 0.0f ? n * std::sqrt(double(q)) / w->sum : 0.0);
        break;
    case 6:
        setColour(r, spread && std::fabs(range) >= FLT_MIN ? std::sqrt(double(q)) / range : 0.0);
        break;
    }
}

// ---- bubbles --------------------------------------------------------------------------------

struct BubbleWork {
    float radius;           // 176 r
    float m;                // 180 squared modulus of the latest point
    float twoPi;            // 184
    float smallest;         // 188 smallest squared modulus, starting at r
    float hitX, hitY;       // 192 z at the smallest
    float turn;             // 200 angle fraction
    uint8_t unused204[132];
    int32_t count;          // 336
    int32_t hitIteration;   // 340
    int32_t trapped;        // 344
};
WORK_AT(BubbleWork, smallest, 188);
WORK_AT(BubbleWork, hitX, 192);
WORK_AT(BubbleWork, turn, 200);
WORK_AT(BubbleWork, count, 336);
WORK_AT(BubbleWork, trapped, 344);

void PLUGIN_CALL bubbleStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubbleWork *w = clearedWork<BubbleWork>(r);
    w->radius = float(r->width);
    w->twoPi = float(2.0 * pi);
    w->smallest = w->radius;
}

void PLUGIN_CALL bubbleIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubbleWork *w = workArea<BubbleWork>(r);
    ++w->count;
    w->m = float(r->zx * r->zx + r->zy * r->zy);
    if (w->m < w->smallest) {
        w->smallest = w->m;
        w->trapped = 1;
        w->hitIteration = w->count;
        w->hitX = float(r->zx);
        w->hitY = float(r->zy);
    }
}

// q is the whole-number quotient hit iteration / count: 1 only when the smallest came last.
void PLUGIN_CALL bubbleFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    BubbleWork *w = workArea<BubbleWork>(r);
    if (!w->trapped) {
        setColour(r, 0.0);
        return;
    }
    const float a = w->smallest / w->radius;
    float theta = float(std::atan2(w->hitX, w->hitY));
    if (theta < 0.0f)
        theta += w->twoPi;
    w->turn = theta / w->twoPi;
    w->count = w->hitIteration / w->count;
    writeColours(r, double(w->count) + a * a, double(w->count) + w->turn * w->turn);
}

#undef WORK_AT

// ---- the entries ----------------------------------------------------------------------------

template <PluginEntryFn finalColour, PluginDialogFn dialog> void PLUGIN_CALL selectWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->finalSlot = slotFor(finalColour);
    r->dialogSlot = slotFor(dialog);
    r->contractVersion = PLUGIN_CONTRACT_STAMP;
}

#define NEAR_TEXT "\r\n Near = width of trap zone"
#define CREDIT "\r\n By the fractal plug-in suite authors, 2026."

}  // namespace

const InfoEntry Info[] = {
    {selectWith<figureFinal<AstroidWork, astroidDraw>, dlg::callback<shapetraps::astroidDialog>>, astroidStart, figureIterate<AstroidWork, astroidMeasure, &ContextRecord::width>, "astroid", "colors according to the relationship between the orbit and an astroid (4-pointed star figure)" NEAR_TEXT CREDIT},
    {selectWith<figureFinal<StarWork, starDraw>, dlg::callback<shapetraps::starDialog>>, starStart, starIterate, "5star", "colors by relationship to 5-point star" NEAR_TEXT CREDIT},
    {selectWith<figureFinal<ConicWork, drawMeasure<ConicWork, conicMeasure>>, dlg::callback<shapetraps::conicDialog>>, conicStart, figureIterate<ConicWork, conicMeasure, &ContextRecord::param3>, "conic-lite", "colors by relationship between orbit and conic section" NEAR_TEXT CREDIT},
    {selectWith<figureFinal<PolarWork, drawMeasure<PolarWork, polarMeasure>>, dlg::callback<shapetraps::polarDialog>>, polarStart, figureIterate<PolarWork, polarMeasure, &ContextRecord::width>, "polar-curves", "colors by the relationship between the orbit and a user-specified polar curve (such as a spiral or a rose curve)" NEAR_TEXT CREDIT},
    {selectWith<rangeFinal, dlg::callback<shapetraps::rangeDialog>>, rangeStart, rangeIterate, "range-lite", "Colors by magnitude or angle when magnitude of z falls in prescribed range." CREDIT},
    {selectWith<tripleFinal, dlg::callback<shapetraps::tripleDialog>>, tripleStart, tripleIterate, "pythagorean-triple", "Colors by the approach of the orbit to a Pythagorean triple (x, y and r all integers), with several ways to find the closest integer, by closest or furthest approach or combinations." CREDIT},
    {selectWith<spiralFinal, dlg::callback<shapetraps::spiralDialog>>, spiralStart, spiralIterate, "spiral", "Colors by the orbit's closest approach to a user-defined spiral" CREDIT},
    {selectWith<truchetFinal, dlg::callback<shapetraps::truchetDialog>>, truchetStart, iterateNothing, "double-truchet", "Colors the fractal with truchet tiles using choice of 4 arcs" CREDIT},
    {selectWith<statisticsFinal, dlg::callback<shapetraps::statisticsDialog>>, statisticsStart, statisticsIterate, "statistics", "Colors according to various statistical properties of the iterate.  Primarily an inside coloring method." CREDIT},
    {selectWith<bubbleFinal, dlg::callback<shapetraps::bubbleDialog>>, bubbleStart, bubbleIterate, "bubbles", "Colors by a bubbles variation of two older inside-coloring methods." CREDIT},
};
PLUGIN_ENTRY_COUNT(Info);
