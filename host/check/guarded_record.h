// The 600-byte record validate hands to a library, guarded so that a write past its end is seen.
#ifndef HOST_CHECK_GUARDED_RECORD_H
#define HOST_CHECK_GUARDED_RECORD_H

#include "contract/plugin_contract.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fhost {

// Prints the check and call in progress with what went wrong, and ends the validate child.
[[noreturn]] void reportAndExit(const char *what);

// The record lies against a no-access page natively, so a write past byte 599 faults at once;
// on win32 canary bytes behind it are compared after every call.
class GuardedRecord {
public:
    GuardedRecord()
    {
#if defined(_WIN32)
        bytes_ = buffer_;
#else
        page_ = size_t(sysconf(_SC_PAGESIZE));
        void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            reportAndExit("cannot map the guarded record");
        base_ = static_cast<uint8_t *>(p);
        mprotect(base_ + page_, page_, PROT_NONE);
        bytes_ = base_ + page_ - PLUGIN_RECORD_SIZE;
        guardBegin = base_ + page_;
        guardEnd = base_ + 2 * page_;
#endif
        fill(0);
    }
    ~GuardedRecord()
    {
#if !defined(_WIN32)
        munmap(base_, 2 * page_);
#endif
    }
    GuardedRecord(const GuardedRecord &) = delete;
    GuardedRecord &operator=(const GuardedRecord &) = delete;

    uint8_t *bytes() { return bytes_; }
    const uint8_t *bytes() const { return bytes_; }
    void fill(uint8_t b)
    {
        std::memset(bytes_, b, PLUGIN_RECORD_SIZE);
#if defined(_WIN32)
        std::memset(buffer_ + PLUGIN_RECORD_SIZE, canary, sizeof buffer_ - PLUGIN_RECORD_SIZE);
#endif
    }
    // Reports (and ends the run) when the last call wrote past the record.
    void check()
    {
#if defined(_WIN32)
        for (size_t i = PLUGIN_RECORD_SIZE; i < sizeof buffer_; ++i)
            if (buffer_[i] != canary) {
                char what[80];
                std::snprintf(what, sizeof what, "wrote beyond byte 599 (byte %u)", unsigned(i));
                reportAndExit(what);
            }
#endif
    }
    template <class T> T get(int offset) const
    {
        T v;
        std::memcpy(&v, bytes_ + offset, sizeof v);
        return v;
    }
    template <class T> void put(int offset, T v) { std::memcpy(bytes_ + offset, &v, sizeof v); }

#if !defined(_WIN32)
    static inline const uint8_t *guardBegin = nullptr, *guardEnd = nullptr;
#endif

private:
    uint8_t *bytes_ = nullptr;
#if defined(_WIN32)
    static constexpr uint8_t canary = 0xC5;
    alignas(8) uint8_t buffer_[PLUGIN_RECORD_SIZE + 64];
#else
    uint8_t *base_ = nullptr;
    size_t page_ = 0;
#endif
};

}  // namespace fhost

#endif
