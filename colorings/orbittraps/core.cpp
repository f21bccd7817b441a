// The arithmetic every orbittraps entry shares: angles as fractions of a turn, the Martin map
// and the colour-mode table.
#include "orbittraps.h"

#include <cmath>

namespace orbittraps {

namespace {

constexpr double twoPi = 6.283185307179586;
constexpr double inverseTwoPi = 0.15915494309189535;

}  // namespace

// The angle of (u, v) as a fraction of a turn, counted from the positive u axis. For (0, -1) atan2
// gives -pi/2, the added turn makes it 3pi/2 and the result is 0.75; (0, 0) gives 0.
double turn(double u, double v)
{
    double a = std::atan2(v, u);
    if (a < 0.0)
        a += twoPi;
    return a * inverseTwoPi;
}

void martinFloatStep(float &x, float &y, double a)
{
    // The old x must be kept, since y is built from it after x has been overwritten.
    const double t = x;
    x = float(y - std::sin(t));
    y = float(a - t);
}

// Mode 11 and numbers outside 0..12 write nothing, so callers with a Martin mode paint it
// themselves before coming here. The absolute flag changes only modes 2, 3, 7 and 8.
void paintMode(ContextRecord *r, int32_t mode, const Hit &h, bool absolute)
{
    const double zx = absolute ? std::fabs(h.zx) : h.zx, zy = absolute ? std::fabs(h.zy) : h.zy;
    const double tx = absolute ? std::fabs(h.tx) : h.tx, ty = absolute ? std::fabs(h.ty) : h.ty;
    switch (mode) {
    case 0: writeColours(r, h.distance, h.distance); break;
    case 1: writeColours(r, square(h.zx), square(h.zy)); break;
    case 2: writeColours(r, zx, zx); break;
    case 3: writeColours(r, zy, zy); break;
    case 4: writeColours(r, turn(h.zx, h.zy), turn(h.zx, h.zy)); break;
    case 5: writeColours(r, h.iteration * 0.01, h.iteration * 0.01); break;
    case 6: writeColours(r, square(h.tx), square(h.ty)); break;
    case 7: writeColours(r, tx, tx); break;
    case 8: writeColours(r, ty, ty); break;
    case 9: writeColours(r, turn(h.tx, h.ty), turn(h.tx, h.ty)); break;
    case 10: {
        const double a = turn(double(h.zx) - h.tx, double(h.zy) - h.ty);
        writeColours(r, a, a);
        break;
    }
    case 12: writeColours(r, h.distance2, h.distance2); break;
    default: break;
    }
}

void martinSteps(double &x, float &y, double a, int32_t steps)
{
    for (int32_t i = 0; i < steps; ++i) {
        const double t = x;
        x = y - std::sin(t);
        y = float(a - t);
    }
}

void paintMartin(ContextRecord *r, float &x, float &y, double a, int32_t steps)
{
    // x stays in double between the steps, unlike in martinFloatStep, and the colour squares it
    // before it is rounded for the caller.
    double mx = x;
    float my = y;
    martinSteps(mx, my, a, steps);
    x = float(mx);
    y = my;
    writeColours(r, mx * mx, square(my));
}

}  // namespace orbittraps
