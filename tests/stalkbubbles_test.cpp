// stalkbubbles: the history arrays and their life across pixels, the store step with its
// clamps, each entry's test values and the dimension statistics, driven through the built
// library as a host drives it.
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using harness::Rec;

using entrytest::Point;
using entrytest::runPixel;
using entrytest::step;

double at(Rec &r, int offset) { return r.get<double>(offset); }
int32_t intAt(Rec &r, int offset) { return r.get<int32_t>(offset); }

// The four buffer fields: pXTemp, pYTemp, pXTemp_0, pYTemp_0.
struct Handles {
    PluginWord h[4];
    bool allNull() const { return !h[0] && !h[1] && !h[2] && !h[3]; }
    bool allSet() const { return h[0] && h[1] && h[2] && h[3]; }
    bool operator==(const Handles &) const = default;
};

Handles handles(Rec &r)
{
    const WorkAreaNamed &w = r->work.named;
    return {{w.pXTemp, w.pYTemp, w.pXTemp_0, w.pYTemp_0}};
}

void release(Rec &r)
{
    PluginEntryFn fn = harness::slotEntry(r->releaseSlot);
    ASSERT_NE(fn, nullptr);
    fn(r.data());
}

// What one iteration at z stores into the four arrays: with a single element each mean the
// statistics leave at 208, 216, 192 and 200 is the stored value itself.
struct Stored {
    double x, y, x0, y0;
};

Stored storedBy(int entry, Point z, double width = 0.5)
{
    Rec r;
    r->width = width;
    r->maxiter = 4;
    harness::select(entry, r);
    runPixel(entry, r, {z});
    Stored s{at(r, 208), at(r, 216), at(r, 192), at(r, 200)};
    release(r);
    return s;
}

void expectStored(const Stored &want, const Stored &got)
{
    EXPECT_TRUE(harness::sameBits(want.x, got.x)) << "pXTemp";
    EXPECT_TRUE(harness::sameBits(want.y, got.y)) << "pYTemp";
    EXPECT_TRUE(harness::sameBits(want.x0, got.x0)) << "pXTemp_0";
    EXPECT_TRUE(harness::sameBits(want.y0, got.y0)) << "pYTemp_0";
}

// The out-of-memory messages shown while fn runs, as "caption: text". Natively the library
// writes them to the standard error stream; on win32 each is a message box, which a helper
// thread reads and closes so the test runs unattended.
#if defined(_WIN32)
struct BoxSearch {
    HWND found;
};

