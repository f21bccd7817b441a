/*
 * Loads a plug-in library into this process, calls its entries as a host does and prints a line
 * for each departure from the contract it finds. validateLibrary runs the checks in a fixed order;
 * those that call entries go through a Checker and a GuardedRecord. Two globals tie the parts
 * together: record, where setCheck and Checker::call note what is running, and progress, which a
 * watchdog thread polls. Crashes, overruns and hangs end the process through reportAndExit, which
 * takes the check and call to name from record.
 */
#include "host/check/validate.h"

#include "host/check/guarded_record.h"
#include "host/engine/exports.h"
#include "host/engine/instances.h"
#include "host/engine/layout.h"
#include "host/engine/loader.h"
#include "host/engine/orbit.h"
#include "host/util/text.h"

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
// The allocator's own count; g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fhost {

namespace {

// ---- What is running, for the report of a crash or a call that never returns ----

char libName[200];
// Set by validateLibrary before anything else, because setCheck, reportAndExit and Checker::call
// use it without a null test.
ChildProgress *record = nullptr;
// Ticks at each setCheck and each orbit step. The watchdog looks only for a change, so a relaxed
// increment is enough.
std::atomic<uint64_t> progress{0};
constexpr int watchdogSeconds = 20;

// Names the check for any later report and ticks progress, so each check starts with a fresh
// watchdog period. An entry of -1 stands for the library as a whole; snprintf cuts text longer
// than the field.
void setCheck(int entry, const char *check)
{
    record->entry = entry;
    std::snprintf(record->check, sizeof record->check, "%s", check);
    progress.fetch_add(1, std::memory_order_relaxed);
}

// Each finished check is reported, so that a child ending early is told from a complete run.
void checkDone() { record->checksDone.fetch_add(1); }

}  // namespace

// Also runs inside the crash handlers and on the watchdog thread, so the line is built in a stack
// buffer and written directly, past stdio's buffers.
void reportAndExit(const char *what)
{
    record->stopped = 1;
    char line[800];
    const int n = formatReport(line, sizeof line, libName, record->entry, record->check, record->call, what);
#if defined(_WIN32)
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, DWORD(n), &written, nullptr);
    ExitProcess(1);
#else
    (void)!write(STDOUT_FILENO, line, size_t(n));
    // _exit skips exit handlers and static destructors, which could stumble over the state a crash
    // left. It also drops unwritten stdio output, so problem has to flush after every line.
    _exit(1);
#endif
}

namespace {

#if defined(_WIN32)
// reportAndExit does not return, so no filter result is ever handed back to Windows.
LONG WINAPI onException(EXCEPTION_POINTERS *e)
{
    char what[80];
    std::snprintf(what, sizeof what, "crashed (exception 0x%08lx)", static_cast<unsigned long>(e->ExceptionRecord->ExceptionCode));
    reportAndExit(what);
}
void installCrashReport() { SetUnhandledExceptionFilter(onException); }
#else
// For SIGSEGV, si_addr is the address that faulted. The record ends right at guardBegin, so
// touching byte 600 gives at == guardBegin and the report names the overrun; a fault outside the
// guard page is reported by signal number.
void onSignal(int signal, siginfo_t *info, void *)
{
    const auto *at = static_cast<const uint8_t *>(info->si_addr);
    if (signal == SIGSEGV && GuardedRecord::guardBegin && at >= GuardedRecord::guardBegin && at < GuardedRecord::guardEnd)
        reportAndExit("wrote or read beyond byte 599 of the record");
    char what[64];
    std::snprintf(what, sizeof what, "crashed (signal %d)", signal);
    reportAndExit(what);
}
void installCrashReport()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = onSignal;
    // Selects the three-argument handler; without it onSignal would have no valid siginfo to read
    // the address from.
    sa.sa_flags = SA_SIGINFO;
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(s, &sa, nullptr);
}
#endif

// Ends the run when no check has made progress for a while: a call that never returns.
void startWatchdog()
{
    // Wakes once a second and counts the seconds in a row without a tick. One tick puts idle back
    // to 0, so a long check goes on as long as its orbits keep stepping, while 20 silent seconds
    // end the run. The thread is detached because its loop has no end of its own.
    std::thread([] {
        uint64_t seen = progress.load();
        int idle = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const uint64_t now = progress.load();
            idle = now == seen ? idle + 1 : 0;
            seen = now;
            if (idle >= watchdogSeconds)
                reportAndExit(record->call != Call::none ? "did not return within 20 s" : "a call did not return within 20 s");
        }
    }).detach();
}

