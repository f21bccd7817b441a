/*
 * Holds the one plug-in library that a gtest program tests and forwards calls to its entries. main
 * loads it before any test runs, so the functions here make no load check of their own. A record
 * goes through select, start and iterate in that order, then through finish where a final callback
 * is wanted, and the comparison helpers judge the numbers.
 */
#include "tests/harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace harness {

namespace {
fhost::Library loaded;
}

const fhost::Library &plugin() { return loaded; }

void select(int entry, Rec &r) { loaded.entry(entry).select(r.data()); }
void start(int entry, Rec &r) { loaded.entry(entry).start(r.data()); }
void iterate(int entry, Rec &r) { loaded.entry(entry).iterate(r.data()); }
PluginEntryFn slotEntry(PluginWord slot) { return loaded.slotEntry(slot); }
PluginDialogFn slotDialog(PluginWord slot) { return loaded.slotDialog(slot); }

bool finish(Rec &r)
{
    PluginEntryFn fn = loaded.slotEntry(r->finalSlot);
    if (fn)
        fn(r.data());
    return fn != nullptr;
}

// Bits is an unsigned integer as wide as T; comparing it separates -0.0 from 0.0 and lets a NaN
// equal itself, which == on T would not.
template <class T, class Bits> static ::testing::AssertionResult compareBits(T expected, T actual)
{
    Bits a, b;
    std::memcpy(&a, &expected, sizeof a);
    std::memcpy(&b, &actual, sizeof b);
    if (a == b)
        return ::testing::AssertionSuccess();
    char buf[160];
    std::snprintf(buf, sizeof buf, "expected %.17g, got %.17g", double(expected), double(actual));
    return ::testing::AssertionFailure() << buf;
}

::testing::AssertionResult closeTo(double expected, double actual, double relative)
{
    // Equality is tested first because the difference of equal infinities is NaN. The tolerance
    // scales with expected: 200 at 1e-13 allows 2e-11, and 0 allows none.
    if (std::isnan(expected) ? std::isnan(actual) : expected == actual || std::fabs(expected - actual) <= relative * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

::testing::AssertionResult sameBits(double expected, double actual) { return compareBits<double, uint64_t>(expected, actual); }
::testing::AssertionResult sameBits(float expected, float actual) { return compareBits<float, uint32_t>(expected, actual); }

}  // namespace harness

// argv[1]: the plug-in under test; gtest's own flags may follow.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already taken its own flags out of argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PLUGIN [gtest flags]\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!harness::loaded.load(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
