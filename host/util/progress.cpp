/*
 * Redraws a single stderr line in place through a carriage return; show records that it drew, so
 * clear writes nothing otherwise.
 */
#include "host/util/progress.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fhost {

bool isTerminal(std::FILE *f)
{
#if defined(_WIN32)
    return _isatty(_fileno(f)) != 0;
#else
    return isatty(fileno(f)) != 0;
#endif
}

void ProgressBar::show(double done, double seconds)
{
    if (!enabled_ || seconds < 0.5)
        return;
    // Expects done from 0 to 1. At 0.25 after 10 s: 7 marks, 23 dots, 30 s left.
    const int filled = int(done * 30.0);
    const double left = done > 0.0 ? seconds * (1.0 - done) / done : 0.0;
    std::fprintf(stderr, "\r[%.*s%.*s] %3d%%  %4.0f s left ", filled, "##############################", 30 - filled,
                 "..............................", int(done * 100.0), left);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::clear()
{
    if (shown_)
        std::fprintf(stderr, "\r%60s\r", "");
}

}  // namespace fhost