BOOL CALLBACK findBox(HWND h, LPARAM lp)
{
    DWORD pid = 0;
    char cls[16], text[64];
    GetWindowThreadProcessId(h, &pid);
    if (pid == GetCurrentProcessId() && GetClassNameA(h, cls, sizeof cls) && !lstrcmpA(cls, "#32770") &&
        GetWindowTextA(h, text, sizeof text) && !lstrcmpA(text, "out of memory") && IsWindowVisible(h)) {
        reinterpret_cast<BoxSearch *>(lp)->found = h;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findMessage(HWND h, LPARAM lp)
{
    char cls[16], text[64];
    if (GetClassNameA(h, cls, sizeof cls) && !lstrcmpiA(cls, "Static") && GetWindowTextA(h, text, sizeof text) > 0) {
        *reinterpret_cast<std::string *>(lp) = text;
        return FALSE;
    }
    return TRUE;
}

std::vector<std::string> messagesDuring(const std::function<void()> &fn)
{
    std::vector<std::string> seen;
    std::atomic<bool> done{false};
    std::thread closer([&] {
        while (!done) {
            BoxSearch s{nullptr};
            EnumWindows(findBox, reinterpret_cast<LPARAM>(&s));
            if (!s.found) {
                Sleep(20);
                continue;
            }
            std::string text;
            EnumChildWindows(s.found, findMessage, reinterpret_cast<LPARAM>(&text));
            seen.push_back("out of memory: " + text);
            PostMessageA(s.found, WM_COMMAND, IDOK, 0);
            while (IsWindow(s.found))
                Sleep(10);
        }
    });
    fn();
    done = true;
    closer.join();
    return seen;
}
#else
std::vector<std::string> messagesDuring(const std::function<void()> &fn)
{
    std::fflush(stderr);
    FILE *capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    fn();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    std::vector<std::string> lines;
    char line[256];
    while (std::fgets(line, sizeof line, capture)) {
        std::string s = line;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        lines.push_back(s);
    }
    std::fclose(capture);
    return lines;
}
#endif

TEST(Stalkbubbles, NamesAndDescriptions)
{
    static const struct {
        const char *name, *description;
    } entries[] = {
        {"none ", " "},
        {"stalks counting fabs(zx) ", ""},
        {"stalks counting Vuxel fabs(zx/zy) ", ""},
        {"stalks counting fabs((zx*zx)/zy) ", ""},
        {"bubbles, fabs(zx*zx*zx) + fabs(zy*zy*zy)", " "},
        {"stalks counting fabs(zx)/fabs(cy)", " "},
        {"stalks counting fabs(cy*zx)/fabs(zy)", " "},
        {"stalks counting extension I, ztmp = fabs(zx*zx*zx) + fabs(zy*zy*zy); fabs(zx/zy)+ztmp ", ""},
        {"stalks counting extension II, ztmp = fabs(zx*zx) + fabs(zy*zy) ; fabs(zx/zy)+ztmp ", ""},
        {"rings", " "},
        {"v->ztmp = 1/(fabs(x) + fabs(y)); inverse rectangles", ""},
        {"stalks, x*y ", nullptr},  // a one-line credit
        {"stalks, 2/sum_sqrs, Inverse Rings ", ""},
        {"stalks, 1/sum_sqrs, Inverse Rings ", ""},
        {"zx*zy; pointy bubbles", ""},
        {"zx*zx+zy*zy; round bubbles", " "},
        {"zx*zy+zy; pointy bubbles extension", " "},
    };
    const fhost::Library &lib = harness::plugin();
    ASSERT_EQ(lib.total(), 17);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_STREQ(lib.entry(i).name, entries[i].name);
        if (entries[i].description) {
            EXPECT_STREQ(lib.entry(i).description, entries[i].description);
        } else {
            const std::string credit = lib.entry(i).description;
            EXPECT_FALSE(credit.empty());
            EXPECT_EQ(credit.find_first_of("\r\n"), std::string::npos);
        }
    }
}

// select on a dirty record: the stamp, a cleared flag, one release callback for all entries,
// and the dialog of Magnify alone for entries 0 to 11, radius and Magnify for 12 to 16.
TEST(Stalkbubbles, SelectWritesSlotsStampAndClearsTheFlag)
{
    Rec first, ring;
    harness::select(0, first);
    harness::select(12, ring);
    EXPECT_NE(first->dialogSlot, ring->dialogSlot);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        Rec r;
        r.fill(0xA5);
        harness::select(i, r);
        EXPECT_EQ(r->contractVersion, 103);
        EXPECT_EQ(r->work.named.allocatedFlag, 0);
        EXPECT_EQ(r->releaseSlot, first.full()->releaseSlot);
        EXPECT_NE(harness::slotEntry(r->releaseSlot), nullptr);
        EXPECT_NE(harness::slotEntry(r->finalSlot), nullptr);
        EXPECT_EQ(r->dialogSlot, (i < 12 ? first : ring)->dialogSlot);
        EXPECT_NE(harness::slotDialog(r->dialogSlot), nullptr);
        EXPECT_EQ(intAt(r, 396), int32_t(0xA5A5A5A5)) << "select leaves the count";
    }
}