// Bytes the process has allocated and not freed.
size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    size_t used = 0;
    // A zeroed entry makes _heapwalk begin at the first block; each call moves h on to the next,
    // and the loop stops at the first result other than _HEAPOK, normally _HEAPEND.
    _HEAPINFO h{};
    while (_heapwalk(&h) == _HEAPOK)
        if (h._useflag == _USEDENTRY)
            used += h._size;
    return used;
#else
    return mallinfo2().uordblks;
#endif
}

// The module a code or data address belongs to, as an opaque token.
const void *moduleOf(const void *p)
{
#if defined(_WIN32)
    HMODULE m = nullptr;
    // The flags make p an address inside the module instead of a name, and leave the module's
    // reference count alone, so asking does not keep the library loaded.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, static_cast<LPCSTR>(p), &m);
    return m;
#else
    Dl_info info;
    // dladdr returns 0 for an address in no loaded object. The null given back then differs from
    // any library's base, so checkAddresses reports such a pointer.
    return dladdr(p, &info) ? info.dli_fbase : nullptr;
#endif
}

// A fixed pseudo-random sequence, so every run checks the same records.
struct Random {
    // The state must not be 0, since shifting and xoring 0 gives 0 for ever; from any other seed
    // the sequence never gets there.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    uint64_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// ---- Driving one entry as a host would ----

constexpr int orbitSteps = 48;
constexpr int bufferFieldsBegin = 392, bufferFieldsEnd = 416;  // buffer bookkeeping kept between orbits

// Drives one library's entries and counts the problems found. coloring is false until checkSelects
// has looked at every entry; from then on it decides the layout and the order of steps in orbit.
class Checker {
public:
    Checker(const Library &lib, std::FILE *out) : lib_(lib), out_(out) {}

    int problems = 0;
    bool coloring = false;

    // Notes a finding and lets the run go on, unlike reportAndExit. The flush gets the line out
    // before the next library call, which may end the process.
    void problem(int entry, const char *check, const std::string &detail)
    {
        ++problems;
        if (entry >= 0)
            std::fprintf(out_, "%s: entry %d: %s: %s\n", visible(lib_.name()).c_str(), entry, check, detail.c_str());
        else
            std::fprintf(out_, "%s: %s: %s\n", visible(lib_.name()).c_str(), check, detail.c_str());
        std::fflush(out_);
    }

    // To be called after select, since a coloring's layout is worked out from the bytes select
    // left. Keep the result as a reference: kept and checkSpecialValues tell layouts apart by
    // address, and a copy would match neither.
    const RecordLayout &layout(const GuardedRecord &r) const { return coloring ? layoutAfterSelect(r.bytes()) : fullLayout; }

    // r.check runs before the call goes back to none, so an overrun found by the canaries is
    // reported under the call that made it.
    void call(Call kind, PluginEntryFn fn, GuardedRecord &r)
    {
        record->call = kind;
        fn(r.bytes());
        r.check();
        record->call = Call::none;
    }

    // select as a host calls it: every callback slot cleared first.
    void select(int entry, GuardedRecord &r)
    {
        // Which layout applies is known only after select, so the slots of both are cleared. orbit
        // later looks these words up as callbacks, and leftover fill or random bytes must not pass
        // for something the library stored.
        for (int slot : {fullLayout.finalSlot, fullLayout.dialogSlot, fullLayout.releaseSlot, compactLayout.finalSlot})
            r.put<PluginWord>(slot, 0);
        call(Call::select, lib_.entry(entry).select, r);
    }

    // Bytes a host never writes between orbits: the callback slots and the buffer fields.
    static bool kept(const RecordLayout &l, int offset, int size)
    {
        // Ranges are half-open: 8 bytes at 384 end at 392 and miss the buffer fields, at 408 they
        // overlap because 408 < 416, and at 416 they are outside again.
        auto overlaps = [&](int begin, int end) { return offset < end && offset + size > begin; };
        if (&l == &fullLayout && overlaps(bufferFieldsBegin, bufferFieldsEnd))
            return true;
        // A negative offset marks a slot the layout does not have.
        for (int slot : {l.finalSlot, l.dialogSlot, l.releaseSlot})
            if (slot >= 0 && overlaps(slot, slot + 4))
                return true;
        return false;
    }

