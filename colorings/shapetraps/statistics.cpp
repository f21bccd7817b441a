// Inside colorings from the orbit as a whole. statistics: minimum, maximum, range, mean and
// spreads of one variable of z. bubbles: the smallest squared modulus inside a radius and the
// angle where the orbit reached it.
#include "shapetraps.h"

#include <cfloat>
#include <cmath>

namespace shapetraps {

namespace {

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
SHAPETRAPS_AT(StatisticsWork, maximum, 224);
SHAPETRAPS_AT(StatisticsWork, v, 232);
SHAPETRAPS_AT(StatisticsWork, sum, 236);
SHAPETRAPS_AT(StatisticsWork, count, 336);
SHAPETRAPS_AT(StatisticsWork, statistic, 344);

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
SHAPETRAPS_AT(BubbleWork, smallest, 188);
SHAPETRAPS_AT(BubbleWork, hitX, 192);
SHAPETRAPS_AT(BubbleWork, turn, 200);
SHAPETRAPS_AT(BubbleWork, count, 336);
SHAPETRAPS_AT(BubbleWork, trapped, 344);

}  // namespace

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
    w->turn = turnOf(float(std::atan2(w->hitX, w->hitY)), w->twoPi);
    w->count = w->hitIteration / w->count;
    writeColours(r, double(w->count) + a * a, double(w->count) + w->turn * w->turn);
}

}  // namespace shapetraps