// First allocation, reuse with the same maxiter (cleared), reallocation for a new maxiter,
// release, start after a release without select, and select then start again.
TEST(Stalkbubbles, BufferLifecycle)
{
    Rec r;
    r->maxiter = 1000;
    harness::select(10, r);
    harness::start(10, r);
    EXPECT_EQ(r->work.named.allocatedFlag, 1);
    EXPECT_EQ(r->work.named.allocatedCount, 1000);
    const Handles first = handles(r);
    ASSERT_TRUE(first.allSet());

    // Element 999 is the last one; the whole array takes part with n = 1000.
    std::vector<Point> orbit(1000, {0.5, 0.25});
    orbit.back() = {7.0, 0.25};
    runPixel(10, r, orbit);
    EXPECT_EQ(at(r, 432), 7.0);
    EXPECT_EQ(at(r, 440), 0.5);

    // Same maxiter: the same arrays, cleared; five stored values and a count of ten leave five
    // zeros in the statistics.
    harness::start(10, r);
    for (int i = 0; i < 5; ++i)
        step(10, r, i, {0.5, 0.25});
    r->iteration = 10;
    harness::finish(r);
    EXPECT_EQ(handles(r), first);
    EXPECT_EQ(at(r, 432), 0.5);
    EXPECT_EQ(at(r, 440), 0.0);
    EXPECT_EQ(at(r, 208), 0.25);

    // A new maxiter: the old arrays go through the release slot, new ones hold 2000 elements.
    r->maxiter = 2000;
    std::vector<Point> longer(2000, {0.5, 0.25});
    longer.back() = {9.0, 0.25};
    runPixel(10, r, longer);
    EXPECT_EQ(r->work.named.allocatedCount, 2000);
    EXPECT_TRUE(handles(r).allSet());
    EXPECT_EQ(at(r, 432), 9.0);

    release(r);
    EXPECT_TRUE(handles(r).allNull());
    EXPECT_EQ(r->work.named.allocatedFlag, 1);
    EXPECT_EQ(r->work.named.allocatedCount, 2000);
    release(r);  // a second release finds nothing to free
    EXPECT_TRUE(handles(r).allNull());

    // start after a release that select did not follow sets up new arrays.
    runPixel(10, r, longer);
    EXPECT_TRUE(handles(r).allSet());
    EXPECT_EQ(at(r, 432), 9.0);

    release(r);
    harness::select(10, r);
    EXPECT_EQ(r->work.named.allocatedFlag, 0);
    runPixel(10, r, longer);
    EXPECT_EQ(r->work.named.allocatedFlag, 1);
    EXPECT_TRUE(handles(r).allSet());
    EXPECT_EQ(at(r, 432), 9.0);
    release(r);
}

// Two records in use at once each keep their own arrays; releasing one leaves the other's.
TEST(Stalkbubbles, SeveralRecordsKeepTheirOwnArrays)
{
    Rec a, b;
    a->maxiter = 50;
    b->maxiter = 80;
    harness::select(10, a);
    harness::select(10, b);
    harness::start(10, a);
    harness::start(10, b);
    for (int i = 0; i < 40; ++i) {
        step(10, a, i, {i == 7 ? 3.0 : 0.5, 0.25});
        step(10, b, i, {i == 9 ? 5.0 : 0.5, 0.25});
    }
    a->iteration = b->iteration = 40;
    harness::finish(a);
    harness::finish(b);
    EXPECT_EQ(at(a, 432), 3.0);
    EXPECT_EQ(at(b, 432), 5.0);
    for (PluginWord ha : handles(a).h)
        for (PluginWord hb : handles(b).h)
            EXPECT_NE(ha, hb);

    release(a);
    runPixel(10, b, {{0.5, 0.25}, {6.0, 0.25}});
    EXPECT_EQ(at(b, 432), 6.0);
    runPixel(10, a, {{0.5, 0.25}, {4.0, 0.25}});
    EXPECT_EQ(at(a, 432), 4.0);
    EXPECT_EQ(at(b, 432), 6.0);
    release(a);
    release(b);
}

