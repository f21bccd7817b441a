// Progress on a terminal: long work shows how far it got and how long is left.
#ifndef HOST_UTIL_PROGRESS_H
#define HOST_UTIL_PROGRESS_H

#include <cstdio>

namespace fhost {

bool isTerminal(std::FILE *f);

// Share done and time left on one line of stderr, once the work has taken half a second.
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    void show(double done, double seconds);
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace fhost

#endif
