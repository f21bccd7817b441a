#include "host/image/work.h"

#include "host/util/spread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fhost {

namespace {

// One call's parts, shared by its caller and the pool's threads that join it, handed out far
// apart (see SpreadOrder).
struct Job {
    Job(size_t parts, size_t threads, const std::function<void(size_t)> &work)
        : helpersWanted(threads - 1), work(work), order(parts, threads)
    {
    }

    void runParts()
    {
        size_t part;
        for (size_t c = next++; c < order.claims(); c = next++)
            if (order.item(c, part))
                work(part);
    }

    const size_t helpersWanted;
    const std::function<void(size_t)> &work;
    const SpreadOrder order;
    std::atomic<size_t> next{0};
    size_t helpers = 0, busy = 0;  // under the pool's lock
    std::condition_variable idle;
};

// Threads started once and kept: the image code calls forEachPart several times for one image,
// and starting every core's thread each time cost more than some of the work. Never destroyed,
// so that no thread is joined at exit; its threads wait, detached, until the process ends.
class Pool {
public:
    static Pool &instance()
    {
        static Pool *pool = new Pool;
        return *pool;
    }

    void run(Job &job)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(&job);
            posted.fetch_add(1, std::memory_order_release);
        }
        wake.notify_all();
        job.runParts();
        std::unique_lock<std::mutex> lock(mutex);
        jobs.erase(std::find(jobs.begin(), jobs.end(), &job));
        job.idle.wait(lock, [&job] { return job.busy == 0; });
    }

private:
    Pool()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency()) - 1;
        // A thread that cannot start (a process or memory limit) leaves its share to the others.
        try {
            for (unsigned t = 0; t < count; ++t)
                std::thread([this] { serve(); }).detach();
        } catch (const std::system_error &) {
        }
    }

    void serve()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (bool served = false;; served = true) {
            Job *job = nullptr;
            auto found = [&] {
                for (Job *j : jobs)
                    if (j->helpers < j->helpersWanted && j->next.load() < j->order.claims())
                        return (job = j) != nullptr;
                return false;
            };
            if (!found() && served) {
                // An image's steps come a fraction of a millisecond apart: a thread that waits
                // for the next one awake joins it at once, where waking it cost its caller
                // about 10 us a thread in this machine's futex call.
                const uint64_t seen = posted.load(std::memory_order_acquire);
                lock.unlock();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
                for (int i = 0; posted.load(std::memory_order_acquire) == seen; ++i)
                    if (i % 64 == 63 && std::chrono::steady_clock::now() > until)
                        break;
                lock.lock();
            }
            wake.wait(lock, found);
            ++job->helpers;
            ++job->busy;
            lock.unlock();
            job->runParts();
            lock.lock();
            if (--job->busy == 0)
                job->idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<uint64_t> posted{0};  // jobs ever posted
    std::deque<Job *> jobs;
};

}  // namespace

void startWorkers(int threads)
{
    if (threads == 1)
        return;  // forEachPart never needs them
    try {
        std::thread([] { Pool::instance(); }).detach();
    } catch (const std::system_error &) {
        // forEachPart starts them itself.
    }
}

void forEachPart(size_t parts, int threads, const std::function<void(size_t part)> &work)
{
    size_t count = threads > 0 ? size_t(threads) : std::max(1u, std::thread::hardware_concurrency());
    count = std::min(count, parts);
    if (count <= 1) {
        for (size_t part = 0; part < parts; ++part)
            work(part);
        return;
    }
    Job job(parts, count, work);
    Pool::instance().run(job);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace fhost