// Many cycles of select, pixels with changing maxiter and release, on two records at once:
// nothing is kept (the leak checker sees every array freed), and natively the handles are
// given back, so the same ones come out again.
TEST(Stalkbubbles, ManyCyclesKeepNothing)
{
    Rec a, b;
    Handles firstA{}, firstB{};
    for (int cycle = 0; cycle < 2000; ++cycle) {
        for (Rec *r : {&a, &b}) {
            (*r)->maxiter = 1 + cycle % 37 + (r == &b ? 5 : 0);
            harness::select(16, *r);
            runPixel(16, *r, {{0.5, 0.25}, {0.25, 0.5}});
            (*r)->maxiter += 3;
            runPixel(16, *r, {{0.5, 0.25}});
        }
        if (cycle == 0) {
            firstA = handles(a);
            firstB = handles(b);
        }
#if UINTPTR_MAX > 0xffffffffu
        ASSERT_EQ(handles(a), firstA) << "cycle " << cycle;
        ASSERT_EQ(handles(b), firstB) << "cycle " << cycle;
#endif
        release(a);
        release(b);
    }
    EXPECT_TRUE(handles(a).allNull());
    EXPECT_TRUE(handles(b).allNull());
}

// Indices the arrays do not have: an iteration at or beyond maxiter, or negative, stores
// nothing, and a count beyond maxiter reads only the arrays' elements.
TEST(Stalkbubbles, IndicesOutsideTheArraysAreIgnored)
{
    Rec r;
    r->maxiter = 4;
    harness::select(10, r);
    harness::start(10, r);
    for (int i = 0; i < 4; ++i)
        step(10, r, i, {0.5, 0.25});
    for (int i : {4, 5, 1 << 20, std::numeric_limits<int32_t>::max(), -1, std::numeric_limits<int32_t>::min()})
        step(10, r, i, {8.0, 8.0});
    for (int count : {4, 5, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE("count " + std::to_string(count));
        r->iteration = count;
        harness::finish(r);
        EXPECT_EQ(at(r, 208), 0.5);  // the mean of four equal values, nothing of the 8s
        EXPECT_TRUE(harness::sameBits(2.9999999999999997e-20, at(r, 432)));
    }
    release(r);
}

// No iteration (or a negative count): the final-colour callback leaves the results of start.
TEST(Stalkbubbles, NoIterationLeavesTheResultsOfStart)
{
    for (int count : {0, -3}) {
        SCOPED_TRACE("count " + std::to_string(count));
        Rec r;
        r->maxiter = 10;
        r->width = 0.5;
        harness::select(14, r);
        harness::start(14, r);
        step(14, r, 0, {0.1, 0.1});
        EXPECT_GT(r->color1, 0.0);
        r->iteration = count;
        harness::finish(r);
        EXPECT_EQ(r->color1, 0.0);
        EXPECT_EQ(r->color2, 0.0);
        EXPECT_EQ(at(r, 176), 1e-20);
        EXPECT_EQ(at(r, 184), 1e-20);
        EXPECT_TRUE(handles(r).allSet());
        release(r);
    }
}

// A maxiter of 0 or less needs no arrays: nothing is allocated, stored or reported, and a
// record that held arrays gives them up.
TEST(Stalkbubbles, MaxiterZeroOrLessHoldsNoArrays)
{
    for (int maxiter : {0, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("maxiter " + std::to_string(maxiter));
        Rec r;
        r->maxiter = 10;
        harness::select(10, r);
        harness::start(10, r);
        ASSERT_TRUE(handles(r).allSet());
        r->maxiter = maxiter;
        std::vector<std::string> messages = messagesDuring([&] { runPixel(10, r, {{0.5, 0.25}, {0.25, 0.5}}); });
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(handles(r).allNull());
        EXPECT_EQ(r->work.named.allocatedFlag, 1);
        EXPECT_EQ(r->color1, 0.0);
        EXPECT_EQ(r->color2, 0.0);
        release(r);
    }
}

// An allocation that cannot be had (a maxiter beyond the largest history, or whose byte count
// overflows): one message per failed start, no arrays afterwards, nothing stored, and the
// colours stay as start and iterate left them. A later start with a usable maxiter allocates.
TEST(Stalkbubbles, FailedAllocationReportsOncePerStart)
{
    for (int maxiter : {(1 << 26) + 1, std::numeric_limits<int32_t>::max()}) {
        SCOPED_TRACE("maxiter " + std::to_string(maxiter));
        Rec r;
        r->maxiter = 100;
        r->width = 0.5;
        harness::select(14, r);
        harness::start(14, r);
        ASSERT_TRUE(handles(r).allSet());
        r->maxiter = maxiter;
        std::vector<std::string> messages = messagesDuring([&] { harness::start(14, r); });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "out of memory: v->pXTemp");
        EXPECT_TRUE(handles(r).allNull());
        EXPECT_EQ(r->work.named.allocatedFlag, 1);
        EXPECT_EQ(r->work.named.allocatedCount, maxiter);

        messages = messagesDuring([&] {
            harness::start(14, r);
            step(14, r, 0, {0.1, 0.1});
            r->iteration = 1;
            harness::finish(r);
        });
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(handles(r).allNull());
        EXPECT_DOUBLE_EQ(r->color1, 0.98);  // the bubble of entry 14: 1 - 0.01/0.5
        EXPECT_DOUBLE_EQ(r->color2, 0.98);
        EXPECT_EQ(at(r, 176), 1e-20);
        EXPECT_EQ(at(r, 208), 0.0);

        r->maxiter = 100;
        messages = messagesDuring([&] { harness::start(14, r); });
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(handles(r).allSet());
        release(r);
    }
}

// The store step keeps values within [1e-20, 1e20]: 0, tiny values and NaN become 1e-20, huge
// values and infinities 1e20; the bounds themselves are kept. Entry 10 stores |zx|, |zy| and
// then the two swapped.
TEST(Stalkbubbles, StoreStepClamps)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in, stored;
    } cases[] = {
        {0.0, 1e-20}, {1e25, 1e20}, {5e-21, 1e-20}, {1e-20, 1e-20}, {1e20, 1e20}, {2e20, 1e20}, {inf, 1e20},
        {nan, 1e-20}, {-3.5, 3.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.in));
        expectStored({c.stored, 0.75, 0.75, c.stored}, storedBy(10, {c.in, 0.75}));
    }
}

