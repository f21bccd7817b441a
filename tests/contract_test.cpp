// The contract every built library keeps: Total, the entry texts, and what select writes.
// Arguments: the paths of all built plug-ins.
#include "host/engine/loader.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Filled by main before the tests run; each test walks the whole list.
std::vector<std::string> pluginPaths;

// A half-open byte range of the record: {568, 4} covers bytes 568 to 571.
struct Written {
    int offset, size;
};

// What each library is, per its place in the suite: entry count, and the record bytes its
// select writes (every other byte of the record must stay as it was).
struct Expectation {
    int total;
    std::vector<Written> selectWrites;
    // -1 means that no final-colour slot is checked.
    int finalSlot;      // every entry but stalkset's "none " registers a final-colour callback here
    bool stamps;        // select writes 103 at 568
    bool dialogSlotSet; // select writes a dialog callback at 564
};

const Written finalFull{592, 4}, dialog{564, 4}, release{560, 4}, stamp{568, 4}, allocated{392, 4}, finalCompact{448, 4};

// Keyed by the plug-in's file name without directory and extension. The later tests look names up
// with at(), which throws for a missing key, so a new library needs a row here.
const std::map<std::string, Expectation> expectations = {
    {"newtonforms", {21, {}, -1, false, false}},
    {"fractal", {33, {stamp}, -1, true, false}},
    {"loxodrome", {33, {stamp}, -1, true, false}},
    {"catalogforms", {11, {stamp}, -1, true, false}},
    {"stalkset", {14, {finalFull}, 592, false, false}},
    {"epsilontraps", {9, {finalFull}, 592, false, false}},
    {"stalkdim", {15, {finalCompact}, 448, false, false}},
    {"orbittraps", {10, {finalFull, dialog, stamp}, 592, true, true}},
    {"shapetraps", {10, {finalFull, dialog, stamp}, 592, true, true}},
    {"reliefcolor", {8, {finalFull, dialog, stamp}, 592, true, true}},
    {"stalkbubbles", {17, {finalFull, dialog, release, stamp, allocated}, 592, true, true}},
};

std::string libraryName(const std::string &path) { return std::filesystem::path(path).stem().string(); }

TEST(Contract, EveryBuiltLibraryIsKnownAndLoads)
{
    // With no paths the loops below would run zero times and pass, so an empty list has to fail
    // here.
    ASSERT_FALSE(pluginPaths.empty());
    for (const std::string &path : pluginPaths) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(expectations.count(libraryName(path))) << "no expectation for " << libraryName(path);
        fhost::Library lib;
        std::string error;
        // EXPECT rather than ASSERT lets the loop go on and report every library that fails to
        // load.
        EXPECT_TRUE(lib.load(path, error)) << error;
    }
}

TEST(Contract, TotalIsTheEntryCount)
{
    for (const std::string &path : pluginPaths) {
        fhost::Library lib;
        std::string error;
        ASSERT_TRUE(lib.load(path, error)) << error;
        EXPECT_EQ(lib.total(), expectations.at(lib.name()).total) << lib.name();
    }
}

TEST(Contract, SelectWritesOnlyItsSlots)
{
    // Extra bytes behind the record, compared like the rest, so a write just past its end shows up
    // too.
    constexpr int guard = 64;
    for (const std::string &path : pluginPaths) {
        fhost::Library lib;
        std::string error;
        ASSERT_TRUE(lib.load(path, error)) << error;
        const Expectation &want = expectations.at(lib.name());
        for (int i = 0; i < lib.total(); ++i) {
            SCOPED_TRACE(lib.name() + " entry " + std::to_string(i));
            alignas(8) uint8_t before[PLUGIN_RECORD_SIZE + guard], after[PLUGIN_RECORD_SIZE + guard];
            // The factor 7 is odd, so any 256 consecutive bytes all differ: the pattern starts A5,
            // A2, AB. A stray write goes unnoticed only if it stores the value already there.
            for (size_t b = 0; b < sizeof before; ++b)
                before[b] = uint8_t(0xA5 ^ (b * 7));
            std::memcpy(after, before, sizeof after);
            lib.entry(i).select(after);
            for (int b = 0; b < PLUGIN_RECORD_SIZE + guard; ++b) {
                // A changed byte passes if at least one listed range covers it. This only permits
                // writes; the checks after the loop test what was written.
                bool allowed = false;
                for (const Written &w : want.selectWrites)
                    allowed |= b >= w.offset && b < w.offset + w.size;
                if (!allowed) {
                    ASSERT_EQ(before[b], after[b]) << "select changed byte " << b;
                }
            }
            int32_t word;
            if (want.stamps) {
                std::memcpy(&word, after + 568, 4);
                // The fill pattern puts 2D at byte 568, so 103 can only be there if select stored
                // it.
                EXPECT_EQ(word, 103);
            }
            if (want.finalSlot >= 0) {
                std::memcpy(&word, after + want.finalSlot, 4);
                // Entry 0 must actively clear the slot: the pattern leaves 95 at byte 592, so an
                // untouched slot would not read as zero.
                bool none = lib.name() == "stalkset" && i == 0;
                if (none) {
                    EXPECT_EQ(word, 0) << "\"none \" nulls the final-colour slot";
                } else {
                    // A nonzero word is not enough; the library has to resolve it to a callback.
                    EXPECT_NE(lib.slotEntry(PluginWord(word)), nullptr);
                }
            }
            if (want.dialogSlotSet) {
                std::memcpy(&word, after + 564, 4);
                EXPECT_NE(lib.slotDialog(PluginWord(word)), nullptr);
            }
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed the flags it recognises from argv and lowered argc, so
    // the arguments left are taken as plug-in paths.
    for (int i = 1; i < argc; ++i)
        pluginPaths.push_back(argv[i]);
    return RUN_ALL_TESTS();
}
