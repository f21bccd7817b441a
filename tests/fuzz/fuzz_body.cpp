// The fuzz input is a byte program for a host that keeps the calling order, while everything the
// host may legitimately put into the record comes from the input:
//
//   byte 0          library (index modulo the number loaded; ignored when one is forced)
//   then ops        op byte modulo 10, followed by its operands:
//     0 SELECT  u16 entry        release the previous use if it holds buffers, clear the slots,
//                                select, read the slots and the layout back as a host does
//     1 START   mode, mask, ...  z, c, parameters, maxiter, bailOut = 0, start (see start())
//     2 ITERATE n                1 + n % 32 iterations
//     3 RUN                      iterations until the orbit ends (at most maxOrbitSteps)
//     4 SETZ    real, real       z as a formula step might leave it, during an orbit
//     5 FINISH  int              iteration count, final-colour callback
//     6 RELEASE                  release callback; the entry must be selected again
//     7 BLOCK   u16 at, n, bytes raw bytes into the record where the host may write them
//     8 DOUBLE  field, real      one double field
//     9 INT     field, int       one int32 field
//   Missing bytes read as 0, so every input is a valid program.
//
// A START in mode "sane" keeps the contract's promises: maxiter 1..1000, iteration below maxiter
// during iterate and the count after the orbit. Mode "insane" gives maxiter <= 0 or 2^16 and
// iteration values shifted by an input offset, beyond maxiter or negative: a library must still
// neither crash nor touch memory outside its record and buffers.
//
// What no host does is never done: writing the coloring's work area (176..463) or the callback
// slots between select and release, or writing the record during an orbit except z.
#include "tests/fuzz/fuzz_body.h"

#include "host/engine/layout.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ASAN 1
#endif
#endif
#if !defined(FUZZ_ASAN) && defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#endif
#ifdef FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fuzz {

namespace {

constexpr int recordSize = PLUGIN_RECORD_SIZE;
constexpr int guardSize = 64;
constexpr int maxOrbitSteps = 4096;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const double specialReals[32] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 4.0, 1e-5,
    nan, -nan, inf, -inf, DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(), 1e-300, 1e300, 2147483648.0, -2147483649.0, 9.3e18, 1e10, 10000.0,
    3.14159, 1.1754943508222875e-38, double(FLT_MAX), 1e39, 0.05, 100.0, -1e-300, 1e20,
};

const int32_t specialInts[16] = {
    0, 1, -1, 2, 3, 4, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1, 100, 1000, 1 << 20, 65536, -1000, 0x7ffffff,
};

// maxiter values of an insane START: bounded above, since a library may allocate maxiter
// elements and clear them at every start.
const int32_t insaneMaxiter[6] = {0, -1, INT_MIN, INT_MIN + 1, -1000, 1 << 16};

const int doubleFields[] = {0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  96,  104, 112, 120,
                            128, 136, 144, 152, 160, 464, 472, 480, 488, 496, 504, 520, 528, 536};
const int intFields[] = {168, 444, 568, 572, 576, 580, 588};

class Reader {
public:
    Reader(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    uint16_t u16()
    {
        const uint16_t lo = byte();
        return uint16_t(lo | (byte() << 8));
    }
    void raw(void *out, size_t n)
    {
        auto *o = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < n; ++i)
            o[i] = byte();
    }
    // A special value, a small multiple of 1/32 in [-4, 3], or 8 raw bytes.
    double real()
    {
        const uint8_t tag = byte();
        if (tag < 32)
            return specialReals[tag];
        if (tag < 224)
            return (tag - 128) / 32.0;
        double v;
        raw(&v, sizeof v);
        return v;
    }
    // A special value, 0..231, or 4 raw bytes.
    int32_t integer()
    {
        const uint8_t tag = byte();
        if (tag < 16)
            return specialInts[tag];
        if (tag < 248)
            return tag - 16;
        int32_t v;
        raw(&v, sizeof v);
        return v;
    }

private:
    const uint8_t *p_;
    const uint8_t *end_;
};

// The record with guard bytes on both sides: poisoned under AddressSanitizer, so that any access
// is reported where it happens, and a canary pattern checked after every call elsewhere.
class GuardedRecord {
public:
    GuardedRecord() : mem_(new uint8_t[guardSize + recordSize + guardSize]), bytes(mem_ + guardSize)
    {
        for (int i = 0; i < guardSize; ++i) {
            mem_[i] = canary(i);
            bytes[recordSize + i] = canary(i + guardSize);
        }
        std::memset(bytes, 0, recordSize);
#ifdef FUZZ_ASAN
        ASAN_POISON_MEMORY_REGION(mem_, guardSize);
        ASAN_POISON_MEMORY_REGION(bytes + recordSize, guardSize);
#endif
    }
    ~GuardedRecord()
    {
#ifdef FUZZ_ASAN
        ASAN_UNPOISON_MEMORY_REGION(mem_, guardSize + recordSize + guardSize);
#endif
        delete[] mem_;
    }
    GuardedRecord(const GuardedRecord &) = delete;
    GuardedRecord &operator=(const GuardedRecord &) = delete;