// The stored values of every entry for one point, z = 0.5 - 0.25i, width 4 (values exact in
// binary).
TEST(Stalkbubbles, EachEntryStoresItsTestValues)
{
    struct Case {
        int entry;
        Stored stored;
    } cases[] = {
        {1, {2.0, 0.125, 0.5, 0.25}},          // |x/y|, then |y/x| over the new x
        {2, {0.25, 0.0625, 0.5, 0.25}},        // squares
        {3, {2.0, 0.125, 0.5, 0.25}},          // as entry 1
        {4, {0.5, 0.5625, 0.5, 0.25}},         // zx^2 + |zy|, zy^2 + |zx|
        {5, {1.0, 0.0625, 0.5, 0.25}},         // x^2/y, y^2 over the new x
        {6, {0.5, 0.375, 0.5, 0.25}},          // zx^2 + |zy|, zy*zx + |zx|
        {7, {0.3125, 0.3125, 0.5, 0.25}},      // |z|^2 twice
        {8, {0.109375, 0.109375, 0.5, 0.25}},  // |zx^3 + zy^3| twice
        {9, {8.0, 1.0, 1.0, 8.0}},             // |zx/zy^2|, |zy/zx^2|, then swapped
        {10, {0.5, 0.25, 0.25, 0.5}},          // |zx|, |zy|, then swapped
        {11, {1.0, 0.25, 0.5, 0.25}},          // a/(2b), b/(2a)
        {12, {0.5, 0.25, 0.5, 0.25}},
        {13, {0.5, 0.25, 0.5, 0.25}},
        {14, {0.5, 0.25, 0.5, 0.25}},
        {15, {0.5, 0.25, 0.5, 0.25}},
        {16, {0.4375, 0.8125, 0.5, 0.25}},     // both sums below the width: 1 - 2.25/4, 1 - 0.75/4
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry));
        expectStored(c.stored, storedBy(c.entry, {0.5, -0.25}, 4.0));
    }
}

