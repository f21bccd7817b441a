// qx-popcorn-trap and qx-vine-trap send every orbit point through ten steps of their map and trap
// the orbit by how far the image's modulus lies from the point's own; qx-curves measures the
// orbit against a polar curve at the point's own angle.
#include "orbittraps.h"

#include <cmath>

namespace orbittraps {

namespace {

// Popcorn keeps the shared state in its own arrangement.
struct PopcornWork {
    float hitZ[2];         // 176 z at the recorded hit
    float hitTrap[2];      // 184 popcorn point at the hit
    float aux[2];          // 192 popcorn point; colour mode 11 runs the Martin map here
    float stepDistance;    // 200
    float hitDistance;     // 204
    uint8_t unused208[224 - 208];
    float best;            // 224
    float offset[2];       // 228 added to z before the map
    float h;               // 236 Popcorn parameter (480)
    uint8_t unused240[280 - 240];
    double martinA;        // 280 Martin constant of colour mode 11
    uint8_t unused288[336 - 288];
    int32_t count;         // 336 iterate calls so far
    int32_t windowEnd;     // 340
    int32_t mapStep;       // 344
    int32_t hitIteration;  // 348
    int32_t trapMode;      // 352 0 Closest, 1 Smallest
    int32_t colorMode;     // 356 0..11
    int32_t mapSteps;      // 360 popcorn steps per iteration
    int32_t martinSteps;   // 364 Martin steps of colour mode 11
    int32_t windowStart;   // 368
    int32_t cleared372;    // 372
};
ORBITTRAPS_AT(PopcornWork, hitZ, 176);
ORBITTRAPS_AT(PopcornWork, hitTrap, 184);
ORBITTRAPS_AT(PopcornWork, aux, 192);
ORBITTRAPS_AT(PopcornWork, stepDistance, 200);
ORBITTRAPS_AT(PopcornWork, hitDistance, 204);
ORBITTRAPS_AT(PopcornWork, best, 224);
ORBITTRAPS_AT(PopcornWork, offset, 228);
ORBITTRAPS_AT(PopcornWork, h, 236);
ORBITTRAPS_AT(PopcornWork, martinA, 280);
ORBITTRAPS_AT(PopcornWork, count, 336);
ORBITTRAPS_AT(PopcornWork, windowEnd, 340);
ORBITTRAPS_AT(PopcornWork, mapStep, 344);
ORBITTRAPS_AT(PopcornWork, hitIteration, 348);
ORBITTRAPS_AT(PopcornWork, trapMode, 352);
ORBITTRAPS_AT(PopcornWork, colorMode, 356);
ORBITTRAPS_AT(PopcornWork, mapSteps, 360);
ORBITTRAPS_AT(PopcornWork, martinSteps, 364);
ORBITTRAPS_AT(PopcornWork, windowStart, 368);
ORBITTRAPS_AT(PopcornWork, cleared372, 372);

struct VineWork {
    float hitZ[2];         // 176
    float hitTrap[2];      // 184 vine point at the hit; colour mode 11 runs the Martin map here
    float aux[2];          // 192 vine point
    float auxPrev;         // 200 x before the step
    float stepDistance;    // 204
    uint8_t unused208[224 - 208];
    float hitDistance;     // 224
    float best;            // 228
    uint8_t unused232[236 - 232];
    float frequency;       // 236 a inside the sines
    uint8_t unused240[248 - 240];
    double martinA;        // 248
    double h;              // 256 Vine step (480)
    double exponent;       // 264 of flavour 1
    uint8_t unused272[336 - 272];
    int32_t count;         // 336
    int32_t windowEnd;     // 340
    int32_t mapStep;       // 344
    int32_t hitIteration;  // 348
    uint8_t unused352[356 - 352];
    int32_t windowStart;   // 356
    int32_t cleared360;    // 360
    int32_t trapMode;      // 364 0 Closest, 1 Smallest
    int32_t colorMode;     // 368 0..11
    int32_t mapSteps;      // 372
    int32_t cleared376;    // 376
    int32_t cleared380;    // 380
    int32_t martinSteps;   // 384 Martin steps of colour mode 11
    int32_t flavour;       // 388 nesting depth of the sines
};
ORBITTRAPS_AT(VineWork, hitZ, 176);
ORBITTRAPS_AT(VineWork, hitTrap, 184);
ORBITTRAPS_AT(VineWork, aux, 192);
ORBITTRAPS_AT(VineWork, auxPrev, 200);
ORBITTRAPS_AT(VineWork, stepDistance, 204);
ORBITTRAPS_AT(VineWork, hitDistance, 224);
ORBITTRAPS_AT(VineWork, best, 228);
ORBITTRAPS_AT(VineWork, frequency, 236);
ORBITTRAPS_AT(VineWork, martinA, 248);
ORBITTRAPS_AT(VineWork, h, 256);
ORBITTRAPS_AT(VineWork, exponent, 264);
ORBITTRAPS_AT(VineWork, count, 336);
ORBITTRAPS_AT(VineWork, windowEnd, 340);
ORBITTRAPS_AT(VineWork, mapStep, 344);
ORBITTRAPS_AT(VineWork, hitIteration, 348);
ORBITTRAPS_AT(VineWork, windowStart, 356);
ORBITTRAPS_AT(VineWork, cleared360, 360);
ORBITTRAPS_AT(VineWork, trapMode, 364);
ORBITTRAPS_AT(VineWork, colorMode, 368);
ORBITTRAPS_AT(VineWork, mapSteps, 372);
ORBITTRAPS_AT(VineWork, cleared376, 376);
ORBITTRAPS_AT(VineWork, cleared380, 380);
ORBITTRAPS_AT(VineWork, martinSteps, 384);
ORBITTRAPS_AT(VineWork, flavour, 388);

struct CurvesWork {
    float hitZ[2];         // 176
    float hitTrap[2];      // 184 curve point at the hit; colour mode 11 runs the Martin map here
    uint8_t unused192[204 - 192];
    float stepDistance;    // 204 D2 recorded with the hit
    uint8_t unused208[224 - 208];
    float hitDistance;     // 224 d recorded with the hit
    float best;            // 228
    float nearWidth;       // 232 width of the near and point traps
    float R;               // 236 Curve Radius (480)
    uint8_t unused240[248 - 240];
    double martinA;        // 248
    double k;              // 256 petal count of Rose and Rhodonea
    uint8_t unused264[320 - 264];
    double r;              // 320 curve radius at the current angle
    double theta;          // 328 angle of z
    int32_t count;         // 336 counted before the tests: the first call is 1
    int32_t windowEnd;     // 340
    uint8_t unused344[348 - 344];
    int32_t hitIteration;  // 348
    int32_t trapped;       // 352
    int32_t windowStart;   // 356
    int32_t cleared360;    // 360
    int32_t trapMode;      // 364 0..7
    int32_t colorMode;     // 368 0..12
    uint8_t unused372[384 - 372];
    int32_t zeroWithoutHit;  // 384 first/last/within traps without a hit colour 0
    int32_t martinSteps;   // 388
    int32_t curve;         // 392 0..5
};
ORBITTRAPS_AT(CurvesWork, hitZ, 176);
ORBITTRAPS_AT(CurvesWork, hitTrap, 184);
ORBITTRAPS_AT(CurvesWork, stepDistance, 204);
ORBITTRAPS_AT(CurvesWork, hitDistance, 224);
ORBITTRAPS_AT(CurvesWork, best, 228);
ORBITTRAPS_AT(CurvesWork, nearWidth, 232);
ORBITTRAPS_AT(CurvesWork, R, 236);
ORBITTRAPS_AT(CurvesWork, martinA, 248);
ORBITTRAPS_AT(CurvesWork, k, 256);
ORBITTRAPS_AT(CurvesWork, r, 320);
ORBITTRAPS_AT(CurvesWork, theta, 328);
ORBITTRAPS_AT(CurvesWork, count, 336);
ORBITTRAPS_AT(CurvesWork, windowEnd, 340);
ORBITTRAPS_AT(CurvesWork, hitIteration, 348);
ORBITTRAPS_AT(CurvesWork, trapped, 352);
ORBITTRAPS_AT(CurvesWork, windowStart, 356);
ORBITTRAPS_AT(CurvesWork, cleared360, 360);
ORBITTRAPS_AT(CurvesWork, trapMode, 364);
ORBITTRAPS_AT(CurvesWork, colorMode, 368);
ORBITTRAPS_AT(CurvesWork, zeroWithoutHit, 384);
ORBITTRAPS_AT(CurvesWork, martinSteps, 388);
ORBITTRAPS_AT(CurvesWork, curve, 392);

constexpr int32_t maxMapTrapMode = 1;
constexpr int32_t maxMapColorMode = 11;
constexpr double popcornFrequency = 3.0;
constexpr float vineFrequency = 2.7f;
constexpr double vineStepFallback = 0.1;
constexpr double vineExponent = 2.0;
constexpr float curveNearWidth = 0.1f;
constexpr double curveRadiusFallback = 1.0;
constexpr double curvePetals = 4.0;
constexpr int32_t maxCurveTrapMode = 7;
constexpr int32_t maxCurveColorMode = 12;
constexpr int32_t maxCurve = 5;

enum MapTrapMode { closest, smallest };
enum CurveTrapMode { curveClosest, firstNear, lastNear, firstWithin, lastWithin, closestPoint, firstPoint, lastPoint };

// The two traps of the map entries: Closest by | |z| - |P| |, Smallest by |P|^2 of the image P.
template <class W> void trapImage(W *w, const ContextRecord *r)
{
    const float l = float(std::fabs(modulus(r->zx, r->zy) - modulus(w->aux[0], w->aux[1])));
    const bool open = inWindow(w->count, w->windowStart, w->windowEnd);
    if (w->trapMode == closest) {
        w->stepDistance = l;
        if (open && l < w->best) {
            w->best = l;
            recordImageHit(w, r, l);
        }
        return;
    }
    const float q = float(double(w->aux[0]) * w->aux[0] + double(w->aux[1]) * w->aux[1]);
    w->stepDistance = q;
    if (open && q < w->best) {
        w->best = q;
        recordImageHit(w, r, l);
    }
}

// Colour mode 11 runs the Martin map from the recorded trap point and leaves its end there.
template <class W> void paintTrapHit(ContextRecord *r, W *w, float distance2)
{
    if (w->colorMode == 11) {
        paintMartin(r, w->hitTrap[0], w->hitTrap[1], w->martinA, w->martinSteps);
        return;
    }
    paintMode(r, w->colorMode, hitOf(w, distance2), false);
}

// One vine step of the given flavour: n >= 0 nests the sine n + 1 deep, flavour 1 adds the
// squared coordinate instead; a negative flavour leaves the point where it is.
void vineStep(VineWork *w)
{
    const double x = w->aux[0], y = w->aux[1], t = x, a = w->frequency, h = w->h;
    double nx = x, ny = y;
    if (w->flavour == 1) {
        nx = x - h * std::sin(std::sin(a * y) + std::pow(y, w->exponent));
        ny = y + h * std::sin(std::sin(a * t) + std::pow(t, w->exponent));
    } else if (w->flavour >= 0) {
        const int32_t depth = w->flavour == 0 ? 1 : w->flavour;
        double v = y, u = t;
        for (int32_t i = 0; i < depth; ++i) {
            v = y + std::sin(a * v);
            u = t + std::sin(a * u);
        }
        nx = x - h * std::sin(v);
        ny = y + h * std::sin(u);
    }
    w->aux[0] = float(nx);
    w->aux[1] = float(ny);
}

double curveRadius(int32_t curve, double R, double k, double theta)
{
    switch (curve) {
    case 1: return R * std::cos(k * theta);
    case 2: return R * std::sin(k * theta);
    case 3: return std::cos(theta) * (4.0 * R * std::pow(std::sin(theta), 2.0) - k);
    case 4: return 4.0 * R * std::pow(std::cos(theta * 0.3333333333333333), 3.0);
    case 5: return std::pow(std::sin(theta * 0.08333333333333333), 5.0) + R * std::exp(std::cos(theta)) - 2.0 * std::cos(k * theta);
    default: return R * (1.0 - std::cos(theta));
    }
}

bool needsHit(int32_t trapMode) { return trapMode != curveClosest && trapMode != closestPoint; }

}  // namespace

void PLUGIN_CALL popcornStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[2];
    PopcornWork *w = startWork<PopcornWork>(r, groups);
    w->trapMode = clampGroup(groups[0], maxMapTrapMode);
    w->colorMode = clampGroup(groups[1], maxMapColorMode);
    startMapTrap(w, r);
    w->h = float(r->width);
    w->martinA = martinDoubleA;
    w->martinSteps = martinColourSteps;
}