    // The offset (from the record's first byte) of a changed guard byte, or 0 when all are intact.
    int damage() const
    {
#ifndef FUZZ_ASAN
        for (int i = 0; i < guardSize; ++i) {
            if (mem_[i] != canary(i))
                return i - guardSize;
            if (bytes[recordSize + i] != canary(i + guardSize))
                return recordSize + i;
        }
#endif
        return 0;
    }

    template <class T> T get(int offset) const
    {
        T v;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    }
    template <class T> void put(int offset, T v) { std::memcpy(bytes + offset, &v, sizeof v); }

private:
    static uint8_t canary(int i) { return uint8_t(0xa5 ^ (i * 29)); }

    uint8_t *mem_;

public:
    uint8_t *const bytes;
};

enum class Orbit { idle, running, stopped };

class Session {
public:
    Session(const fhost::Library &lib) : lib_(lib) {}

    void play(Reader &in)
    {
        while (!in.empty()) {
            switch (in.byte() % 10) {
            case 0: selectEntry(in.u16()); break;
            case 1: start(in); break;
            case 2: {
                const int n = 1 + in.byte() % 32;
                for (int i = 0; i < n && step(); ++i) {
                }
                break;
            }
            case 3: while (step()) {} break;
            case 4: {
                const double x = in.real(), y = in.real();
                if (orbit_ != Orbit::idle) {
                    rec_.put(0, x);
                    rec_.put(8, y);
                }
                break;
            }
            case 5: finish(in.integer()); break;
            case 6: release(); break;
            case 7: block(in); break;
            case 8: {
                const int at = doubleFields[in.byte() % std::size(doubleFields)];
                const double v = in.real();
                if (writable(at))
                    rec_.put(at, v);
                break;
            }
            case 9: {
                const int at = intFields[in.byte() % std::size(intFields)];
                const int32_t v = in.integer();
                if (writable(at))
                    rec_.put(at, v);
                break;
            }
            }
        }
        if (holdsBuffers_)
            release();
    }

private:
    [[noreturn]] void fail(const char *what, const char *call) const
    {
        std::fprintf(stderr, "fuzz: %s entry %d \"%s\": %s in %s\n", lib_.name().c_str(), entry_,
                     entry_ >= 0 ? lib_.entry(entry_).name : "", what, call);
        std::fflush(stderr);
        std::abort();
    }

    void call(PluginEntryFn fn, const char *what)
    {
        fn(rec_.bytes);
        if (int at = rec_.damage()) {
            char message[64];
            std::snprintf(message, sizeof message, "write to byte %d outside the record", at);
            fail(message, what);
        }
    }

    bool writable(int at) const
    {
        if (orbit_ != Orbit::idle)
            return false;
        if (!selected_)
            return true;
        return !(at >= 176 && at < 464) && !(at >= 560 && at < 568) && !(at >= 592 && at < 596);
    }

    void selectEntry(uint16_t which)
    {
        if (holdsBuffers_)
            release();
        entry_ = which % lib_.total();
        for (int slot : {fhost::fullLayout.finalSlot, fhost::fullLayout.dialogSlot, fhost::fullLayout.releaseSlot,
                         fhost::compactLayout.finalSlot})
            rec_.put<PluginWord>(slot, 0);
        call(lib_.entry(entry_).select, "select");
        layout_ = &fhost::layoutAfterSelect(rec_.bytes);
        final_ = lib_.slotEntry(rec_.get<PluginWord>(layout_->finalSlot));
        release_ = layout_->releaseSlot >= 0 ? lib_.slotEntry(rec_.get<PluginWord>(layout_->releaseSlot)) : nullptr;
        selected_ = true;
        orbit_ = Orbit::idle;
    }