TEST(Stalkbubbles, ClampingExamplesOfEntriesOneAndNine)
{
    struct Case {
        int entry;
        Point z;
        Stored stored;
    } cases[] = {
        {1, {0.0, 1.0}, {1e-20, 1e20, 1e-20, 1.0}},      // x clamped to 1e-20, y = 1/1e-20
        {3, {0.0, 1.0}, {1e-20, 1e20, 1e-20, 1.0}},
        {1, {3.0, 0.5}, {6.0, 0.5 / 6.0, 3.0, 0.5}},     // y = |zy|^2/|zx|
        {3, {3.0, 0.5}, {6.0, 0.5 / 6.0, 3.0, 0.5}},
        {1, {1e30, 1e15}, {1e5, 1e10, 1e20, 1e15}},       // x clamped to 1e20 before the quotients
        {9, {2.0, 0.0}, {1e20, 1e-20, 1e-20, 1e20}},     // infinite x quotient, then swapped
        {9, {0.0, 0.0}, {1e-20, 1e-20, 1e-20, 1e-20}},   // 0/0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " z " + std::to_string(c.z.zx) + " " + std::to_string(c.z.zy));
        expectStored(c.stored, storedBy(c.entry, c.z));
    }
}

// ax = ay = 0.01, w = 0.5: both sums are 1.0002, no hit, all four arrays store 0.01.
TEST(Stalkbubbles, EntrySixteenWorkedExample)
{
    Rec r;
    r->width = 0.5;
    r->maxiter = 4;
    harness::select(16, r);
    harness::start(16, r);
    step(16, r, 0, {0.01, -0.01});
    EXPECT_DOUBLE_EQ(r->work.named.ztmp, 2e-4);
    EXPECT_DOUBLE_EQ(at(r, 296), 1.0002);
    EXPECT_DOUBLE_EQ(at(r, 304), 1.0002);
    r->iteration = 1;
    harness::finish(r);
    expectStored({0.01, 0.01, 0.01, 0.01}, {at(r, 208), at(r, 216), at(r, 192), at(r, 200)});
    release(r);
}

// Without hits entry 16 stores what entry 14 stores; its final-colour callback then gives
// both colour values the larger of entry 14's two.
TEST(Stalkbubbles, EntrySixteenEqualisesTheColourValues)
{
    std::vector<Point> orbit;
    for (int i = 0; i < 30; ++i)
        orbit.push_back({0.3 + 0.01 * (i % 3), 0.2 + 0.05 * (i % 7)});
    Rec a, b;
    a->maxiter = b->maxiter = 30;
    harness::select(14, a);
    harness::select(16, b);
    runPixel(14, a, orbit);
    runPixel(16, b, orbit);
    ASSERT_NE(a->color1, a->color2);
    const double larger = std::max(a->color1, a->color2);
    EXPECT_TRUE(harness::sameBits(larger, b->color1));
    EXPECT_TRUE(harness::sameBits(larger, b->color2));
    EXPECT_TRUE(harness::sameBits(at(a, 176), at(b, 176)));
    EXPECT_TRUE(harness::sameBits(at(a, 184), at(b, 184)));
    release(a);
    release(b);
}

// n = 100 equal values: the range 0 becomes 1.9999999999999996e-20, the deviation rises to its
// floor, and 2 - D = 1.96099; the second pair uses the floor 1e-10.
TEST(Stalkbubbles, EqualValuesWorkedExample)
{
    Rec r;
    r->maxiter = 100;
    harness::select(10, r);
    runPixel(10, r, std::vector<Point>(100, {0.5, 0.25}));
    EXPECT_NEAR(r->color1, 1.96099, 5e-6);
    EXPECT_NEAR(r->color2, 1.96099, 5e-6);
    EXPECT_TRUE(harness::sameBits(2.9999999999999997e-20, at(r, 432)));
    EXPECT_TRUE(harness::sameBits(1e-20, at(r, 440)));
    EXPECT_TRUE(harness::sameBits(2.9999999999999997e-20, at(r, 248)));
    EXPECT_TRUE(harness::sameBits(1e-20, at(r, 240)));
    EXPECT_DOUBLE_EQ(at(r, 224), 1e-11);  // sqrt(1e-20 / 100)
    EXPECT_DOUBLE_EQ(at(r, 320), 1e-6);   // sqrt(1e-10 / 100)
    EXPECT_EQ(at(r, 208), 0.5);
    EXPECT_EQ(at(r, 200), 0.5);
    const double d0 = 1.0 / (1.0 - std::log(1.9999999999999996e-20 / (100 * 1e-6)));
    EXPECT_DOUBLE_EQ(at(r, 272), d0);
    EXPECT_DOUBLE_EQ(at(r, 176), 2.0 - d0);
    EXPECT_EQ(r->colorMean, 0.0);
    release(r);
}

