// The angle arithmetic several shapetraps entries share: angles wrapped to [0, 2 pi) and taken
// as fractions of a turn.
#include "shapetraps.h"

#include <cmath>

namespace shapetraps {

double turnFraction(double a, double b)
{
    double phi = std::atan2(a, b) / pi;
    if (phi < 0.0)
        phi += 2.0;
    return phi * 0.5;
}

float wrapAngle(float angle, float twoPi) { return angle < 0.0f ? angle + twoPi : angle; }

float turnOf(float angle, float twoPi) { return wrapAngle(angle, twoPi) / twoPi; }

}  // namespace shapetraps
