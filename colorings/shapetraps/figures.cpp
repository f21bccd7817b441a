// The figure traps: astroid, 5star, conic-lite and polar-curves. Each measures at every
// iteration how far the orbit point lies from its figure, records the nearest approach within
// Near, and colours by it in one of five modes; mode 4 draws the figure at the pixel itself.
#include "shapetraps.h"

#include <cfloat>
#include <cmath>

namespace shapetraps {

namespace {

// atan2(y, x), with a fixed answer where x is too small to divide by.
double arg(double x, double y)
{
    if (std::fabs(x) <= DBL_MIN)
        return y == 0.0 ? 0.0 : y < 0.0 ? -pi / 2 : pi / 2;
    return std::atan2(y, x);
}

// The draw-figure colour: |ln| of a measure, kept away from 0.
double logMeasure(double m) { return std::fabs(std::log(std::fmax(std::fabs(m), double(FLT_MIN)))); }

// One work area per entry, each at the record offsets of its own entry: alike in shape only.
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
SHAPETRAPS_AT(AstroidWork, exponent, 180);
SHAPETRAPS_AT(AstroidWork, x, 188);
SHAPETRAPS_AT(AstroidWork, k, 196);
SHAPETRAPS_AT(AstroidWork, best, 204);
SHAPETRAPS_AT(AstroidWork, hitX, 224);
SHAPETRAPS_AT(AstroidWork, hitY, 232);
SHAPETRAPS_AT(AstroidWork, count, 336);
SHAPETRAPS_AT(AstroidWork, colorMode, 348);
SHAPETRAPS_AT(AstroidWork, trapped, 372);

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
SHAPETRAPS_AT(StarWork, x, 188);
SHAPETRAPS_AT(StarWork, measure, 200);
SHAPETRAPS_AT(StarWork, twoPi, 224);
SHAPETRAPS_AT(StarWork, theta, 232);
SHAPETRAPS_AT(StarWork, bound, 236);
SHAPETRAPS_AT(StarWork, vertex, 276);
SHAPETRAPS_AT(StarWork, hitX, 316);
SHAPETRAPS_AT(StarWork, size, 324);
SHAPETRAPS_AT(StarWork, count, 336);
SHAPETRAPS_AT(StarWork, trapped, 352);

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
SHAPETRAPS_AT(ConicWork, x, 188);
SHAPETRAPS_AT(ConicWork, quarterPi, 232);
SHAPETRAPS_AT(ConicWork, A, 240);
SHAPETRAPS_AT(ConicWork, D, 252);
SHAPETRAPS_AT(ConicWork, E, 260);
SHAPETRAPS_AT(ConicWork, aa, 264);
SHAPETRAPS_AT(ConicWork, fortyFive, 272);
SHAPETRAPS_AT(ConicWork, a, 280);
SHAPETRAPS_AT(ConicWork, hitX, 316);
SHAPETRAPS_AT(ConicWork, count, 336);
SHAPETRAPS_AT(ConicWork, type, 352);
SHAPETRAPS_AT(ConicWork, trapped, 372);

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
SHAPETRAPS_AT(PolarWork, measure, 200);
SHAPETRAPS_AT(PolarWork, twoPi, 224);
SHAPETRAPS_AT(PolarWork, theta, 232);
SHAPETRAPS_AT(PolarWork, one, 240);
SHAPETRAPS_AT(PolarWork, offset, 252);
SHAPETRAPS_AT(PolarWork, hitX, 316);
SHAPETRAPS_AT(PolarWork, count, 336);
SHAPETRAPS_AT(PolarWork, function, 352);
SHAPETRAPS_AT(PolarWork, intOne, 356);
SHAPETRAPS_AT(PolarWork, trapped, 372);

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

template <class W, float (*measureAt)(W *, double, double)> void figureIterate(void *record, double ContextRecord::*nearWidth)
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

template <class W, void (*drawFigure)(ContextRecord *, W *)> void figureFinal(void *record)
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

// The sector of (x, y), or -1 on the positive real axis (theta = 0), which no sector holds.
int starSector(StarWork *w, double x, double y)
{
    w->theta = wrapAngle(float(arg(x, y)), w->twoPi);
    for (int j = 9; j >= 0; --j)
        if (w->theta > w->bound[j])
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

// On the positive real axis the edges of sectors 0 and 9 are mirror images and give the same
// value there, so the drawing takes sector 0 rather than leaving a seam.
void starDraw(ContextRecord *r, StarWork *w)
{
    int sector = starSector(w, r->hostPointX, r->hostPointY);
    setColour(r, logMeasure(starEdgeMeasure(w, sector < 0 ? 0 : sector, r->hostPointX, r->hostPointY)));
}

// x enters as the double it is, y rounded to a float.
float conicMeasure(ConicWork *w, double x, double y)
{
    w->x = float(x);
    w->y = float(y);
    const float fy = w->y;
    return float(std::fabs(w->A * x * x + w->B * x + w->C * fy * fy + w->D * fy + w->E));
}

float polarMeasure(PolarWork *w, double x, double y)
{
    w->theta = wrapAngle(float(arg(x, y)), w->twoPi);
    const float t = w->frequency * w->theta;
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

}  // namespace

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

void PLUGIN_CALL astroidIterate(void *record) { figureIterate<AstroidWork, astroidMeasure>(record, &ContextRecord::width); }

void PLUGIN_CALL astroidFinal(void *record) { figureFinal<AstroidWork, astroidDraw>(record); }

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

void PLUGIN_CALL starIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    StarWork *w = workArea<StarWork>(r);
    ++w->count;
    int sector = starSector(w, r->zx, r->zy);
    if (sector >= 0)
        recordMeasure(r, w, starEdgeMeasure(w, sector, r->zx, r->zy), r->width);
}

void PLUGIN_CALL starFinal(void *record) { figureFinal<StarWork, starDraw>(record); }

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

// Near of the conic is the third parameter: its first one is the X-axis.
void PLUGIN_CALL conicIterate(void *record) { figureIterate<ConicWork, conicMeasure>(record, &ContextRecord::param3); }

void PLUGIN_CALL conicFinal(void *record) { figureFinal<ConicWork, drawMeasure<ConicWork, conicMeasure>>(record); }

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

void PLUGIN_CALL polarIterate(void *record) { figureIterate<PolarWork, polarMeasure>(record, &ContextRecord::width); }

void PLUGIN_CALL polarFinal(void *record) { figureFinal<PolarWork, drawMeasure<PolarWork, polarMeasure>>(record); }

}  // namespace shapetraps