void PLUGIN_CALL popcornIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    PopcornWork *w = workArea<PopcornWork>(r);
    w->aux[0] = float(r->zx + w->offset[0]);
    w->aux[1] = float(r->zy + w->offset[1]);
    for (w->mapStep = 0; w->mapStep < w->mapSteps; ++w->mapStep) {
        const double x = w->aux[0], y = w->aux[1];
        w->aux[0] = float(x - w->h * std::sin(y + std::tan(popcornFrequency * y)));
        w->aux[1] = float(y - w->h * std::sin(x + std::tan(popcornFrequency * x)));
    }
    trapImage(w, r);
    ++w->count;
}

// Without a hit the colours come from the zeros start left.
void PLUGIN_CALL popcornFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    PopcornWork *w = workArea<PopcornWork>(r);
    if (w->colorMode == 11) {
        w->aux[0] = w->hitTrap[0];
        w->aux[1] = w->hitTrap[1];
        paintMartin(r, w->aux[0], w->aux[1], w->martinA, w->martinSteps);
        return;
    }
    paintMode(r, w->colorMode, hitOf(w, 0.0f), true);
}

void PLUGIN_CALL vineStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[3];
    VineWork *w = startWork<VineWork>(r, groups);
    w->flavour = flavourGroup(groups[0]);
    w->trapMode = clampGroup(groups[1], maxMapTrapMode);
    w->colorMode = clampGroup(groups[2], maxMapColorMode);
    startMapTrap(w, r);
    w->frequency = vineFrequency;
    w->martinA = martinDoubleA;
    w->h = r->width > 0.5 ? vineStepFallback : r->width;
    w->exponent = vineExponent;
    w->martinSteps = martinColourSteps;
}

