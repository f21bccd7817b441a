// double-truchet: the last orbit point placed in a unit tile of one of four kinds, coloured by
// how near it lies to the tile's four arcs (or straight bands).
#include "shapetraps.h"

#include "contract/saturate.h"

#include <cmath>
#include <cstring>

namespace shapetraps {

namespace {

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
SHAPETRAPS_AT(TruchetWork, fx, 192);
SHAPETRAPS_AT(TruchetWork, arcWidth, 200);
SHAPETRAPS_AT(TruchetWork, arc, 224);
SHAPETRAPS_AT(TruchetWork, inverseExponent, 240);
SHAPETRAPS_AT(TruchetWork, c, 252);
SHAPETRAPS_AT(TruchetWork, w, 256);
SHAPETRAPS_AT(TruchetWork, radius, 260);
SHAPETRAPS_AT(TruchetWork, sinRotation, 268);
SHAPETRAPS_AT(TruchetWork, tile, 340);
SHAPETRAPS_AT(TruchetWork, tileInUse, 344);
SHAPETRAPS_AT(TruchetWork, ix, 356);
SHAPETRAPS_AT(TruchetWork, iy, 360);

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

}  // namespace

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

// The whole method runs on the last orbit point, so iterate has nothing to do.
void PLUGIN_CALL truchetIterate(void *) {}

// Of the arcs within an arc width of the point, the last one gives the colour.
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

}  // namespace shapetraps