    // The host's inputs: a point, its c, and sane parameters.
    void writeInputs(GuardedRecord &r, const RecordLayout &l, double x, double y, int maxiter)
    {
        // The inputs are written into a scratch copy, and only bytes outside the kept ranges are
        // brought back. Whatever the shared writeInputs touches, the callback slots and buffer
        // fields stay as the library left them.
        Record host;
        std::memcpy(host.bytes, r.bytes(), PLUGIN_RECORD_SIZE);
        OrbitParams p;
        p.maxiter = maxiter;
        fhost::writeInputs(host, {0.0, 0.0, x, y, x, y}, p, l);
        for (int off = 0; off < PLUGIN_RECORD_SIZE; ++off)
            if (!kept(l, off, 1))
                r.bytes()[off] = host.bytes[off];
    }

    // start, the iterations, the final-colour and release callbacks. A formula moves z itself;
    // for a coloring the host moves it by z^2 + c.
    void orbit(int entry, GuardedRecord &r, const RecordLayout &l, int steps, Random *wildIndex)
    {
        const InfoEntry &e = lib_.entry(entry);
        call(Call::start, e.start, r);
        // The bail-out field is not read here, so every step asked for is made whatever the
        // library stores there.
        for (int k = 0; k < steps; ++k) {
            if (coloring) {
                // Both parts are read before either is stored, as the new y needs the old x. From
                // z = (0, 0) with c = (-0.7, 0.3) the first step gives (-0.7, 0.3) and the second
                // (-0.3, -0.12).
                const double x = r.get<double>(0), y = r.get<double>(8);
                r.put(0, x * x - y * y + r.get<double>(16));
                r.put(8, 2 * x * y + r.get<double>(24));
            } else {
                call(Call::iterate, e.iterate, r);
            }
            // Written after a formula's iterate but before a coloring's: in step 5 a coloring
            // reads 5, while a formula still reads the 4 left by the step before, unless it
            // changed the field itself.
            r.put(l.iteration, wildIndex ? int32_t(wildIndex->next()) : int32_t(k));
            if (coloring)
                call(Call::iterate, e.iterate, r);
            progress.fetch_add(1, std::memory_order_relaxed);
        }
        r.put(l.iteration, int32_t(steps));
        if (!coloring)
            return;
        // The slots are read only after the steps, so a callback stored by select or by start is
        // found either way. A null from slotEntry means there is nothing to call.
        if (PluginEntryFn fin = lib_.slotEntry(r.get<PluginWord>(l.finalSlot)))
            call(Call::finalColour, fin, r);
        if (l.releaseSlot >= 0)
            if (PluginEntryFn rel = lib_.slotEntry(r.get<PluginWord>(l.releaseSlot)))
                call(Call::release, rel, r);
    }

private:
    const Library &lib_;
    std::FILE *out_;
};

// The whole list is compared, so a missing, extra or repeated name is a problem; a library
// exporting Info alone is reported as "[Info], expected exactly [Info Total]". If the names cannot
// be read, that error is the problem instead.
void checkExports(Checker &c, const Library &lib)
{
    setCheck(-1, "exports");
    std::vector<std::string> names;
    std::string error;
    if (!readExportNames(lib.path(), names, error)) {
        c.problem(-1, "exports", error);
        return;
    }
    if (names != std::vector<std::string>{"Info", "Total"}) {
        std::string list;
        for (const std::string &n : names)
            list += (list.empty() ? "" : " ") + n;
        c.problem(-1, "exports", "[" + list + "], expected exactly [Info Total]");
    }
}

// Takes the module that holds the Info table as home and compares the module of each pointer with
// it. Only addresses are looked up; no entry is called and no string is read through them.
void checkAddresses(Checker &c, const Library &lib)
{
    setCheck(-1, "entry fields");
    const void *home = moduleOf(lib.info());
    for (int i = 0; i < lib.total(); ++i) {
        const InfoEntry &e = lib.entry(i);
        const struct {
            const char *field;
            const void *p;
        } fields[] = {{"select", reinterpret_cast<const void *>(e.select)}, {"start", reinterpret_cast<const void *>(e.start)},
                      {"iterate", reinterpret_cast<const void *>(e.iterate)}, {"name", e.name}, {"description", e.description}};
        for (const auto &f : fields)
            if (moduleOf(f.p) != home)
                c.problem(i, "entry fields", std::string(f.field) + " points outside the library");
    }
}

// Which bytes each select changed in a patterned record; the kind is a coloring as soon as any
// select writes a final-colour slot.
void checkSelects(Checker &c, const Library &lib)
{
    // Offsets written, per entry. All entries run before any is judged, because a single coloring
    // entry widens what is allowed for the whole library.
    std::vector<std::vector<int>> changed(size_t(lib.total()));
    GuardedRecord r;
    for (int i = 0; i < lib.total(); ++i) {
        setCheck(i, "select");
        // Offset 0 gets 0xA5 and offset 1 gets 0xA2. Neighbouring bytes differ, so one value
        // stored over several of them cannot match them all and go unnoticed.
        for (int b = 0; b < PLUGIN_RECORD_SIZE; ++b)
            r.bytes()[b] = uint8_t(0xA5 ^ (b * 7));
        // Not c.select, which would zero the callback slots first and make them look written by
        // the library.
        c.call(Call::select, lib.entry(i).select, r);
        for (int b = 0; b < PLUGIN_RECORD_SIZE; ++b)
            if (r.bytes()[b] != uint8_t(0xA5 ^ (b * 7)))
                changed[size_t(i)].push_back(b);
    }
    for (const auto &bytes : changed)
        for (int b : bytes)
            c.coloring |= (b >= 592 && b < 596) || (b >= 448 && b < 452);
    // Formula: the stamp. Coloring: the stamp, the final-colour slot of either layout, the
    // dialog and release slots, and the buffer flag that select clears.
    auto allowed = [&](int b) {
        if (b >= 568 && b < 572)
            return true;
        return c.coloring && ((b >= 592 && b < 596) || (b >= 448 && b < 452) || (b >= 560 && b < 568) || (b >= 392 && b < 396));
    };
    for (int i = 0; i < lib.total(); ++i)
        for (int b : changed[size_t(i)])
            if (!allowed(b)) {
                // Offsets were collected in rising order, so this names the lowest bad one, and
                // the break keeps it to one line per entry.
                c.problem(i, "select writes", "byte " + std::to_string(b) + ", outside the slots a " +
                                                   (c.coloring ? "coloring" : "formula") + " select may write");
                break;
            }
}

// Every double field in turn set to each hard value, after select and the host's inputs.
void checkSpecialValues(Checker &c, const Library &lib)
{
    // No result is compared in this check: an entry passes if its calls return without a crash or
    // a write past the record.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 0.0, -0.0, DBL_MAX, std::numeric_limits<double>::denorm_min()};
    GuardedRecord r;
    for (int i = 0; i < lib.total(); ++i) {
        setCheck(i, "orbit with a double field set to NaN, +-Inf, +-0, the largest double or a subnormal");
        // The doubles lie below 544 in the full layout and below 432 in the compact one; 168 holds
        // the algebra selector.
        for (int off = 0; off < 544; off += 8) {
            for (double v : values) {
                r.fill(0);
                c.select(i, r);
                // The layout is known only after select, so the test for fields to skip sits
                // inside the value loop; its break drops all the values for that offset.
                const RecordLayout &l = c.layout(r);
                if (off == 168 || Checker::kept(l, off, 8) || (&l == &compactLayout && off >= 432))
                    break;
                c.writeInputs(r, l, -0.7, 0.3, orbitSteps);
                // Has to follow writeInputs, which could overwrite the value.
                r.put(off, v);
                c.orbit(i, r, l, orbitSteps, nullptr);
            }
        }
    }
}

// Whole records of random bytes: first with maxiter and the iteration index sane, then not.
void checkRandomRecords(Checker &c, const Library &lib)
{
    // One sequence runs through all entries and rounds, so the records an entry gets depend on its
    // place in the table.
    Random rnd;
    GuardedRecord r;
    const int32_t wildLimits[] = {0, -1, INT32_MIN, 1, 2};
    for (int i = 0; i < lib.total(); ++i)
        for (int round = 0; round < 64; ++round) {
            const bool sane = round < 32;
            setCheck(i, sane ? "orbit on a record of random bytes" : "orbit on random bytes with maxiter and iteration out of range");
            // 600 is 75 times 8, so the last copy fills bytes 592 to 599 and ends exactly at the
            // record's end.
            for (int b = 0; b < PLUGIN_RECORD_SIZE; b += 8) {
                const uint64_t v = rnd.next();
                std::memcpy(r.bytes() + b, &v, 8);
            }
            c.select(i, r);
            const RecordLayout &l = c.layout(r);
            // Sane rounds draw 1 to 48. Of the others, odd rounds take one of wildLimits and even
            // ones a value from -100000 (remainder 0) to 100000 (remainder 200000).
            int32_t maxiter = int32_t(1 + rnd.next() % orbitSteps);
            if (!sane)
                maxiter = round % 2 ? wildLimits[rnd.next() % 5] : int32_t(int64_t(rnd.next() % 200001) - 100000);
            r.put(l.maxiter, maxiter);
            r.put(l.iteration, int32_t(0));
            if (l.bailOut >= 0)
                r.put(l.bailOut, int32_t(0));
            // A wild maxiter may be negative or huge, so it cannot serve as the step count; those
            // rounds make 48 steps, with rnd supplying the index written at each.
            c.orbit(i, r, l, sane ? maxiter : orbitSteps, sane ? nullptr : &rnd);
        }
}

// The results of an orbit must not depend on what the record held before select and start,
// except in fields the entry never writes.
void checkIndependence(Checker &c, const Library &lib)
{
    GuardedRecord r;
    for (int i = 0; i < lib.total(); ++i) {
        setCheck(i, "results independent of the record's earlier contents");
        std::vector<std::vector<uint8_t>> results;
        std::vector<int> outputs;
        // Two fills besides zero tell an unwritten field from a stale result: left alone, it still
        // holds eight bytes of 0x5A in the second run and of 0xE7 in the third.
        const uint8_t fills[] = {0x00, 0x5A, 0xE7};
        for (uint8_t fill : fills) {
            r.fill(fill);
            c.select(i, r);
            const RecordLayout &l = c.layout(r);
            outputs = {0, 8, l.colorMean, l.color1, l.color2, l.color3};
            c.writeInputs(r, l, -0.7, 0.3, orbitSteps);
            c.orbit(i, r, l, orbitSteps, nullptr);
            std::vector<uint8_t> out;
            for (int off : outputs)
                out.insert(out.end(), r.bytes() + off, r.bytes() + off + 8);
            results.push_back(out);
        }
        // Each run's outputs are packed 8 bytes apiece, so k = 2 is bytes 16 to 23. Comparing
        // bytes and not doubles lets identical NaNs match and tells 0.0 from -0.0.
        for (size_t k = 0; k < outputs.size(); ++k) {
            auto value = [&](size_t run) { return std::vector<uint8_t>(results[run].begin() + long(8 * k), results[run].begin() + long(8 * k + 8)); };
            const std::vector<uint8_t> fill1(8, fills[1]), fill2(8, fills[2]);
            if (value(1) == fill1 && value(2) == fill2)
                continue;  // never written by this entry
            if (value(0) != value(1) || value(1) != value(2))
                c.problem(i, "independence", "result at offset " + std::to_string(outputs[k]) + " depends on what the record held before start");
        }
    }
}

// Two instances on two threads against one sequential run.
void checkThreads(Checker &c, const Library &lib)
{
    setCheck(-1, "two instances on two threads");
    InstanceSet two;
    std::string error;
    record->call = Call::load;
    const bool loaded = two.load(lib.path(), 2, error);
    record->call = Call::none;
    if (!loaded) {
        c.problem(-1, "two instances", error);
        return;
    }
    constexpr int orbits = 12;
    for (int i = 0; i < lib.total(); ++i) {
        setCheck(i, "two instances on two threads");
        // Each run has its own Checker and record, so the threads never work on the same record.
        // coloring is copied over because checkSelects set it only on c.
        auto runAll = [&](const Library &instance, std::vector<std::vector<uint8_t>> &out) {
            Checker local(instance, stdout);
            local.coloring = c.coloring;
            GuardedRecord r;
            out.clear();
            for (int k = 0; k < orbits; ++k) {
                r.fill(0);
                local.select(i, r);
                const RecordLayout &l = local.layout(r);
                local.writeInputs(r, l, -1.5 + 0.2 * k, 0.1 * k, orbitSteps);
                local.orbit(i, r, l, orbitSteps, nullptr);
                // Slots hold addresses inside each instance on win32; everything else must match.
                std::vector<uint8_t> bytes(r.bytes(), r.bytes() + PLUGIN_RECORD_SIZE);
                for (int b = 0; b < PLUGIN_RECORD_SIZE; ++b)
                    if (Checker::kept(l, b, 1))
                        bytes[size_t(b)] = 0;
                out.push_back(bytes);
            }
        };
        std::vector<std::vector<uint8_t>> sequential, first, second;
        // Instance 0 first gives the reference alone, then runs again beside instance 1. A
        // difference can thus come from state kept between runs as well as from state the
        // instances share.
        runAll(two[0], sequential);
        std::thread a([&] { runAll(two[0], first); }), b([&] { runAll(two[1], second); });
        a.join();
        b.join();
        if (first != sequential || second != sequential)
            c.problem(i, "two instances on two threads", "results differ from one sequential run");
    }
}

// The allowance covers all 300 cycles together: losing 219 bytes a cycle makes 65700, above 65536,
// and is reported, while 218 makes 65400 and passes. The test adds to before, as after may be the
// smaller one and a difference would wrap.
void checkLeaks(Checker &c, const Library &lib)
{
    GuardedRecord r;
    constexpr int cycles = 300;
    constexpr size_t allowance = 64 * 1024;
    for (int i = 0; i < lib.total(); ++i) {
        setCheck(i, "select/start/release cycles");
        const size_t before = heapInUse();
        for (int k = 0; k < cycles; ++k) {
            r.fill(0);
            c.select(i, r);
            const RecordLayout &l = c.layout(r);
            c.writeInputs(r, l, -0.7, 0.3, 20 + k % 7);
            c.orbit(i, r, l, 20, nullptr);
        }
        const size_t after = heapInUse();
        if (after > before + allowance)
            c.problem(i, "memory", std::to_string(after - before) + " bytes still allocated after " + std::to_string(cycles) + " select/start/release cycles");
    }
}

}  // namespace

