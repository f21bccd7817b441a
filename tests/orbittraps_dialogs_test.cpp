// orbittraps: the ten parameter dialogs, driven as a user drives them (natively through the
// dialog host, on win32 the real modal dialog from the library's resources).
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <string>
#include <vector>

namespace {

using harness::Rec;

// Opens the parameter dialogs of the entries, works their fields, and checks both what a dialog
// shows and what OK leaves in the record. Tables give the cases, and the entrytest helpers run
// them on a record from modeDialogRecord; control 1000 restores the defaults and control 1
// confirms. Several choices are packed as decimal groups into one stored modeCode, so many
// expectations are such numbers. The enumerators serve as indexes into the plugin, so their order
// must match the order of its entries.
enum Entry { martinColoring, unplugged, popcorn, martinTrap, vine, curves, beads, squiggles, gnarly, softGnarly };

using entrytest::drive;
using entrytest::expectInputsAndDefaults;
using entrytest::expectLists;
using entrytest::expectShownValues;
using entrytest::Input;
using entrytest::modeDialogRecord;
using entrytest::typeAfterDefault;
using fhost::DialogSession;

// What OK stores after Default; -1 means "not written".
struct Stored {
    // A field the dialog does not store is compared with -1 like the others, so the record must
    // hold -1 there before the dialog opens. For martinColoring just magnify changes, to 1.0.
    double code, width, param2, magnify;
    int skip;
};

// Pairs the fields expected in one dialog with the record they lead to. A control number can mean
// different things in different dialogs: 1003 is a flavour in vine but a curve in curves, and 1004
// is a variable in gnarly but a number of points in softGnarly.
struct DialogCase {
    Entry entry;
    int templateId;
    std::vector<Input> inputs;
    Stored defaults;
};

// These are expected hint texts and nothing more; the limits that OK enforces are tested apart, in
// AcceptedRanges.
const char *const magnifyHint = "0 =< Magnify <= 10000";
const char *const skipHint = "0 =< skip < maxiter";
const char *const flavourHint = "0 < Flavor <= 3";

// The stored code follows from the listed defaults. For unplugged, type 1 and colour 0 give 1 * 10
// + 0 = 10; for gnarly, flavour 2 with the other choices at 0 gives 2; for softGnarly, 8 points
// and flavour 2 give 8 * 10 + 2 = 82.
const DialogCase dialogCases[] = {
    {martinTrap, 105,
     {{1001, "Trap Mode:", "", 0, "0; Closest"},
      {1002, "Color Mode:", "", 0, "0; Distance"},
      {3139, "Trap Width:", "0.0 < Width <= 2.0", 7, "1.0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Skip:", skipHint, 3, "0"}},
     {0, 1.0, -1, 1.0, 0}},
    {martinColoring, 106, {{3140, "Magnify:", magnifyHint, 10, "1.0"}}, {-1, -1, -1, 1.0, -1}},
    {popcorn, 107,
     {{1001, "Trap Mode:", "", 0, "0; Closest"},
      {1002, "Color Mode:", "", 0, "0; Distance"},
      {3139, "Popcorn parameter:", "0.01 < parameter <= .5", 7, ".05"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Skip:", skipHint, 3, "0"}},
     {0, 0.05, -1, 1.0, 0}},
    {unplugged, 108,
     {{1001, "Trap Type:", "", 0, "1; 3D Stalks"},
      {1002, "Color Mode:", "", 0, "0; Normal"},
      {3139, "Element Size:", "0.0 < Size <= 2.0", 7, ".1"},
      {3141, "Other Parameter:", "0.0 < Parameter <= 2.0", 7, "0.12"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Skip:", skipHint, 3, "1"}},
     {10, 0.1, 0.12, 1.0, 1}},
    {vine, 109,
     {{1001, "Trap Mode:", "", 0, "0; Closest"},
      {1002, "Color Mode:", "", 0, "0; Distance"},
      {1003, "Vine Flavor:", flavourHint, 3, "0"},
      {3139, "Vine step:", "0.01 < step <= .5", 7, ".1"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Skip:", skipHint, 3, "0"}},
     {0, 0.1, -1, 1.0, 0}},
    {curves, 110,
     {{1001, "Trap Mode:", "", 0, "0; Closest"},
      {1002, "Color Mode:", "", 0, "0; Distance"},
      {1003, "Curve:", "", 0, "0; Cardoid"},
      {3139, "Curve Radius:", "0.0 < Radius <= 2.0", 7, "1.0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Skip:", skipHint, 3, "0"}},
     {0, 1.0, -1, 1.0, 0}},
    {beads, 111,
     {{1002, "Color Mode:", "", 0, "0; Distance"}, {3140, "Magnify:", magnifyHint, 10, "1.0"}, {3142, "Skip:", skipHint, 3, "0"}},
     {0, -1, -1, 1.0, 0}},
    {squiggles, 112,
     {{3139, "Width:", "0.0 < Width <= 2.0", 7, "1.0"}, {1002, "Color Mode:", "", 0, "0; Distance"}, {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {0, 1.0, -1, 1.0, -1}},
    {gnarly, 113,
     {{1001, "Trap Mode:", "", 0, "0; Closest"},
      {1002, "Color Mode:", "", 0, "0; Distance"},
      {1005, "Formula:", "", 0, "0; Martin"},
      {1004, "Variable:", "", 0, "0; Magnitude"},
      {1003, "Vine Flavor:", flavourHint, 3, "2"},
      {3139, "Step size:", "0.01 < step <= .5", 7, ".05"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {2, 0.05, -1, 1.0, -1}},
    {softGnarly, 114,
     {{1005, "Formula:", "", 0, "0; Martin"},
      {1003, "Vine Flavor:", flavourHint, 3, "2"},
      {1004, "No. of test points:", "1 < Points <= 8", 3, "8"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {82, -1, -1, 1.0, -1}},
};

TEST(OrbittrapsDialogs, FieldsHintsLimitsAndDefaults)
{
    for (const DialogCase &c : dialogCases) {
        SCOPED_TRACE(harness::plugin().entry(c.entry).name);
        Rec r = modeDialogRecord();
        const int result = drive(c.entry, r, [&](DialogSession &s) {
            // A session may report 0, which leaves no template number to compare, so the check is
            // skipped then.
            if (s.templateId() != 0) {
                EXPECT_EQ(s.templateId(), c.templateId);
            }
            expectInputsAndDefaults(s, c.inputs);
        });
        // A result of 1 means the dialog was left by OK, so the fields compared below are the
        // stored ones.
        EXPECT_EQ(result, 1);
        const Stored &d = c.defaults;
        EXPECT_EQ(r->modeCode, d.code);
        EXPECT_EQ(r->width, d.width);
        EXPECT_EQ(r->param2, d.param2);
        EXPECT_EQ(r->magnify, d.magnify);
        EXPECT_EQ(r->intParam, d.skip);
    }
}

// The colour lists of templates 105, 109 and 110 hold one item fewer than the accepted range.
TEST(OrbittrapsDialogs, ListsAreTheStringTableRuns)
{
    const std::vector<std::string> colours = {"0; Distance",       "1; Magnitude",   "2; Real",         "3; Imag",
                                              "4; Iteration",      "5; Angle",       "6; Trap Magnitude", "7; Trap Real",
                                              "8; Trap Imag",      "9; Trap Angle",  "10; Angle to trap", "11; Martin"};
    // Takes the first n texts of the shared run: 6 ends at "5; Angle", 12 is the whole run. A
    // larger n would step past the end of colours.
    const auto first = [&](size_t n) { return std::vector<std::string>(colours.begin(), colours.begin() + n); };
    expectLists({
        {martinTrap, 1001, {"0; Closest", "1; Smallest", "2; First", "3; Last"}},
        {martinTrap, 1002, first(10)},
        {popcorn, 1001, {"0; Closest", "1; Smallest"}},
        {popcorn, 1002, first(12)},
        {unplugged, 1001, {"0; 3D Bubbles", "1; 3D Stalks", "2; Flexballs", "3; Tangent Balls", "4; 3 Way", "5; Rings", "6; Harlequin", "7; Squares"}},
        {unplugged, 1002, {"0; Normal", "1; Martin"}},
        {vine, 1002, first(11)},
        {curves, 1001, {"0; Closest", "1; First near", "2; Last near", "3; First within", "4; Last within", "5; Closest point", "6; First point", "7; Last point"}},
        {curves, 1002, first(12)},
        {curves, 1003, {"0; Cardoid", "1; Rose", "2; Rhodonea", "3; Folium", "4; Sextic", "5; Butterfly"}},
        {beads, 1002, first(6)},
        {squiggles, 1002, first(5)},
        {gnarly, 1001, {"0; Closest", "1; Final", "2; Average", "3; Martin"}},
        {gnarly, 1002, first(8)},
        {gnarly, 1005, {"0; Martin", "1; Popcorn", "2; Vine", "3; Gnarl"}},
        {gnarly, 1004, {"0; Magnitude", "1; Distance", "2; Pixel distance"}},
        {softGnarly, 1005, {"0; Martin", "1; Popcorn", "2; Vine", "3; Gnarl", "4; None"}},
    });
}

// The stored mode code is shown unpacked, integer fields from their group; templates 111 and 112
// show entry 0 for a colour beyond their list.
TEST(OrbittrapsDialogs, ShownValues)
{
    // The number after the entry is the stored mode code. For curves, 1275 is colour 12, trap mode
    // 7 and curve 5; for gnarly, 73012 is colour 7, trap mode 3, formula 0, variable 1 and flavour
    // 2. Showing is wider than accepting: popcorn with 112 shows "2; First", though OK refuses
    // trap mode 2 there.
    expectShownValues({
        {popcorn, 112, {{1002, "11; Martin"}, {1001, "2; First"}, {3139, "0.1235"}, {3140, "1.23457"}, {3142, "7"}}},
        {martinTrap, 103, {{1001, "3; Last"}, {1002, "10; Angle to trap"}}},
        {unplugged, 61, {{1001, "6; Harlequin"}, {1002, "1; Martin"}, {3141, "1.5000"}}},
        {vine, 213, {{1001, "1; Smallest"}, {1002, "2; Real"}, {1003, "3"}}},
        {curves, 1275, {{1001, "7; Last point"}, {1002, "12; Distance #2"}, {1003, "5; Butterfly"}}},
        {beads, 5, {{1002, "5; Angle"}}},
        {beads, 7, {{1002, "0; Distance"}}},
        {squiggles, 4, {{1002, "4; Iteration"}}},
        {squiggles, 5, {{1002, "0; Distance"}}},
        {gnarly, 73012, {{1001, "3; Martin"}, {1002, "7; Trap Real"}, {1005, "0; Martin"}, {1004, "1; Distance"}, {1003, "2"}}},
        {softGnarly, 382, {{1005, "3; Gnarl"}, {1003, "2"}, {1004, "8"}}},
    });
}

// Skip is never refused: a value not below maxiter is stored as 0.
TEST(OrbittrapsDialogs, SkipIsNeverRefused)
{
    // The limit is the record's maxiter, here 100: 99 is kept and 100 becomes 0. There is no lower
    // limit, so -5 is stored as it is. Text counts as far as it reads as a number: "12x" gives 12,
    // an empty field 0.
    const struct {
        const char *text;
        int stored;
    } cases[] = {{"99", 99}, {"100", 0}, {"999", 0}, {"-5", -5}, {"", 0}, {"12x", 12}};
    // These six dialogs have a Skip field, control 3142; the other four do not.
    for (Entry e : {martinTrap, popcorn, unplugged, vine, curves, beads}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << harness::plugin().entry(e).name << " \"" << c.text << '"');
            // A new record for each text keeps a value stored by the previous case from passing
            // for this one's result.
            Rec r = modeDialogRecord();
            EXPECT_EQ(drive(e, r, [&](DialogSession &s) {
                          // Default comes first so that the other fields hold values OK accepts
                          // and the outcome depends on Skip alone.
                          s.press(1000);
                          s.type(3142, c.text);
                          s.press(1);
                      }),
                      1);
            EXPECT_EQ(r->intParam, c.stored);
        }
    }
}

// Bounds after Default, all of them inclusive; the highest colour modes of 105, 109 and 110 are
// typed. A refused field gets the focus and Cancel then keeps the record.
TEST(OrbittrapsDialogs, AcceptedRanges)
{
    const struct {
        Entry entry;
        int id;
        // The text is typed, not picked, which is how a mode past the end of a list is reached:
        // martinTrap takes 10 in control 1002 although its list stops at "9; Trap Angle".
        const char *text;
        bool accepted;
        // It is the default code with one group changed. softGnarly begins at 82, so formula 4
        // gives 482, 1 point gives 12 and flavour 0 gives 80; gnarly begins at 2, so colour 7
        // gives 70002. Typing into a field outside the code, such as the width of unplugged,
        // leaves the default 10. The number in a refused row is not compared.
        double code;  // stored mode code when accepted
    } cases[] = {
        {martinTrap, 1001, "3", true, 3},       {martinTrap, 1001, "4", false, 0},     {martinTrap, 1002, "10", true, 100},
        {martinTrap, 1002, "11", false, 0},     {martinTrap, 3139, "0.01", true, 0},   {martinTrap, 3139, "0.0099", false, 0},
        {martinTrap, 3139, "2", true, 0},       {martinTrap, 3139, "2.0001", false, 0}, {martinTrap, 3140, "10000", true, 0},
        {martinTrap, 3140, "10000.5", false, 0}, {martinTrap, 3140, "", true, 0},      {martinColoring, 3140, "-1", false, -1},
        {popcorn, 1001, "1", true, 1},          {popcorn, 1001, "2", false, 0},        {popcorn, 1002, "11", true, 110},
        {popcorn, 1002, "12", false, 0},        {popcorn, 3139, "0.5", true, 0},       {popcorn, 3139, "0.51", false, 0},
        {popcorn, 3139, "0.009", false, 0},     {unplugged, 1001, "7", true, 70},      {unplugged, 1001, "8", false, 0},
        {unplugged, 1002, "2", false, 0},       {unplugged, 3139, "0.0001", true, 10}, {unplugged, 3139, "0.00009", false, 0},
        {unplugged, 3141, "0", true, 10},       {unplugged, 3141, "-0.1", false, 0},   {unplugged, 3141, "2.1", false, 0},
        {vine, 1002, "11", true, 1100},         {vine, 1002, "12", false, 0},          {vine, 1003, "3", true, 3},
        {vine, 1003, "4", false, 0},            {vine, 1003, "-1", false, 0},          {vine, 3139, ".51", false, 0},
        {curves, 1002, "12", true, 1200},       {curves, 1002, "13", false, 0},        {curves, 1003, "5", true, 5},
        {curves, 1003, "6", false, 0},          {curves, 3139, "0", true, 0},          {curves, 3139, "2.01", false, 0},
        {beads, 1002, "5", true, 5},            {beads, 1002, "6", false, 0},          {squiggles, 3139, "0", true, 0},
        {squiggles, 3139, "2.5", false, 0},     {squiggles, 1002, "4", true, 4},       {squiggles, 1002, "5", false, 0},
        {gnarly, 1001, "3", true, 3002},        {gnarly, 1002, "7", true, 70002},      {gnarly, 1002, "8", false, 0},
        {gnarly, 1005, "4", false, 0},          {gnarly, 1004, "2", true, 22},         {gnarly, 1004, "3", false, 0},
        {gnarly, 1003, "4", false, 0},          {gnarly, 3139, "0.0099", false, 0},    {softGnarly, 1005, "4", true, 482},
        {softGnarly, 1005, "5", false, 0},      {softGnarly, 1003, "0", true, 80},     {softGnarly, 1003, "4", false, 0},
        {softGnarly, 1004, "1", true, 12},      {softGnarly, 1004, "0", false, 0},     {softGnarly, 1004, "9", false, 0},
    };
    for (const auto &c : cases) {
        // The helper is told whether to expect acceptance, so refusals are checked inside it; the
        // loop adds the comparison of the stored code, which has a meaning for accepted rows
        // alone.
        Rec r = typeAfterDefault(c.entry, c.id, c.text, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(r->modeCode, c.code) << harness::plugin().entry(c.entry).name << " " << c.id << " \"" << c.text << '"';
        }
    }
}

}  // namespace