    // mode (bit 0: insane), a mask choosing which of the 15 parameters come from the input
    // (the others keep a host's defaults), z, c, the parameters, three ints, maxiter, the
    // iteration field at start and the iteration offset.
    void start(Reader &in)
    {
        const bool insane = in.byte() & 1;
        const uint16_t mask = in.u16();
        const double z[4] = {in.real(), in.real(), in.real(), in.real()};
        const fhost::RecordLayout &l = *layout_;
        const struct {
            int at;
            double fallback;
        } params[15] = {{l.bailout, 4.0}, {l.width, 0.05}, {l.magnify, 1.0}, {l.param2, 0.0}, {l.param3, 0.0},
                        {l.modeCode, 0.0}, {32, 0.0}, {40, 0.0}, {64, 0.0}, {72, 0.0}, {80, 0.0},
                        {120, 0.0}, {128, 0.0}, {136, 0.0}, {144, 0.0}};
        double values[15];
        for (int i = 0; i < 15; ++i)
            values[i] = mask & (1 << i) ? in.real() : params[i].fallback;
        const int32_t algebra = in.integer(), julia = in.integer(), intParam = in.integer();
        const int32_t maxiter = insane ? insaneMaxiter[in.byte() % std::size(insaneMaxiter)] : 1 + in.u16() % 1000;
        const int32_t iteration = insane ? in.integer() : 0;
        offset_ = insane ? in.integer() : 0;
        if (!selected_)
            return;

        for (int i = 0; i < 4; ++i)
            rec_.put(8 * i, z[i]);
        for (int i = 0; i < 15; ++i)
            if (params[i].at >= 0)
                rec_.put(params[i].at, values[i]);
        rec_.put(168, algebra);
        rec_.put(444, julia);
        if (l.intParam >= 0)
            rec_.put(l.intParam, intParam);
        rec_.put(l.maxiter, maxiter);
        rec_.put(l.iteration, iteration);
        if (l.bailOut >= 0)
            rec_.put(l.bailOut, int32_t(0));
        call(lib_.entry(entry_).start, "start");
        holdsBuffers_ = release_ != nullptr;
        insane_ = insane;
        maxiter_ = maxiter;
        count_ = 0;
        orbit_ = Orbit::running;
    }

    // The iteration field as the mode gives it; the offset wraps rather than overflows.
    int32_t shifted(int32_t offset) const { return int32_t(uint32_t(count_) + uint32_t(offset)); }

    bool step()
    {
        if (orbit_ != Orbit::running)
            return false;
        if ((!insane_ && count_ >= maxiter_) || count_ >= maxOrbitSteps) {
            orbit_ = Orbit::stopped;
            return false;
        }
        rec_.put(layout_->iteration, insane_ ? shifted(offset_) : int32_t(count_));
        call(lib_.entry(entry_).iterate, "iterate");
        ++count_;
        if (layout_->bailOut >= 0 && rec_.get<int32_t>(layout_->bailOut) != 0)
            orbit_ = Orbit::stopped;
        return orbit_ == Orbit::running;
    }

    void finish(int32_t offset)
    {
        if (orbit_ == Orbit::idle)
            return;
        rec_.put(layout_->iteration, insane_ ? shifted(offset) : int32_t(count_));
        if (final_)
            call(final_, "the final-colour callback");
        orbit_ = Orbit::idle;
    }

    void release()
    {
        if (!selected_ || !release_)
            return;
        call(release_, "the release callback");
        selected_ = false;
        holdsBuffers_ = false;
        orbit_ = Orbit::idle;
    }

    void block(Reader &in)
    {
        const int at = in.u16() % recordSize;
        const int n = in.byte();
        for (int i = 0; i < n; ++i) {
            const uint8_t b = in.byte();
            if (at + i < recordSize && writable(at + i))
                rec_.bytes[at + i] = b;
        }
    }

    const fhost::Library &lib_;
    GuardedRecord rec_;
    int entry_ = -1;
    bool selected_ = false;
    bool holdsBuffers_ = false;
    const fhost::RecordLayout *layout_ = &fhost::fullLayout;
    PluginEntryFn final_ = nullptr;
    PluginEntryFn release_ = nullptr;
    Orbit orbit_ = Orbit::idle;
    bool insane_ = false;
    int32_t maxiter_ = 0;
    int32_t offset_ = 0;
    int count_ = 0;
};

}  // namespace

std::vector<fhost::Library> loadLibraries(const std::vector<std::string> &paths)
{
    std::vector<fhost::Library> libs;
    for (const std::string &path : paths) {
        std::string error;
        fhost::Library lib;
        if (!lib.load(path, error)) {
            std::fprintf(stderr, "fuzz: %s\n", error.c_str());
            std::exit(2);
        }
        libs.push_back(std::move(lib));
    }
    if (libs.empty()) {
        std::fprintf(stderr, "fuzz: no plug-in library given\n");
        std::exit(2);
    }
    return libs;
}

std::vector<std::string> pluginFiles(const std::string &folder)
{
    std::vector<std::string> files;
    std::string error;
    if (!fhost::pluginFilesIn(folder, files, error)) {
        std::fprintf(stderr, "fuzz: %s\n", error.c_str());
        std::exit(2);
    }
    return files;
}

void runInput(const std::vector<fhost::Library> &libs, int forced, const uint8_t *data, size_t size)
{
    Reader in(data, size);
    const uint8_t pick = in.byte();
    Session session(libs[forced >= 0 ? size_t(forced) : pick % libs.size()]);
    session.play(in);
}

}  // namespace fuzz
