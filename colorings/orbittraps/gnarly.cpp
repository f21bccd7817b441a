// qx-gnarly-traps sends every orbit point through ten steps of a Martin, popcorn, vine or gnarl
// map and traps the orbit by magnitude or distance; qx-soft-gnarly compares a grid of points
// that moves with the orbit with a target reached from the pixel's own position by such a map.
#include "orbittraps.h"

#include <algorithm>
#include <cmath>

namespace orbittraps {

namespace {

struct GnarlyWork {
    float hitZ[2];         // 176
    uint8_t unused184[192 - 184];
    float point[2];        // 192 map point
    float previousX;       // 200 x before the step
    float sum;             // 204 step measures of this iteration (Average)
    uint8_t unused208[228 - 208];
    float best;            // 228
    float martinA;         // 232 Martin constant of trap mode Martin
    float F;               // 236 Step size (480): frequency in the maps, constant of the Martin formula
    double mapX, mapY;     // 240 the map point after each step
    double nearX, nearY;   // 256 map point of the smallest step measure
    uint8_t unused272[296 - 272];
    double martinDivisor;  // 296 trap mode Martin scales the map point by 1 / 0.1
    uint8_t unused304[320 - 304];
    float stepMeasure;     // 320
    float measure;         // 324 measure of this iteration
    float E;               // 328 exponent of vine flavour 1, cosine frequency of the gnarl
    float H;               // 332 step of the popcorn, vine and gnarl maps
    int32_t count;         // 336
    int32_t mapSteps;      // 340
    int32_t stepIndex;     // 344
    int32_t hitIteration;  // 348
    uint8_t unused352[356 - 352];
    int32_t nearStep;      // 356 step index of the smallest step measure
    uint8_t unused360[364 - 360];
    int32_t trapMode;      // 364 0 Closest, 1 Final, 2 Average, 3 Martin
    int32_t colorMode;     // 368 0..7
    int32_t martinSteps;   // 372
    uint8_t unused376[384 - 376];
    int32_t variable;      // 384 0 Magnitude, 1 Distance, 2 Pixel distance
    uint8_t unused388[392 - 388];
    int32_t flavour;       // 392
    int32_t formula;       // 396 0 Martin, 1 Popcorn, 2 Vine, 3 Gnarl
};
ORBITTRAPS_AT(GnarlyWork, hitZ, 176);
ORBITTRAPS_AT(GnarlyWork, point, 192);
ORBITTRAPS_AT(GnarlyWork, previousX, 200);
ORBITTRAPS_AT(GnarlyWork, sum, 204);
ORBITTRAPS_AT(GnarlyWork, best, 228);
ORBITTRAPS_AT(GnarlyWork, martinA, 232);
ORBITTRAPS_AT(GnarlyWork, F, 236);
ORBITTRAPS_AT(GnarlyWork, mapX, 240);
ORBITTRAPS_AT(GnarlyWork, mapY, 248);
ORBITTRAPS_AT(GnarlyWork, nearX, 256);
ORBITTRAPS_AT(GnarlyWork, nearY, 264);
ORBITTRAPS_AT(GnarlyWork, martinDivisor, 296);
ORBITTRAPS_AT(GnarlyWork, stepMeasure, 320);
ORBITTRAPS_AT(GnarlyWork, measure, 324);
ORBITTRAPS_AT(GnarlyWork, E, 328);
ORBITTRAPS_AT(GnarlyWork, H, 332);
ORBITTRAPS_AT(GnarlyWork, count, 336);
ORBITTRAPS_AT(GnarlyWork, mapSteps, 340);
ORBITTRAPS_AT(GnarlyWork, stepIndex, 344);
ORBITTRAPS_AT(GnarlyWork, hitIteration, 348);
ORBITTRAPS_AT(GnarlyWork, nearStep, 356);
ORBITTRAPS_AT(GnarlyWork, trapMode, 364);
ORBITTRAPS_AT(GnarlyWork, colorMode, 368);
ORBITTRAPS_AT(GnarlyWork, martinSteps, 372);
ORBITTRAPS_AT(GnarlyWork, variable, 384);
ORBITTRAPS_AT(GnarlyWork, flavour, 392);
ORBITTRAPS_AT(GnarlyWork, formula, 396);

struct SoftGnarlyWork {
    float grid[4][2];      // 176 P1..P4
    uint8_t unused208[224 - 208];
    float zDistance;       // 224 squared distance of z itself from the target
    float minimumLow[3];   // 228 m1..m3
    float distance[9];     // 240 squared distances of P0..P8 at the latest iteration
    float minimumHigh[5];  // 276 m4..m8
    float gridHigh[4][2];  // 296 P5..P8
    float target[2];       // 328
    int32_t targetSteps;   // 336
    uint8_t unused340[364 - 340];
    int32_t cleared364;    // 364
    uint8_t unused368[372 - 368];
    int32_t points;        // 372 minima averaged by the final colour, 1..8
    uint8_t unused376[392 - 376];
    int32_t flavour;       // 392
    int32_t formula;       // 396 0 Martin, 1 Popcorn, 2 Vine, 3 Gnarl, 4 None
};
ORBITTRAPS_AT(SoftGnarlyWork, grid, 176);
ORBITTRAPS_AT(SoftGnarlyWork, zDistance, 224);
ORBITTRAPS_AT(SoftGnarlyWork, minimumLow, 228);
ORBITTRAPS_AT(SoftGnarlyWork, distance, 240);
ORBITTRAPS_AT(SoftGnarlyWork, minimumHigh, 276);
ORBITTRAPS_AT(SoftGnarlyWork, gridHigh, 296);
ORBITTRAPS_AT(SoftGnarlyWork, target, 328);
ORBITTRAPS_AT(SoftGnarlyWork, targetSteps, 336);
ORBITTRAPS_AT(SoftGnarlyWork, cleared364, 364);
ORBITTRAPS_AT(SoftGnarlyWork, points, 372);
ORBITTRAPS_AT(SoftGnarlyWork, flavour, 392);
ORBITTRAPS_AT(SoftGnarlyWork, formula, 396);

enum Formula { martin, popcorn, vine, gnarl };
enum GnarlyTrapMode { closest, finalPoint, average, martinTrap };

constexpr float unreached = 1.0e20f;
constexpr double largestStep = 0.5;
constexpr int32_t maxGnarlyTrapMode = 3;
constexpr int32_t maxGnarlyColorMode = 7;
constexpr int32_t softTargetSteps = 20;
constexpr int32_t maxPoints = 8;

// One map of the family: F the frequency (and the Martin constant), H the step, E the exponent
// of vine flavour 1 and the cosine frequency of the gnarl.
struct GnarlMap {
    int32_t formula, flavour;
    double F, H, E;
};

// Vine flavour n >= 2 nests the sine n deep (flavour 0 once); a negative flavour stays put.
void vineStep(const GnarlMap &m, double &x, double &y)
{
    const double t = x, y0 = y;
    if (m.flavour == 1) {
        x = t - m.H * std::sin(std::pow(y0, m.E) + std::sin(m.F * y0));
        y = y0 + m.H * std::sin(std::pow(t, m.E) + std::sin(m.F * t));
        return;
    }
    if (m.flavour < 0)
        return;
    const int32_t depth = m.flavour == 0 ? 1 : m.flavour;
    double v = y0, u = t;
    for (int32_t i = 0; i < depth; ++i) {
        v = y0 + std::sin(m.F * v);
        u = t + std::sin(m.F * u);
    }
    x = t - m.H * std::sin(v);
    y = y0 + m.H * std::sin(u);
}

// One step from (x, y); any formula outside the family leaves the point where it is.
void mapStep(const GnarlMap &m, double &x, double &y)
{
    const double t = x, y0 = y;
    switch (m.formula) {
    case martin:
        x = y0 - std::sin(t);
        y = m.F - t;
        break;
    case popcorn:
        x = t - m.H * std::sin(y0 + std::tan(m.F * y0));
        y = y0 - m.H * std::sin(t + std::tan(m.F * t));
        break;
    case vine:
        vineStep(m, x, y);
        break;
    case gnarl:
        x = t - m.H * std::sin(y0 + std::tan(m.F * (y0 + std::cos(m.E * y0))));
        y = y0 + m.H * std::sin(t + std::tan(m.F * (t + std::cos(m.E * t))));
        break;
    default:
        break;
    }
}

// The grid around z: P1..P8 are (zx - 1 .. zx + 1) x (-1, 0, 1) row by row, without (zx, 0).
constexpr float neighbourDx[maxPoints] = {-1.0f, 0.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 1.0f};
constexpr float neighbourY[maxPoints] = {-1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

float *gridPoint(SoftGnarlyWork *w, int k) { return k <= 4 ? w->grid[k - 1] : w->gridHigh[k - 5]; }
float &minimum(SoftGnarlyWork *w, int k) { return k <= 3 ? w->minimumLow[k - 1] : w->minimumHigh[k - 4]; }

float targetDistance(const SoftGnarlyWork *w, float x, float y)
{
    return float(square(double(x) - w->target[0]) + square(double(y) - w->target[1]));
}

// Magnitude of the map point, its distance from z, or its distance from the pixel's position.
float variableMeasure(const GnarlyWork *w, const ContextRecord *r, double x, double y)
{
    switch (w->variable) {
    case 1: return float(square(x - r->zx) + square(y - r->zy));
    case 2: return float(square(x - r->hostPointX) + square(y - r->hostPointY));
    default: return float(x * x + y * y);
    }
}

}  // namespace

void PLUGIN_CALL gnarlyStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[5];
    GnarlyWork *w = startWork<GnarlyWork>(r, groups);
    w->flavour = flavourGroup(groups[0]);
    w->variable = groups[1];
    w->formula = groups[2];
    w->trapMode = clampGroup(groups[3], maxGnarlyTrapMode);
    w->colorMode = clampGroup(groups[4], maxGnarlyColorMode);
    w->best = unreached;
    w->measure = unreached;
    w->martinA = martinFloatA;
    w->F = float(r->width);
    // The Step size is also the step of the popcorn, vine and gnarl maps.
    w->H = float(std::min(r->width, largestStep));
    w->E = 2.0f;
    w->martinDivisor = 0.1;
    w->mapSteps = mapStepsPerIteration;
    w->martinSteps = mapStepsPerIteration;
}

void PLUGIN_CALL gnarlyIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    GnarlyWork *w = workArea<GnarlyWork>(r);
    const GnarlMap map = {w->formula, w->flavour, w->F, w->H, w->E};
    w->point[0] = float(r->zx);
    w->point[1] = float(r->zy);
    w->mapX = r->zx;
    w->mapY = r->zy;
    w->sum = 0.0f;
    w->measure = unreached;
    for (w->stepIndex = 0; w->stepIndex < w->mapSteps; ++w->stepIndex) {
        w->previousX = w->point[0];
        double x = w->point[0], y = w->point[1];
        mapStep(map, x, y);
        w->point[0] = float(x);
        w->point[1] = float(y);
        w->mapX = x;
        w->mapY = y;
        if (w->trapMode != closest && w->trapMode != average)
            continue;
        w->stepMeasure = variableMeasure(w, r, x, y);
        if (w->trapMode == average) {
            w->sum += w->stepMeasure;
        } else if (w->stepMeasure < w->measure) {
            w->measure = w->stepMeasure;
            w->nearX = x;
            w->nearY = y;
            w->nearStep = w->stepIndex;
        }
    }
    if (w->trapMode == martinTrap) {
        w->point[0] = float(w->mapX / w->martinDivisor);
        w->point[1] = float(w->mapY / w->martinDivisor);
        for (int32_t i = 0; i < w->martinSteps; ++i)
            martinFloatStep(w->point[0], w->point[1], w->martinA);
        w->mapX = w->point[0];
        w->mapY = w->point[1];
    }
    if (w->trapMode == finalPoint || w->trapMode == martinTrap)
        w->measure = variableMeasure(w, r, w->mapX, w->mapY);
    else if (w->trapMode == average)
        w->measure = w->sum / float(w->mapSteps);
    if (w->measure < w->best) {
        w->best = w->measure;
        // Closest reports the step of the smallest measure, not the iteration.
        const bool atStep = w->trapMode == closest;
        w->hitZ[0] = atStep ? float(w->nearX) : float(r->zx);
        w->hitZ[1] = atStep ? float(w->nearY) : float(r->zy);
        w->hitIteration = atStep ? w->nearStep : w->count;
    }
    ++w->count;
}