void PLUGIN_CALL vineIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    VineWork *w = workArea<VineWork>(r);
    runMap(w, r, vineStep);
    trapImage(w, r);
    ++w->count;
}

void PLUGIN_CALL vineFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    VineWork *w = workArea<VineWork>(r);
    paintTrapHit(r, w, 0.0f);
}

void PLUGIN_CALL curvesStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[3];
    CurvesWork *w = startWork<CurvesWork>(r, groups);
    w->curve = clampGroup(groups[0], maxCurve);
    w->trapMode = clampGroup(groups[1], maxCurveTrapMode);
    w->colorMode = clampGroup(groups[2], maxCurveColorMode);
    w->best = farAway;
    w->nearWidth = curveNearWidth;
    w->R = float(r->width > 2.0 ? curveRadiusFallback : r->width);
    w->martinA = martinDoubleA;
    w->k = curvePetals;
    w->zeroWithoutHit = 1;
    w->martinSteps = martinColourSteps;
    setWindow(w, r->maxiter, r->intParam);
}

void PLUGIN_CALL curvesIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    CurvesWork *w = workArea<CurvesWork>(r);
    ++w->count;
    w->theta = std::atan2(r->zy, r->zx);
    w->r = curveRadius(w->curve, w->R, w->k, w->theta);
    const double tx = w->r * std::sin(w->theta), ty = w->r * std::cos(w->theta);
    const double zz = r->zx * r->zx + r->zy * r->zy;
    const float D2 = float((r->zx - tx) * (r->zx - tx) + (r->zy - ty) * (r->zy - ty));
    const float d = float(std::fabs(zz - w->r));
    if (!inWindow(w->count, w->windowStart, w->windowEnd))
        return;
    const bool fresh = w->trapped == 0;
    bool records = false;
    switch (w->trapMode) {
    case curveClosest: records = d < w->best; break;
    case firstNear: records = fresh && d < w->nearWidth; break;
    case lastNear: records = d < w->nearWidth; break;
    case firstWithin: records = fresh && zz < w->r; break;
    case lastWithin: records = zz < w->r; break;
    case closestPoint: records = D2 < w->best; break;
    case firstPoint: records = fresh && D2 < w->nearWidth; break;
    case lastPoint: records = D2 < w->nearWidth; break;
    }
    if (!records)
        return;
    if (w->trapMode == curveClosest)
        w->best = d;
    else if (w->trapMode == closestPoint)
        w->best = D2;
    else
        w->trapped = 1;
    w->hitDistance = d;
    w->stepDistance = D2;
    recordHit(w, r, float(tx), float(ty));
}

void PLUGIN_CALL curvesFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    CurvesWork *w = workArea<CurvesWork>(r);
    if (needsHit(w->trapMode) && w->trapped == 0 && w->zeroWithoutHit != 0) {
        writeColours(r, 0.0, 0.0);
        return;
    }
    paintTrapHit(r, w, w->stepDistance);
}

}  // namespace orbittraps
