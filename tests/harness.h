// The test harness: loads the built plug-in named on the command line through the host's
// loader and drives its entries as a host does.
#ifndef TESTS_HARNESS_H
#define TESTS_HARNESS_H

#include "contract/plugin_contract.h"
#include "host/engine/loader.h"
#include "host/engine/orbit.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace harness {

// The library given as the test program's first argument (loaded once).
const fhost::Library &plugin();

// A zeroed 600-byte record with typed views.
struct Rec : fhost::Record {
    ContextRecord *full() { return reinterpret_cast<ContextRecord *>(bytes); }
    CompactRecord *compact() { return reinterpret_cast<CompactRecord *>(bytes); }
    ContextRecord *operator->() { return full(); }
    void fill(uint8_t b) { std::memset(bytes, b, sizeof bytes); }
};

// Direct calls of entry i of plugin(), one step of the protocol each.
void select(int entry, Rec &r);
void start(int entry, Rec &r);
void iterate(int entry, Rec &r);
// The callback a slot of r holds (null when empty), decoded for plugin().
PluginEntryFn slotEntry(PluginWord slot);
PluginDialogFn slotDialog(PluginWord slot);
// Calls the final-colour callback in the full layout's slot 592 if it is set; returns whether.
bool finish(Rec &r);

// actual within relative of expected; equal infinities and NaN against NaN also match.
::testing::AssertionResult closeTo(double expected, double actual, double relative = 1e-13);

// Exact comparison of doubles by bits, so -0.0 and NaN payloads count.
::testing::AssertionResult sameBits(double expected, double actual);
::testing::AssertionResult sameBits(float expected, float actual);

}  // namespace harness

#endif
