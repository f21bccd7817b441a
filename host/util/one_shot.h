// The memory of a one-shot command, whose process ends with it. Handing memory back to the
// system costs: freeing the 30 MB of a render's results, or unloading its dozens of library
// copies, took a few milliseconds each on a 15-thread machine (page by page, with TLB flushes
// on every CPU the threads ran on), where exit releases the whole address space in one go.
#ifndef HOST_ONE_SHOT_H
#define HOST_ONE_SHOT_H

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace fhost {

// From here on, memory the process frees stays with it for its later allocations (buffers of up
// to 32 MB come from its heap, which is never trimmed): the picture step's buffers then reuse
// the pages of those freed before them instead of unmapping and faulting in fresh ones.
void keepFreedMemory();

// Hands object to the process's exit instead of destroying it.
template <class T> void leaveToExit(T &&object)
{
    // Never destroyed: still reachable at exit, so leak checkers see nothing lost.
    static auto *kept = new std::vector<std::shared_ptr<void>>;
    static std::mutex mutex;
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(object));
    std::lock_guard<std::mutex> lock(mutex);
    kept->push_back(std::move(held));
}

}  // namespace fhost

#endif
