// Objects a one-shot command hands to the process's exit instead of destroying them. Freeing
// the 30 MB of a render's results, or unloading its dozens of library copies, took a few
// milliseconds each on a 15-thread machine (page by page, with TLB flushes on every CPU the
// threads ran on); exit releases the whole address space in one go.
#ifndef HOST_EXIT_KEEP_H
#define HOST_EXIT_KEEP_H

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace fhost {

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
