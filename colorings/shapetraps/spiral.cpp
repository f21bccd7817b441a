// spiral: the orbit's closest approach to the spiral whose point at squared modulus m lies at
// angle k m^p, for the orbit points whose squared modulus lies in the spiral's band.
#include "shapetraps.h"

#include <cmath>

namespace shapetraps {

namespace {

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
SHAPETRAPS_AT(SpiralWork, measure, 184);
SHAPETRAPS_AT(SpiralWork, theta, 192);
SHAPETRAPS_AT(SpiralWork, upper, 204);
SHAPETRAPS_AT(SpiralWork, k, 224);
SHAPETRAPS_AT(SpiralWork, best, 256);
SHAPETRAPS_AT(SpiralWork, count, 336);
SHAPETRAPS_AT(SpiralWork, colorMode, 344);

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

}  // namespace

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

}  // namespace shapetraps