// Entry 0: the arrays are set up, iterate changes nothing, and its final-colour callback clears
// the results whatever they held.
TEST(Stalkbubbles, EntryZeroClearsItsResults)
{
    Rec r;
    r->maxiter = 10;
    harness::select(0, r);
    harness::start(0, r);
    EXPECT_TRUE(handles(r).allSet());
    r.put(336, 0.75);
    step(0, r, 0, {0.5, 0.25});
    EXPECT_EQ(at(r, 336), 0.75);
    for (int offset : {496, 520, 528, 272, 280})
        r.put(offset, 9.0);
    r.put(364, int32_t(5));
    r.put(368, int32_t(6));
    r->iteration = 1;
    ASSERT_TRUE(harness::finish(r));
    for (int offset : {496, 520, 528, 272, 280})
        EXPECT_EQ(at(r, offset), 0.0) << "offset " << offset;
    EXPECT_EQ(intAt(r, 364), 0);
    EXPECT_EQ(intAt(r, 368), 0);
    release(r);
}

// start on a dirty record: its clears, placeholders and the ring bounds around |c|; entry 13's
// inverse ring colours a point inside the ring while the orbit runs (strict bounds).
TEST(Stalkbubbles, StartAndTheInverseRing)
{
    Rec r;
    r.fill(0x5A);
    harness::select(13, r);
    r->cx = 3.0;
    r->cy = 4.0;
    r->width = 1.0;
    r->maxiter = 10;
    harness::start(13, r);
    for (int offset : {536, 528, 520, 288, 280, 272, 312, 304, 296, 496, 224, 232, 208, 216, 320, 328, 192, 200})
        EXPECT_EQ(at(r, offset), 0.0) << "offset " << offset;
    for (int offset : {432, 448, 248, 264})
        EXPECT_EQ(at(r, offset), 10.0) << "offset " << offset;
    for (int offset : {440, 456, 240, 256})
        EXPECT_EQ(at(r, offset), 0.0) << "offset " << offset;
    EXPECT_EQ(intAt(r, 364), 0);
    EXPECT_EQ(intAt(r, 368), 0);
    EXPECT_EQ(at(r, 376), 6.0);
    EXPECT_EQ(at(r, 384), 4.0);
    EXPECT_EQ(at(r, 176), 1e-20);
    EXPECT_EQ(at(r, 184), 1e-20);

    step(13, r, 0, {0.5, 0.0});  // 1/|z|^2 = 4, the inner bound itself
    EXPECT_EQ(r->work.named.ztmp, 4.0);
    EXPECT_EQ(r->color1, 0.0);
    step(13, r, 1, {0.25, -0.375});
    EXPECT_EQ(r->work.named.ztmp, 1.0 / 0.203125);
    EXPECT_EQ(r->color1, 1.0 - 1.0 / 0.203125);
    EXPECT_EQ(r->color2, r->color1);
    release(r);
}

// |c| is the root of cx^2 + cy^2 from the smallest normal float on; below it the sum itself.
TEST(Stalkbubbles, RingCentreBelowTheSmallestNormalFloat)
{
    struct Case {
        double cx, centre;
    } cases[] = {{std::ldexp(1.0, -63), std::ldexp(1.0, -63)}, {std::ldexp(1.0, -64), std::ldexp(1.0, -128)}};
    for (const Case &c : cases) {
        Rec r;
        r->cx = c.cx;
        r->maxiter = 1;
        harness::select(12, r);
        harness::start(12, r);
        EXPECT_EQ(at(r, 376), c.centre);
        EXPECT_EQ(at(r, 384), c.centre);
        release(r);
    }
}

}  // namespace
