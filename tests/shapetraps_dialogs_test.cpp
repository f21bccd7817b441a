// shapetraps: the ten parameter dialogs, driven as a user drives them (natively through the
// dialog host, on win32 the real modal dialog from the library's resources).
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Rec;

// Checks each dialog from two sides: what its controls show, and what the host record holds once
// the dialog has closed. The tables name a dialog by an Entry value, which is also the index
// passed to the library, so the enumerators have to stay in the library's entry order. A test
// takes a record from modeDialogRecord, lets drive run a callback on the open session, then
// compares the return value and the record fields. Several list choices can share the single
// number modeCode, so the tables for defaults, shown values and accepted input depend on the same
// decimal packing.
enum Entry { astroid, star, conic, polar, range, triple, spiral, truchet, statistics, bubbles };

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
    // These are compared with modeCode, param3, width, param2 and magnify, in that order. The name
    // near fits conic alone, the one row that expects param3 to be written; the astroid, star and
    // polar dialogs put their Near control, 3139, into width.
    double code, near, width, param2, magnify;
    // Compared with intParam; polar is the one row that expects it to be written.
    int frequency;
};

// One row ties the texts on screen to the numbers stored from them, so a changed default has to be
// edited in both halves: the text ".1" in inputs goes with 0.1 in defaults.
struct DialogCase {
    Entry entry;
    std::vector<Input> inputs;
    Stored defaults;
};

// Shared by all ten rows, since every dialog has control 3140.
const char *const magnifyHint = "0 =< Magnify <= 10000";