void PLUGIN_CALL gnarlyFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    const GnarlyWork *w = workArea<GnarlyWork>(r);
    const double dx = w->hitZ[0] - r->hostPointX, dy = w->hitZ[1] - r->hostPointY;
    switch (w->colorMode) {
    case 0: writeColours(r, w->best, w->best); break;
    case 6: writeColours(r, dx * dx, dy * dy); break;
    case 7: writeColours(r, turn(dx, dy), turn(dx, dy)); break;
    default: paintMode(r, w->colorMode, {w->hitZ[0], w->hitZ[1], 0.0f, 0.0f, w->best, 0.0f, w->hitIteration}, false); break;
    }
}

// The target is always reached from the pixel's own position.
void PLUGIN_CALL softGnarlyStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[3];
    SoftGnarlyWork *w = startWork<SoftGnarlyWork>(r, groups);
    w->flavour = flavourGroup(groups[0]);
    w->points = std::clamp(groups[1], 1, maxPoints);
    w->formula = groups[2];
    w->targetSteps = softTargetSteps;
    const GnarlMap map = {w->formula, w->flavour, 3.0, 0.01, 2.0};
    w->target[0] = float(r->hostPointX);
    w->target[1] = float(r->hostPointY);
    for (int32_t i = 0; i < w->targetSteps; ++i) {
        double x = w->target[0], y = w->target[1];
        mapStep(map, x, y);
        w->target[0] = float(x);
        w->target[1] = float(y);
    }
    for (int k = 1; k <= maxPoints; ++k)
        minimum(w, k) = unreached;
}

void PLUGIN_CALL softGnarlyIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    SoftGnarlyWork *w = workArea<SoftGnarlyWork>(r);
    const float x = float(r->zx), y = float(r->zy);
    w->distance[0] = w->zDistance = targetDistance(w, x, y);
    for (int k = 1; k <= maxPoints; ++k) {
        float *p = gridPoint(w, k);
        p[0] = x + neighbourDx[k - 1];
        p[1] = neighbourY[k - 1];
        w->distance[k] = targetDistance(w, p[0], p[1]);
        minimum(w, k) = std::min(minimum(w, k), w->distance[k]);
    }
}

void PLUGIN_CALL softGnarlyFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    SoftGnarlyWork *w = workArea<SoftGnarlyWork>(r);
    double sum = 0.0;
    for (int k = 1; k <= w->points; ++k)
        sum += minimum(w, k);
    writeColours(r, sum / w->points, sum / w->points);
}

}  // namespace orbittraps
