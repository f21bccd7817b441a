// What a validate child tells its parent through memory they share: the check and call in
// progress, and each check as it finishes. The parent reads it once the child has ended, so a
// child that dies or exits in the middle of a check is still named.
#ifndef HOST_CHECK_PROGRESS_H
#define HOST_CHECK_PROGRESS_H

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace fhost {

// The library call in progress.
enum class Call : int32_t { none, load, select, start, iterate, finalColour, release, unload };

inline const char *callName(Call c)
{
    switch (c) {
    case Call::load: return "load";
    case Call::select: return "select";
    case Call::start: return "start";
    case Call::iterate: return "iterate";
    case Call::finalColour: return "the final-colour callback";
    case Call::release: return "the release callback";
    case Call::unload: return "unload";
    case Call::none: break;
    }
    return "";
}

// The checks a child runs, from load to unload; the run is complete once all have reported.
constexpr int32_t checkCount = 11;

// Lock-free atomics only, so the record works across processes. The library runs in the same
// address space and may scribble here: the parent bounds everything it reads.
struct ChildProgress {
    std::atomic<int32_t> checksDone{0};
    std::atomic<int32_t> stopped{0};  // the child ended early on purpose, having printed why
    std::atomic<int32_t> entry{-1};
    std::atomic<Call> call{Call::none};
    char check[160] = {};  // the check running, or the last one to finish
};

// One report line: "LIB: entry N: CHECK: CALL WHAT", without the entry or the call where none
// was in progress. Formats into line (no allocation: a crash handler calls it).
inline int formatReport(char *line, size_t size, const char *lib, int32_t entry, const char *check, Call call, const char *what)
{
    char where[32] = "";
    if (entry >= 0)
        std::snprintf(where, sizeof where, "entry %d: ", int(entry));
    const char *name = callName(call);
    const int n = std::snprintf(line, size, "%s: %s%s: %s%s%s\n", lib, where, check, name, *name ? " " : "", what);
    return n < 0 ? 0 : n < int(size) ? n : int(size) - 1;
}

static_assert(std::atomic<int32_t>::is_always_lock_free && std::atomic<Call>::is_always_lock_free);

}  // namespace fhost

#endif
