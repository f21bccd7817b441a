/*
 * Maps pixels to points of the plane and runs one orbit for each, in row order.
 */
#include "host/render.h"

namespace fhost {

void pixelPoint(const View &view, int column, int row, double &x, double &y)
{
    // One step serves both axes, so pixels are square and the view's height follows from the
    // image's shape: 640 x 480 at width 3 spans 2.25.
    const double step = view.viewWidth / view.width;
    x = view.centerX + (column + 0.5 - view.width * 0.5) * step;
    y = view.centerY - (row + 0.5 - view.height * 0.5) * step;
}

std::vector<OrbitResult> renderView(OrbitDriver &driver, const View &view)
{
    std::vector<OrbitResult> results(size_t(view.width) * size_t(view.height));
    // Set before the first run and left in the driver afterwards.
    driver.params.juliaFlag = view.julia ? 1 : 0;
    for (int row = 0; row < view.height; ++row)
        for (int column = 0; column < view.width; ++column) {
            double x, y;
            pixelPoint(view, column, row, x, y);
            const OrbitInput in = view.julia ? OrbitInput{x, y, view.juliaX, view.juliaY, x, y}
                                             : OrbitInput{0.0, 0.0, x, y, x, y};
            results[size_t(row) * view.width + column] = driver.run(in);
        }
    return results;
}

}  // namespace fhost