// A control id does not fix the record field: 3142 is stored in param3 for conic but in intParam
// for polar. List defaults are combined into the code by decimal digit. For statistics, variable 2
// is the units digit and statistic 6 the tens digit, giving 6 * 10 + 2 = 62. Bubbles has neither a
// list nor a tile number, so its code stays -1.
const DialogCase dialogCases[] = {
    {astroid,
     {{1002, "Color Mode:", "", 0, "0; minimum distance"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3139, "Near:", "0.0 < Near <= 2.0", 7, ".1"},
      {3141, "Exponent:", "0.0 < Exponent <= 2.0", 7, "0.67"}},
     {0, -1, 0.1, 0.67, 1.0, -1}},
    {star,
     {{1002, "Color Mode:", "", 0, "0; minimum distance"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3139, "Near:", "0.0 < Near <= 2.0", 7, ".1"},
      {3141, "Star Size:", "0.0 < Size <= 2.0", 7, "0.25"}},
     {0, -1, 0.1, 0.25, 1.0, -1}},
    {conic,
     {{1001, "Type:", "", 0, "0; line"},
      {1002, "Color Mode:", "", 0, "0; minimum distance"},
      {3139, "X-axis:", "0.0 < X-axis <= 2.0", 7, "1.5"},
      {3141, "Y-axis:", "0.0 < Y-axis <= 2.0", 7, ".75"},
      {3142, "Near:", "0.0 < Near <= 2.0", 7, ".1"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {0, 0.1, 1.5, 0.75, 1.0, -1}},
    {polar,
     {{1001, "Function:", "", 0, "0; Sin"},
      {1002, "Color Mode:", "", 0, "0; minimum distance"},
      {3139, "Near:", "0.0 < Near <= 2.0", 7, ".1"},
      {3141, "Exponent:", "0.0 < Exponent<= 2.0", 7, "1.0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3142, "Frequency:", "1 =< Freq. < 50", 3, "1"}},
     {0, -1, 0.1, 1.0, 1.0, 1}},
    {range,
     {{1002, "Color Mode:", "", 0, "0; Frist mag"},
      {3139, "Range Width:", "0.0 < Width <= 2.0", 7, ".5"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3141, "Range Center:", "0.0 <= Center <= 2.0", 7, "1.0"}},
     {0, -1, 0.5, 1.0, 1.0, -1}},
    {triple,
     {{1001, "Distance type:", "", 0, "0; Euclidean"},
      {1002, "Color Mode:", "", 0, "0; minimum distance"},
      {1003, "Integer type:", "", 0, "0; round"},
      {3139, "Power:", "0.01 <= Power <= 2.0", 7, "2.0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {0, -1, 2.0, -1, 1.0, -1}},
    {spiral,
     {{1002, "Color Mode:", "", 0, "0; minimum distance"},
      {3139, "Spiral Factor:", "-10.0 < Factor <= 10.0", 7, "8.0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3141, "Spiral Power:", "-2.0 <= Power <= 2.0", 7, "1.0"}},
     {0, -1, 8.0, 1.0, 1.0, -1}},
    {truchet,
     {{1004, "Tile:", "0 <= Tile <= 3", 3, "0"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3139, "Arc width:", "0.0 < Width <= 1.0", 7, ".15"},
      {3141, "Exponent:", "0.0 < Exponent <= 2.0", 7, "2.0"}},
     {0, -1, 0.15, 2.0, 1.0, -1}},
    {statistics,
     {{1006, "Variable:", "", 0, "2; magnitude"},
      {1007, "Statistic:", "", 0, "6; fractal dimension"},
      {3140, "Magnify:", magnifyHint, 10, "1.0"}},
     {62, -1, -1, -1, 1.0, -1}},
    {bubbles,
     {{3140, "Magnify:", magnifyHint, 10, "1.0"},
      {3139, "Bubble radius:", "0.0 < radius <= 2.0", 7, "1.0"}},
     {-1, -1, 1.0, -1, 1.0, -1}},
};

TEST(ShapetrapsDialogs, FieldsHintsLimitsAndDefaults)
{
    for (const DialogCase &c : dialogCases) {
        SCOPED_TRACE(harness::plugin().entry(c.entry).name);
        // A new record for each row keeps values stored by one dialog from satisfying the checks
        // of the next. The -1 expectations also rely on it: those fields must still hold -1 after
        // the dialog closes.
        Rec r = modeDialogRecord();
        const int result = drive(c.entry, r, [&](DialogSession &s) { expectInputsAndDefaults(s, c.inputs); });
        EXPECT_EQ(result, 1);
        const Stored &d = c.defaults;
        // The comparisons from here on are exact. A default such as 0.67 must arrive as the
        // nearest double; a detour through float would change its low bits and fail.
        EXPECT_EQ(r->modeCode, d.code);
        EXPECT_EQ(r->param3, d.near);
        EXPECT_EQ(r->width, d.width);
        EXPECT_EQ(r->param2, d.param2);
        EXPECT_EQ(r->magnify, d.magnify);
        EXPECT_EQ(r->intParam, d.frequency);
    }
}

TEST(ShapetrapsDialogs, ListsAreTheStringTableRuns)
{
    // The number that opens each text is the item's position, and it is also the digit that goes
    // into the mode code. Inserting an item would therefore change the meaning of stored codes.
    // Spacing is part of the expected text, as in the double space of "magnitude @  min", which
    // ShownValues repeats.
    expectLists({
        {astroid, 1002, {"0; minimum distance", "1; iteration @ min", "2; angle @ min", "3; in fraction", "4; draw figure"}},
        {conic, 1001, {"0; line", "1; circle", "2; ellipse", "3; horiz. hyperbola", "4; vert. hyperbola"}},
        {polar, 1001, {"0; Sin", "1; Cos", "2; Tan", "3; Exp"}},
        {range, 1002, {"0; Frist mag", "1; Last mag", "2; first angle", "3; last angle"}},
        {triple, 1001, {"0; Euclidean", "1; minimum", "2; maximum", "3; sum", "4; product"}},
        {triple, 1002, {"0; minimum distance", "1; iteration @ min", "2; angle @ min", "3; maximum distance", "4; iteration @ max",
                        "5; angle @ max", "6; min/max combo", "7; arithmetic mean", "8; geometric mean", "9; amean/gmean combo"}},
        {triple, 1003, {"0; round", "1; trunc", "2; ceil", "3; floor"}},
        {spiral, 1002, {"0; minimum distance", "1; iteration @ min", "2; angle @ min", "3; magnitude @  min", "4; draw figure"}},
        {statistics, 1006, {"0; real(z)", "1; imag(z)", "2; magnitude", "3; imag/real"}},
        {statistics, 1007, {"0; minimum", "1; maximum", "2; range", "3; mean", "4; std. deviation", "5; variation", "6; fractal dimension"}},
    });
}

// The stored mode code is shown unpacked, the real fields with four decimals ("%1.4f" in
// conic-lite gives the same text), Magnify with five.
TEST(ShapetrapsDialogs, ShownValues)
{
    // The second number in a row is the packed code. Polar 13 splits into function 3 (units) and
    // colour mode 1 (tens). Triple has three digits, and they do not follow the control ids: 321
    // is integer type 1 in 1003 (units), distance type 2 in 1001 (tens) and colour mode 3 in 1002
    // (hundreds).
    expectShownValues({
        {polar, 13, {{1001, "3; Exp"}, {1002, "1; iteration @ min"}, {3142, "7"}, {3139, "0.1235"}}},
        {conic, 42, {{1001, "2; ellipse"}, {1002, "4; draw figure"}, {3139, "0.1235"}, {3141, "1.5000"}, {3142, "0.0100"}}},
        {triple, 321, {{1001, "2; maximum"}, {1002, "3; maximum distance"}, {1003, "1; trunc"}}},
        {truchet, 2, {{1004, "2"}, {3140, "1.23457"}}},
        {statistics, 51, {{1006, "1; imag(z)"}, {1007, "5; variation"}}},
        {spiral, 3, {{1002, "3; magnitude @  min"}}},
    });
}

// Frequency is never refused: 50 or more, 0 or less are stored as 1.
TEST(ShapetrapsDialogs, FrequencyIsNeverRefused)
{
    // The rows sit on both sides of the limits: 49 is kept while 50 falls back to 1. Empty text
    // also gives 1, and "12x" gives 12 because the leading digits count and the rest is ignored.
    const struct {
        const char *text;
        int stored;
    } cases[] = {{"49", 49}, {"1", 1}, {"50", 1}, {"0", 1}, {"-3", 1}, {"", 1}, {"12x", 12}, {"999", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Rec r = modeDialogRecord();
        const int result = drive(polar, r, [&](DialogSession &s) {
            // Default comes first so that the other fields hold acceptable values; only the
            // frequency typed next can then affect whether OK succeeds.
            s.press(1000);
            s.type(3142, c.text);
            s.press(1);
            // A refused field would keep the dialog open, so a closed session shows that OK
            // replaced the bad number instead of rejecting it.
            EXPECT_FALSE(s.open());
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(r->intParam, c.stored);
    }
}

// Bounds, strict or not, after Default; a refused field gets the focus and the record stays.
TEST(ShapetrapsDialogs, AcceptedRanges)
{
    // Rows probe a limit from one side or both: polar's 3139 passes at 0.01 and fails at 0.0099.
    // For lists the typed text is an item number, so the last valid one is the item count minus
    // one: triple's ten colour modes accept 9 and refuse 10. Polar's Frequency has no row here
    // because it is never refused.
    const struct {
        Entry entry;
        int id;
        const char *text;
        bool accepted;
    } cases[] = {
        {astroid, 3139, "0", true},     {astroid, 3139, "2", true},      {astroid, 3139, "2.0001", false},
        {astroid, 3141, "-0.1", false}, {astroid, 1002, "4", true},      {astroid, 1002, "5", false},
        {star, 3141, "2.5", false},     {conic, 3142, "2.1", false},     {conic, 3142, "0", true},
        {conic, 1001, "5", false},      {polar, 3139, "0.0099", false},  {polar, 3139, "0.01", true},
        {polar, 3141, "0", false},      {polar, 1001, "4", false},       {range, 3139, "0", false},
        {range, 3139, "2", true},       {range, 3141, "0", true},        {range, 1002, "4", false},
        {triple, 3139, "0.009", false}, {triple, 1002, "9", true},       {triple, 1002, "10", false},
        {spiral, 3139, "-10", true},    {spiral, 3139, "-10.5", false},  {spiral, 3141, "-2", true},
        {spiral, 3141, "2.01", false},  {truchet, 1004, "3", true},      {truchet, 1004, "4", false},
        {truchet, 3139, "0", true},     {truchet, 3139, "1.01", false},  {truchet, 3141, "0", false},
        {statistics, 1007, "7", false}, {bubbles, 3139, "0", true},      {bubbles, 3139, "2.5", false},
        {bubbles, 3140, "10000", true}, {bubbles, 3140, "10000.5", false},
    };
    for (const auto &c : cases)
        typeAfterDefault(c.entry, c.id, c.text, c.accepted);
}

}  // namespace
