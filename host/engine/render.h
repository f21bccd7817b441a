// Rendering a view: one orbit per pixel centre, on several threads, each advancing several
// orbits in turn (lanes). Every lane has its own record and, by default, its own loaded
// instance of both libraries: several libraries keep per-orbit values in module storage, so
// the calls of two orbits must not interleave on one instance. The image is then the same for
// any number of threads and lanes. Lanes may share their thread's instance where the libraries
// keep nothing across calls (sharedCopies), which keeps one copy of the code in cache.
#ifndef HOST_RENDER_H
#define HOST_RENDER_H

#include "host/engine/orbit.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fhost {

struct View {
    int width = 640, height = 480;   // pixels
    double centerX = -0.5, centerY = 0.0;
    double viewWidth = 3.0;          // extent of the real axis across the image
    bool julia = false;              // false: z starts at z0 and c is the pixel; true: z is the pixel
    double juliaX = 0.0, juliaY = 0.0;
    double z0x = 0.0, z0y = 0.0;     // the starting z of Mandelbrot mode
};

// The plane position of the centre of pixel (column, row); rows run from the top down.
void pixelPoint(const View &view, int column, int row, double &x, double &y);
// The orbit inputs of that pixel.
OrbitInput pixelInput(const View &view, int column, int row);
// The narrowest view width, at this centre and size, whose neighbouring pixels still lie two
// units in the last place apart at the view's farthest coordinate: narrower, pixels repeat.
double narrowestResolvedWidth(const View &view);

struct RenderJob {
    std::string formulaPath;
    int formulaEntry = 0;
    std::string coloringPath;
    int coloringEntry = 0;
    OrbitParams params;
    View view;
    int threads = 0;  // 0: every core
    int lanes = 0;    // orbits each thread advances in turn; 0: the default
    bool sharedCopies = false;  // the lanes of a thread share its instances
    int firstRow = 0, rowCount = 0;  // a strip of the view's rows; rowCount 0: every row
    const std::atomic<bool> *cancel = nullptr;  // once true, the render stops early and fails
    bool lastInProcess = false;  // the process ends after this render: the copies are left to its exit
    std::function<void()> running;  // when set, called once the render's threads are under way; must not throw
};

struct RenderStats {
    size_t pixels = 0;
    uint64_t iterations = 0;
    double seconds = 0.0;       // the orbits alone
    double setupSeconds = 0.0;  // loading the private instances and selecting the entries
    int threads = 0, lanes = 0;
};

// Lanes without --lanes: four on a few threads, where they keep a core busy; two on more, where
// the cores' neighbours already share them and every further lane is two more copies to load
// (about 0.15 ms each). Measured on the anchor job, "none " and stalks, 1 and 15 threads.
constexpr int defaultLanes(int threads) { return threads <= 4 ? 4 : 2; }
constexpr int maxLanes = 8;

// Called about ten times a second from the calling thread with the share of pixels done.
using ProgressFn = std::function<void(double done, double elapsedSeconds)>;

// Renders job.view, or its rows firstRow..firstRow+rowCount-1 (the same orbits as in the whole
// view); results[(row - firstRow) * width + column]. On failure (a library that cannot be
// loaded, or a cancelled render) returns false with a one-line error.
bool render(const RenderJob &job, std::vector<OrbitResult> &results, RenderStats &stats, std::string &error,
            const ProgressFn &progress = nullptr);

}  // namespace fhost

#endif
