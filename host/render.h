// Rendering a view: one orbit per pixel centre.
#ifndef HOST_RENDER_H
#define HOST_RENDER_H

#include "host/orbit.h"

#include <vector>

namespace fhost {

struct View {
    int width = 640, height = 480;   // pixels
    double centerX = -0.5, centerY = 0.0;
    double viewWidth = 3.0;          // extent of the real axis across the image
    bool julia = false;              // false: z starts at 0 and c is the pixel; true: z is the pixel
    double juliaX = 0.0, juliaY = 0.0;
};

// The plane position of the centre of pixel (column, row); rows run from the top down.
void pixelPoint(const View &view, int column, int row, double &x, double &y);

// Runs every pixel's orbit in row order; results[row * width + column].
std::vector<OrbitResult> renderView(OrbitDriver &driver, const View &view);

}  // namespace fhost

#endif
