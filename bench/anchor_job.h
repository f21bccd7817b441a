// The anchor job computed inline, shared by the in-process yardstick and the stand-alone kernel
// so that both measure the same loop: the quadratic Mandelbrot map, 1024x768, centre -0.5+0i,
// view width 3.0, maxiter 1000, escape at |z|^2 > 4, the pixel centres of fhost::pixelPoint.
#ifndef BENCH_ANCHOR_JOB_H
#define BENCH_ANCHOR_JOB_H

#include <cstdint>

namespace anchor {

constexpr int width = 1024, height = 768, maxiter = 1000;
constexpr double centerX = -0.5, centerY = 0.0, viewWidth = 3.0, bailout = 4.0;

// One pixel at a time, z in registers. Stores every pixel's count of row y into counts and
// returns the row's iterations.
inline uint64_t row(int y, uint16_t *counts)
{
    const double step = viewWidth / width;
    const double cy = centerY - (y + 0.5 - height * 0.5) * step;
    uint64_t total = 0;
    for (int column = 0; column < width; ++column) {
        const double cx = centerX + (column + 0.5 - width * 0.5) * step;
        double x = 0.0, yy = 0.0;
        int n = 0;
        while (n < maxiter) {
            const double xn = x * x - yy * yy + cx;
            yy = 2.0 * x * yy + cy;
            x = xn;
            ++n;
            if (x * x + yy * yy > bailout)
                break;
        }
        counts[column] = uint16_t(n);
        total += uint64_t(n);
    }
    return total;
}

}  // namespace anchor

#endif
