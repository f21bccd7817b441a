// reliefcolor: pseudo-3D shading. Most entries stop the orbit themselves (bailOut) as soon as
// it enters a stalk, ball, bubble, petal, ring or astroid band, and colour it 1 at the centre of
// that element falling to 0 at its edge; Atan and Newton_Atan colour by the direction of the
// orbit's last step instead.
#include "contract/plugin_library.h"
#include "contract/saturate.h"
#include "dialogs/clamping_dialogs.h"

#include <cmath>
#include <optional>

namespace {

// The work area as reliefcolor lays it out.
struct ReliefWork {
    uint8_t unused176[192 - 176];
    double best;           // 192 smallest value seen: |zx| or |zy| (stalks, balls, petals), |z|^2 (bubbles)
    uint8_t unused200[304 - 200];
    double pointY;         // 304 y of the previous point (Atan, Newton_Atan); petal centre offset (Petals)
    double ztmp;           // 312 x of the previous point (Atan, Newton_Atan); R^2 (Petals); |z|^2 (bubbles)
    uint8_t unused320[352 - 320];
    int32_t hitIteration;  // 352 bubbles: one-based iteration of the best value
};
static_assert(176 + offsetof(ReliefWork, best) == 192);
static_assert(176 + offsetof(ReliefWork, pointY) == 304);
static_assert(176 + offsetof(ReliefWork, ztmp) == 312);
static_assert(176 + offsetof(ReliefWork, hitIteration) == 352);

ReliefWork *work(ContextRecord *r) { return workArea<ReliefWork>(r); }

constexpr double smallestWidth = 1e-5;
constexpr double ballOffset = 0.5;
constexpr double ringRadiusSquared = 0.25;
constexpr double astroidSize = 0.3;
constexpr double petalCentreFactor = 0.35355339;  // sqrt(2)/4
constexpr double angleMargin = 0.005;
constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;
constexpr double initialBest = 100.0;
constexpr double largestFloat = 3.4028234663852886e38;

double square(double v) { return v * v; }
double modulusSquared(const ContextRecord *r) { return r->zx * r->zx + r->zy * r->zy; }
double smallerAxisDistance(const ContextRecord *r)
{
    const double ax = std::fabs(r->zx), ay = std::fabs(r->zy);
    return ax >= ay ? ay : ax;
}

// The angle colourings keep a margin of 0.005 at both ends of their range; NaN stays NaN.
double withMargin(double v)
{
    const double m = v - angleMargin;
    return m < angleMargin ? angleMargin : m;
}

// The width divides every colour value; a width below 1e-5 is raised in the record itself so
// that the host shows the value in use.
void raiseWidth(ContextRecord *r)
{
    if (r->width < smallestWidth)
        r->width = smallestWidth;
}

void clearOrbit(ContextRecord *r)
{
    r->bailOut = 0;
    r->color1 = r->color2 = 0.0;
    r->colorMean = 1.0;
}

// Far out on both axes: colour value 3 holds B^2 over that distance and the orbit ends.
void escapeBeyondSquaredBailout(ContextRecord *r, double distance)
{
    const double b2 = square(r->bailout);
    if (b2 < distance) {
        r->color3 = b2 / distance;
        r->bailOut = 1;
    }
}

// ---- starts

void PLUGIN_CALL startRelief(void *record)
{
    ContextRecord *r = fullRecord(record);
    clearOrbit(r);
    raiseWidth(r);
}

void PLUGIN_CALL startPetals(void *record)
{
    ContextRecord *r = fullRecord(record);
    startRelief(r);
    work(r)->ztmp = square(r->width);
    work(r)->pointY = petalCentreFactor * r->width;
}

void PLUGIN_CALL startBubbles(void *record)
{
    ContextRecord *r = fullRecord(record);
    startRelief(r);
    work(r)->best = initialBest;
    work(r)->hitIteration = 0;
}

void PLUGIN_CALL startAtan(void *record)
{
    ContextRecord *r = fullRecord(record);
    startRelief(r);
    work(r)->ztmp = work(r)->pointY = 0.0;
}

// The previous point starts as the formula's second orbit value, so the formula start runs first.
// The best value and hit iteration are reset as for the bubbles, though Newton_Atan reads neither.
void PLUGIN_CALL startNewton(void *record)
{
    ContextRecord *r = fullRecord(record);
    clearOrbit(r);
    work(r)->ztmp = r->zn1;
    work(r)->pointY = r->zn2;
    work(r)->hitIteration = 0;
    work(r)->best = initialBest;
}

// ---- iterates

// The first two orbit points are never tested (best 0); a later one sets best to its smaller
// axis distance and is tested.
bool testsThisPoint(ContextRecord *r)
{
    if (r->iteration < 2) {
        work(r)->best = 0.0;
        return false;
    }
    work(r)->best = smallerAxisDistance(r);
    return true;
}

// Stalks along both axes.
void PLUGIN_CALL iterateStalks(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (!testsThisPoint(r))
        return;
    const double ax = std::fabs(r->zx), ay = std::fabs(r->zy);
    if (ax < r->width) {
        r->color1 = 1.0 - ax / r->width;
        r->bailOut = 1;
    } else if (ay < r->width) {
        r->color2 = 1.0 - ay / r->width;
        r->bailOut = 1;
    } else {
        escapeBeyondSquaredBailout(r, work(r)->best);
    }
}

// (W - d)/W for the first of two balls whose squared distance d is below W.
std::optional<double> ballValue(double w, double d1, double d2)
{
    if (d1 < w)
        return (w - d1) / w;
    if (d2 < w)
        return (w - d2) / w;
    return std::nullopt;
}

// Four balls centred at (0, +-0.5) and (+-0.5, 0); W bounds the squared distance.
void PLUGIN_CALL iterateBalls(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (!testsThisPoint(r))
        return;
    const double x = r->zx, y = r->zy, w = r->width;
    if (auto v = ballValue(w, square(y - ballOffset) + x * x, square(y + ballOffset) + x * x)) {
        r->color1 = *v;
        r->bailOut = 1;
    } else if (auto u = ballValue(w, square(x - ballOffset) + y * y, square(x + ballOffset) + y * y)) {
        r->color2 = *u;
        r->bailOut = 1;
    } else {
        escapeBeyondSquaredBailout(r, work(r)->best);
    }
}

// A band of half-width W around the squared modulus m0; the first two points are never tested.
void bandAround(ContextRecord *r, double m, double m0)
{
    const double d = std::fabs(m - m0);
    if (d < r->width && r->iteration >= 2) {
        r->color1 = r->color2 = 1.0 - d / r->width;
        r->bailOut = 1;
    } else if (square(r->bailout) < m) {
        r->bailOut = 1;
    }
}

void PLUGIN_CALL iterateRing(void *record)
{
    ContextRecord *r = fullRecord(record);
    bandAround(r, modulusSquared(r), ringRadiusSquared);
}

// The squared distance of the astroid point in the direction of z.
double astroidRadiusSquared(const ContextRecord *r)
{
    const double theta = r->zx != 0.0 ? std::atan(r->zy / r->zx) : 0.0;
    const double c = astroidSize * std::pow(std::cos(theta), 3.0);
    const double s = astroidSize * std::pow(std::sin(theta), 3.0);
    return c * c + s * s;
}

void PLUGIN_CALL iterateAstroid(void *record)
{
    ContextRecord *r = fullRecord(record);
    bandAround(r, modulusSquared(r), astroidRadiusSquared(r));
}

// (R^2 - squared distance of (x, y) from the lens centre (sx, sy)) / R^2.
double petalValue(double x, double y, double sx, double sy, double r2) { return (r2 - (square(x - sx) + square(y - sy))) / r2; }

// Four circles of radius W centred on the axes at distance W; where two overlap they form a
// lens (petal) centred at (+-s, +-s).
void PLUGIN_CALL iteratePetals(void *record)
{
    ContextRecord *r = fullRecord(record);
    const double x = r->zx, y = r->zy, w = r->width;
    const double r2 = work(r)->ztmp, s = work(r)->pointY;
    const bool f1 = square(x - w) + y * y < r2;
    const bool f2 = x * x + square(y + w) < r2;
    const bool f3 = square(x + w) + y * y < r2;
    const bool f4 = x * x + square(y - w) < r2;
    if (f1 && f4) {
        r->color1 = petalValue(x, y, s, s, r2);
        r->color2 = 0.0;
    } else if (f1 && f2) {
        r->color1 = petalValue(x, y, s, -s, r2);
        r->color2 = 0.0;
    } else if (f2 && f3) {
        r->color2 = petalValue(x, y, -s, -s, r2);
        r->color1 = 0.0;
    } else if (f3 && f4) {
        r->color2 = petalValue(x, y, -s, s, r2);
        r->color1 = 0.0;
    } else {
        work(r)->best = smallerAxisDistance(r);
        escapeBeyondSquaredBailout(r, work(r)->best);
        r->color1 = r->color2 = 0.0;
        return;
    }
    r->bailOut = 1;
}

void PLUGIN_CALL iterateBubbles(void *record)
{
    ContextRecord *r = fullRecord(record);
    const double m = modulusSquared(r);
    work(r)->ztmp = m;
    // In 64 bits, so that no record contents can overflow the index arithmetic.
    if (m > r->bailout || int64_t(r->iteration) == int64_t(r->maxiter) - 1)
        r->bailOut = 1;
    if (m < work(r)->best) {
        work(r)->best = m;
        work(r)->hitIteration = saturateToInt32(int64_t(r->iteration) + 1);
    }
}

// The previous point is kept through the escaping iteration as well, so that the final callback
// measures the direction of the step that left the bailout circle.
void PLUGIN_CALL iterateAtan(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (modulusSquared(r) > r->bailout) {
        r->bailOut = 1;
        return;
    }
    work(r)->ztmp = r->zx;
    work(r)->pointY = r->zy;
}

// Ends the orbit once a step is shorter than Converge (the previous point then stays) or z has
// left the single-precision range.
void PLUGIN_CALL iterateNewton(void *record)
{
    ContextRecord *r = fullRecord(record);
    const double dx = r->zx - work(r)->ztmp, dy = r->zy - work(r)->pointY;
    if (dx * dx + dy * dy < r->param3) {
        r->bailOut = 1;
        return;
    }
    if (std::fabs(r->zx) > largestFloat || std::fabs(r->zy) > largestFloat)
        r->bailOut = 1;
    work(r)->ztmp = r->zx;
    work(r)->pointY = r->zy;
}

// ---- final-colour callbacks

// The entries that finish in iterate register this one, so the slot is never null.
void PLUGIN_CALL finishNothing(void *) {}

void setAngleColours(ContextRecord *r, double v)
{
    r->color1 = r->color2 = v;
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// The closest approach inside the width decides the colour, and its iteration replaces the count.
void PLUGIN_CALL finishBubbles(void *record)
{
    ContextRecord *r = fullRecord(record);
    if (work(r)->best < r->width) {
        r->iteration = work(r)->hitIteration;
        r->color1 = r->color2 = 1.0 - withMargin(work(r)->best / r->width);
    }
    r->colorMean = (r->color1 + r->color2) / 2.0;
}

// 1 for a horizontal last step, falling towards 0 for a vertical one.
void PLUGIN_CALL finishAtan(void *record)
{
    ContextRecord *r = fullRecord(record);
    const double dx = r->zx - work(r)->ztmp, dy = r->zy - work(r)->pointY;
    const double a = dx != 0.0 ? std::fabs(std::atan(dy / dx)) / halfPi : 0.0;
    setAngleColours(r, 1.0 - withMargin(a));
}

// floor((zx + 1)^2 + (zy + 1)^2) as an iteration count: it separates the roots an orbit ends on.
// Orbits that leave the int32 range (or end on NaN) get the largest count (or 0) instead of an
// undefined conversion.
int32_t rootBand(const ContextRecord *r) { return truncateToInt32(std::floor(square(r->zx + 1.0) + square(r->zy + 1.0))); }

// The direction of the last step as a fraction of a half turn.
double stepAngle(double dx, double dy)
{
    double a = dx != 0.0 ? std::atan(dy / dx) : pi;
    if (dx >= 0.0)
        a = dy < 0.0 ? pi + a : pi - a;
    else if (dy > 0.0)
        a = -a;
    return a / pi;
}

void PLUGIN_CALL finishNewton(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->iteration = rootBand(r);
    const double dx = r->zx - work(r)->ztmp, dy = r->zy - work(r)->pointY;
    setAngleColours(r, withMargin(stepAngle(dx, dy)));
}

// ---- select

// The shared dialogs of the clamping family: radius and Magnify, Magnify only, Magnify and Converge.
constexpr PluginDialogFn radiusDialog = dlg::callback<dlg::radiusMagnify>;
constexpr PluginDialogFn magnifyDialog = dlg::callback<dlg::magnifyOnly>;
constexpr PluginDialogFn convergeDialog = dlg::callback<dlg::magnifyConverge>;

// Alike in shape only with stalkbubbles' selectWith: each library fills slots of its own.
template <PluginDialogFn dialog, PluginEntryFn finish> void PLUGIN_CALL selectWith(void *record)
{
    ContextRecord *r = fullRecord(record);
    r->dialogSlot = slotFor(dialog);
    r->contractVersion = PLUGIN_CONTRACT_STAMP;
    r->finalSlot = slotFor(finish);
}

// The four first entries credit the method's original author; the four later ones, this suite's
// own, carry the suite's dated credit line.
#define CREDIT "relief method credit: its original author"
#define DATED_CREDIT "By the fractal plug-in suite authors, 2026."

}  // namespace

const InfoEntry Info[] = {
    {selectWith<radiusDialog, finishNothing>, startRelief, iterateStalks, "3D_Stalks", CREDIT},
    {selectWith<radiusDialog, finishNothing>, startRelief, iterateBalls, "3D_Balls", CREDIT},
    {selectWith<radiusDialog, finishBubbles>, startBubbles, iterateBubbles, "3D_Bubbles", CREDIT},
    {selectWith<magnifyDialog, finishAtan>, startAtan, iterateAtan, "Atan", CREDIT},
    {selectWith<radiusDialog, finishNothing>, startPetals, iteratePetals, "Petals", DATED_CREDIT},
    {selectWith<radiusDialog, finishNothing>, startRelief, iterateRing, "3D_C_Stalks", DATED_CREDIT},
    {selectWith<radiusDialog, finishNothing>, startRelief, iterateAstroid, "Astroid", DATED_CREDIT},
    {selectWith<convergeDialog, finishNewton>, startNewton, iterateNewton, "Newton_Atan", DATED_CREDIT},
};
PLUGIN_ENTRY_COUNT(Info);
