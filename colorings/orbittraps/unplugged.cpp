// qx-traps-unplugged: eight geometric traps. The first hit inside the window records where in
// the trap element the point fell and ends the orbit.
#include "orbittraps.h"

#include <algorithm>
#include <cmath>

namespace orbittraps {

namespace {

struct UnpluggedWork {
    float x, y;            // 176 z as floats; after colour mode 1 the Martin end point
    float ax, ay;          // 184 |x|, |y|
    uint8_t unused192[196 - 192];
    float previousModulus; // 196 smallest modulus so far (3D Bubbles) or the last one (3 Way)
    float v;               // 200 value recorded with the hit
    uint8_t unused204[224 - 204];
    float ringDistance;    // 224 |x^2 + y^2 - R| of Flexballs and Tangent Balls
    float chosen;          // 228 squared distance the hit value is taken from
    float s;               // 232 Element Size
    float eighthPi;        // 236
    float R;               // 240 ring radius; Other Parameter for Flexballs
    float s2;              // 244 s^2
    float Q, P;            // 248 element centre offsets
    float flexRadius;      // 256 Flexballs: p + s
    float size;            // 260 Element Size
    float p;               // 264 Other Parameter, a negative one replaced by 0.12
    float a;               // 268 Martin constant
    float hitX, hitY;      // 272 z at the hit
    float K;               // 280 Flexballs: squared distance of (P, Q) from (r, 0)
    float scratch284;      // 284
    float hostPair[2];     // 288 the host pair at 32 and 40
    uint8_t unused296[304 - 296];
    double otherParameter; // 304 p as a double
    uint8_t unused312[336 - 312];
    int32_t count;         // 336 iterate calls so far
    int32_t trapped;       // 340 1 after the hit
    int32_t trapType;      // 344
    int32_t colorMode;     // 348 0 Normal, 1 Martin
    int32_t windowStart;   // 352
    int32_t cleared356;    // 356
    int32_t martinSteps;   // 360 Martin steps of colour mode 1
    int32_t oneHit;        // 364 1: no hit once trapped
    int32_t windowEnd;     // 368
};
ORBITTRAPS_AT(UnpluggedWork, x, 176);
ORBITTRAPS_AT(UnpluggedWork, ax, 184);
ORBITTRAPS_AT(UnpluggedWork, previousModulus, 196);
ORBITTRAPS_AT(UnpluggedWork, v, 200);
ORBITTRAPS_AT(UnpluggedWork, ringDistance, 224);
ORBITTRAPS_AT(UnpluggedWork, chosen, 228);
ORBITTRAPS_AT(UnpluggedWork, s, 232);
ORBITTRAPS_AT(UnpluggedWork, eighthPi, 236);
ORBITTRAPS_AT(UnpluggedWork, R, 240);
ORBITTRAPS_AT(UnpluggedWork, s2, 244);
ORBITTRAPS_AT(UnpluggedWork, Q, 248);
ORBITTRAPS_AT(UnpluggedWork, P, 252);
ORBITTRAPS_AT(UnpluggedWork, flexRadius, 256);
ORBITTRAPS_AT(UnpluggedWork, size, 260);
ORBITTRAPS_AT(UnpluggedWork, p, 264);
ORBITTRAPS_AT(UnpluggedWork, a, 268);
ORBITTRAPS_AT(UnpluggedWork, hitX, 272);
ORBITTRAPS_AT(UnpluggedWork, K, 280);
ORBITTRAPS_AT(UnpluggedWork, hostPair, 288);
ORBITTRAPS_AT(UnpluggedWork, otherParameter, 304);
ORBITTRAPS_AT(UnpluggedWork, count, 336);
ORBITTRAPS_AT(UnpluggedWork, trapped, 340);
ORBITTRAPS_AT(UnpluggedWork, trapType, 344);
ORBITTRAPS_AT(UnpluggedWork, colorMode, 348);
ORBITTRAPS_AT(UnpluggedWork, windowStart, 352);
ORBITTRAPS_AT(UnpluggedWork, cleared356, 356);
ORBITTRAPS_AT(UnpluggedWork, martinSteps, 360);
ORBITTRAPS_AT(UnpluggedWork, oneHit, 364);
ORBITTRAPS_AT(UnpluggedWork, windowEnd, 368);

enum TrapType { bubbles3d, stalks3d, flexballs, tangentBalls, threeWay, rings, harlequin, squares };

constexpr double eighthPi = 0.39269908169872414;
constexpr double quarterPi = 0.7853981633974483;
constexpr double twoPi = 6.283185307179586;
constexpr double defaultOtherParameter = 0.12;
constexpr double ringRadius = 0.25;
constexpr double squareHalf = 0.5;

struct Complex {
    double re, im;
};

// e^(a + i theta) with a held to -100..100; a large angle is reduced by 2 pi first.
Complex complexExp(double a, double theta)
{
    a = std::clamp(a, -100.0, 100.0);
    if (theta > 20.0 || theta < -20.0)
        theta = std::fmod(theta, twoPi);
    const double e = std::exp(a);
    return {e * std::cos(theta), e * std::sin(theta)};
}

// n / d through the reciprocal of d; a zero divisor gives zero.
Complex complexDiv(Complex n, Complex d)
{
    const double g = d.re * d.re + d.im * d.im;
    if (g == 0.0)
        return {d.re * 0x1p52, -d.im * 0x1p52};
    const Complex inv = {d.re / g, -d.im / g};
    if (n.re == 1.0 && n.im == 0.0)
        return inv;
    return {n.re * inv.re - n.im * inv.im, n.re * inv.im + n.im * inv.re};
}

bool inPlay(const UnpluggedWork *w)
{
    return (w->trapped == 0 || w->oneHit == 0) && inWindow(w->count, w->windowStart, w->windowEnd);
}

void hit(UnpluggedWork *w, ContextRecord *r, float v)
{
    w->v = v;
    w->trapped = 1;
    r->bailOut = 1;
    w->hitX = w->x;
    w->hitY = w->y;
}

// Flexballs: where (ax, ay) lies from the element centre at 22.5 degrees off the larger axis.
float flexballValue(const UnpluggedWork *w)
{
    const double q = w->ax >= w->ay ? square(w->ax - w->P) + square(w->ay - w->Q) : square(w->ay - w->P) + square(w->ax - w->Q);
    return float(std::sqrt(q / (w->K + 0.001)));
}

// Tangent Balls: three touching balls of radius s at 90, 45 and 0 degrees on the ring; a later
// ball that also holds the point wins.
void tangentBallsHit(UnpluggedWork *w, ContextRecord *r)
{
    const float e[] = {float(square(w->ay - w->R) + square(w->ax)), float(square(w->ax - w->P) + square(w->ay - w->Q)),
                       float(square(w->ax - w->R) + square(w->ay))};
    for (float ei : e) {
        if (ei < w->s2) {
            w->chosen = ei;
            w->trapped = 1;
            r->bailOut = 1;
        }
    }
    if (w->trapped == 1) {
        w->hitX = w->x;
        w->hitY = w->y;
        w->v = float(std::sqrt(w->chosen / (double(w->s2) + 0.001)));
    }
}

// Harlequin: the distance of |z| from the modulus of e^((1 - w) - i c40) / (w + i c40), where
// w = c32 + (p atan2(y, x))^2.
float harlequinDistance(const UnpluggedWork *w, double m)
{
    const double phi = w->otherParameter * std::atan2(double(w->y), double(w->x));
    const double c32 = w->hostPair[0], c40 = w->hostPair[1];
    const double wv = c32 + phi * phi;
    const Complex e = complexExp(1.0 - wv, -c40);
    const Complex d = complexDiv(e, {wv, c40});
    return float(std::fabs(m - modulus(d.re, d.im)));
}

}  // namespace

void PLUGIN_CALL unpluggedStart(void *record)
{
    ContextRecord *r = fullRecord(record);
    int32_t groups[2];
    UnpluggedWork *w = startWork<UnpluggedWork>(r, groups);
    // A trap type beyond the list falls back to 3D Stalks.
    w->trapType = groups[1] > squares ? stalks3d : groups[1] < 0 ? bubbles3d : groups[1];
    w->colorMode = clampGroup(groups[0], 1);
    const double s = r->width;
    const double p = r->param2 < 0.0 ? defaultOtherParameter : r->param2;
    const double L = s / std::sin(eighthPi);
    w->previousModulus = 1.0e20f;
    w->s = float(s);
    w->size = float(s);
    w->s2 = float(s * s);
    w->eighthPi = float(eighthPi);
    w->R = float(L);
    w->Q = float(L * std::sin(quarterPi));
    w->P = float(L * std::cos(quarterPi));
    w->p = float(p);
    w->otherParameter = p;
    w->a = martinFloatA;
    w->hostPair[0] = float(r->hostPair[0]);
    w->hostPair[1] = float(r->hostPair[1]);
    if (w->trapType == flexballs) {
        const double flexRadius = p + s;
        w->R = float(p);
        w->flexRadius = float(flexRadius);
        w->Q = float(0.382683432365 * s);
        w->P = float(0.923879532511 * s);
        w->K = float(flexRadius * flexRadius + s * s - 2.0 * flexRadius * w->P);
    } else if (w->trapType == squares) {
        w->P = float(s + squareHalf);
        w->Q = float(squareHalf - s);
    }
    setWindow(w, r->maxiter, r->intParam > r->maxiter ? 0 : r->intParam);
    w->oneHit = 1;
    w->martinSteps = martinColourSteps;
}

void PLUGIN_CALL unpluggedIterate(void *record)
{
    ContextRecord *r = fullRecord(record);
    UnpluggedWork *w = workArea<UnpluggedWork>(r);
    w->x = float(r->zx);
    w->y = float(r->zy);
    w->ax = std::fabs(w->x);
    w->ay = std::fabs(w->y);
    const float m = float(modulus(w->x, w->y));
    switch (w->trapType) {
    case bubbles3d:
        // Ignores the window and the one-hit rule: every new smallest modulus below s hits.
        if (m < w->previousModulus) {
            w->previousModulus = m;
            if (m < w->s)
                hit(w, r, m);
        }
        break;
    case stalks3d: {
        const float u = std::min(w->ax, w->ay);
        if (inPlay(w) && u < w->s)
            hit(w, r, u);
        break;
    }
    case flexballs:
        w->ringDistance = float(std::fabs(square(w->x) + square(w->y) - w->R));
        if (inPlay(w) && w->ringDistance < w->s)
            hit(w, r, flexballValue(w));
        break;
    case tangentBalls:
        w->ringDistance = float(std::fabs(square(w->x) + square(w->y) - w->R));
        if (inPlay(w) && w->ringDistance < w->s)
            tangentBallsHit(w, r);
        break;
    case threeWay:
        if (inPlay(w) && w->previousModulus < w->s && w->s < m)
            hit(w, r, (w->s - w->previousModulus) / w->s);
        w->previousModulus = m;
        break;
    case rings: {
        const float v = float(std::fabs(m - ringRadius));
        if (inPlay(w) && v < w->s)
            hit(w, r, v);
        break;
    }
    case harlequin: {
        const float v = harlequinDistance(w, m);
        if (inPlay(w) && v < w->s)
            hit(w, r, v);
        break;
    }
    case squares:
        if (w->Q < w->ax && w->ax < w->P && w->Q < w->ay && w->ay < w->P) {
            const float v = float(std::min(std::fabs(w->ax - squareHalf), std::fabs(w->ay - squareHalf)));
            if (inPlay(w) && v < w->s)
                hit(w, r, v);
        }
        break;
    }
    ++w->count;
}

void PLUGIN_CALL unpluggedFinal(void *record)
{
    ContextRecord *r = fullRecord(record);
    UnpluggedWork *w = workArea<UnpluggedWork>(r);
    if (w->trapped == 0) {
        writeColours(r, 0.0, 0.0);
        return;
    }
    if (w->colorMode == 0) {
        writeColours(r, w->v, w->v);
        return;
    }
    w->x = w->hitX;
    w->y = w->hitY;
    paintMartin(r, w->x, w->y, w->a, w->martinSteps);
}

}  // namespace orbittraps