int validateLibrary(const std::string &path, std::FILE *out, ChildProgress &progressRecord)
{
    record = &progressRecord;
    // Made visible once here: the crash handler formats its report without allocating.
    std::snprintf(libName, sizeof libName, "%s", visible(std::filesystem::path(path).stem().string()).c_str());
    // From here on a crash or a hang can be reported, which needs record and libName already set.
    installCrashReport();
    startWatchdog();
    Library lib;
    std::string error;
    setCheck(-1, "load");
    record->call = Call::load;
    const bool loaded = lib.load(path, error);
    record->call = Call::none;
    if (!loaded) {
        std::fprintf(out, "%s: load: %s\n", libName, visible(error).c_str());
        std::fflush(out);
        record->stopped = 1;
        return 1;
    }
    checkDone();
    Checker c(lib, out);
    // A byte copy of the entry table, taken before any check calls an entry; the Info check
    // compares the live table with it at the end.
    const std::vector<uint8_t> info(reinterpret_cast<const uint8_t *>(lib.info()),
                                    reinterpret_cast<const uint8_t *>(lib.info() + lib.total()));
    // The order matters: checkSelects sets c.coloring, which every check after it relies on.
    constexpr void (*checks[])(Checker &, const Library &) = {checkExports,       checkAddresses,    checkSelects, checkSpecialValues,
                                                             checkRandomRecords, checkIndependence, checkThreads, checkLeaks};
    static_assert(std::size(checks) + 3 == checkCount, "load, Info and unload report as checks too");
    for (auto check : checks) {
        check(c, lib);
        checkDone();
    }
    setCheck(-1, "Info");
    if (std::memcmp(info.data(), lib.info(), info.size()) != 0)
        c.problem(-1, "Info", "the entry table changed while its entries were called");
    checkDone();
    setCheck(-1, "unload");
    record->call = Call::unload;
    // Marked as the unload call, so a crash during the assignment is named as such. c still refers
    // to lib, so no check may run after this.
    lib = Library();
    record->call = Call::none;
    checkDone();
    return c.problems;
}

}  // namespace fhost
