// The anchor job as whole processes, each a child run from start to exit: `fhost render`, the
// inline kernel (anchor_inline) and, where installed, fractalnow.
#ifndef BENCH_WHOLE_PROCESS_H
#define BENCH_WHOLE_PROCESS_H

#include <string>

namespace bench {

struct Programs {
    std::string fhost, pluginDir;
    std::string inlineKernel;
    std::string fractalnow;  // empty: not installed
    std::string scratch;     // a private folder for the images
};

// Prints the whole-process figures at 1 thread and at `threads`.
void wholeProcess(const Programs &programs, int threads);

// Prints what supersampling, 16-bit output and the histogram map add to the anchor job, and
// the shares of colour mapping and PNG encoding in it.
void pictureCosts(const Programs &programs, int threads);

}  // namespace bench

#endif
