// The angle arithmetic several shapetraps entries share: atan2 as a fraction of a turn.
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

}  // namespace shapetraps
