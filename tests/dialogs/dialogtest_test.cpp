// The test library's dialogs driven as a user drives them, through the host's front-ends:
// natively over the portable layer, on win32 the real modal dialog from the library's resources.
#include "tests/entry_testing.h"

#include <sstream>

namespace {

using entrytest::drive;
using entrytest::sameBytes;
using fhost::DialogSession;

// The enumerators convert to the int index that harness::select and plugin().entry take, so their
// order has to match the plugin's first five entries.
enum Entry { trap, mixed, converge, radius, magnify };

// A record whose every byte is recognisable, with valid parameters for the trap dialog.
harness::Rec trapRecord()
{
    harness::Rec r;
    r.fill(0xa5);
    r->modeCode = 31;  // colour 3, trap 1
    // Both reals carry more digits than the dialog shows, which lets a test tell a value read back
    // from the text from one left alone: 0.123456 returns as 0.1235.
    r->width = 0.123456;
    r->magnify = 1.234567;
    r->maxiter = 100;
    r->intParam = 7;
    return r;
}

// Types text into the integer field 3142 of the entry's dialog over r and presses OK, which
// never refuses it; returns what the record then holds.
int32_t storedInteger(Entry entry, harness::Rec r, const char *text)
{
    EXPECT_EQ(drive(entry, r, [&](DialogSession &s) {
                  s.type(3142, text);
                  s.press(1);
              }),
              1);
    return r->intParam;
}

TEST(Dialogs, OkWithoutEditingStoresTheShownDigitsAndNothingElse)
{
    harness::Rec r = trapRecord();
    harness::select(trap, r);
    // showDialog finds the dialog through the record's dialogSlot, so select comes first; the
    // expected copy is taken after it to keep its effects out of the comparison.
    harness::Rec want = r;
    // Width is shown with four decimals and magnify with five, and OK parses those texts back. The
    // integers survive the trip: 3 * 10 + 1 is 31 again, and 7 is below maxiter.
    want->width = 0.1235;
    want->magnify = 1.23457;
    int result = entrytest::showDialog(r, [](DialogSession &s) {
        EXPECT_EQ(s.caption(), "Render Parameters");
        EXPECT_EQ(s.text(1001), "1; Smallest");
        EXPECT_EQ(s.text(1002), "3; Imag");
        EXPECT_EQ(s.text(3139), "0.1235");
        EXPECT_EQ(s.text(3140), "1.23457");
        EXPECT_EQ(s.text(3142), "7");
        EXPECT_EQ(s.choices(1002).size(), 10u);
        EXPECT_EQ(s.choices(1001).at(3), "3; Last");
        s.press(1);
        EXPECT_FALSE(s.open());
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sameBytes(want, r));
}

TEST(Dialogs, CancelAfterARefusedOkLeavesTheRecordUnchanged)
{
    harness::Rec r = trapRecord();
    harness::select(trap, r);
    const harness::Rec before = r;
    int result = drive(trap, r, [](DialogSession &s) {
        // Trap 3 and colour 4 are valid and would turn the mode code into 43 if OK stored fields
        // as it went. The unchanged record below shows that a later refusal stops these from being
        // written too.
        s.type(1001, "3");
        s.type(1002, "4");
        s.type(3139, "5");  // above 2.0: refused after both groups were accepted
        s.press(1);
        EXPECT_TRUE(s.open());
        EXPECT_EQ(s.focus(), 3139);
        s.press(2);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sameBytes(before, r));
}

TEST(Dialogs, DefaultThenCancelOrOk)
{
    harness::Rec r = trapRecord();
    harness::select(trap, r);
    const harness::Rec before = r;
    EXPECT_EQ(drive(trap, r, [](DialogSession &s) {
                  // 1000 is the Default button. It replaces the texts and leaves the dialog open,
                  // so Cancel can still drop the defaults.
                  s.press(1000);
                  EXPECT_EQ(s.text(1001), "0; Closest");
                  EXPECT_EQ(s.text(1002), "0; Distance");
                  EXPECT_EQ(s.text(3139), "1.0");
                  s.press(2);
              }),
              0);
    EXPECT_TRUE(sameBytes(before, r));

    EXPECT_EQ(drive(trap, r, [](DialogSession &s) {
                  s.press(1000);
                  s.press(1);
              }),
              1);
    // Built from the snapshot, so bytes without an input must stay as they were. Trap 0 and colour
    // 0 pack to mode code 0.
    harness::Rec want = before;
    want->modeCode = 0;
    want->width = 1.0;
    want->magnify = 1.0;
    want->intParam = 0;
    EXPECT_TRUE(sameBytes(want, r));
}

TEST(Dialogs, SkipIsNeverRefused)
{
    // A skip at or above maxiter is stored as 0, while negatives pass unchanged. The field holds 3
    // characters, so 99999999999 is read as 999 and becomes 0, and 12abc is cut to 12a, which
    // parses as 12.
    const struct {
        const char *text;
        int32_t stored;
    } cases[] = {{"100", 0}, {"99", 99}, {"-5", -5}, {"250", 0}, {"99999999999", 0}, {"", 0}, {"12abc", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(storedInteger(trap, trapRecord(), c.text), c.stored);  // maxiter 100
    }
}

TEST(Dialogs, MagnifyIsRefusedInTheValidatingFamilyAndClampedInTheClampingFamily)
{
    // The trap entry refuses a Magnify outside 0 to 10000, both ends included; the other three
    // pull it to the nearest bound. 1e999 parses as infinity and fails the upper bound. The stored
    // column is unused in refused rows.
    const struct {
        Entry entry;
        const char *text;
        bool accepted;
        double stored;
    } cases[] = {
        {trap, "10000", true, 10000.0},   {trap, "10000.5", false, 0},  {trap, "0", true, 0.0},
        {trap, "", true, 0.0},            {trap, "-0.001", false, 0},   {trap, "1e999", false, 0},
        {converge, "10000.5", true, 10000.0}, {converge, "-3", true, 0.0}, {magnify, "10000.5", true, 10000.0},
        {radius, "-3", true, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(harness::plugin().entry(c.entry).name) + " " + c.text);
        harness::Rec r = trapRecord();
        r->width = 0.5;
        const double before = r->magnify;
        const int result = drive(c.entry, r, [&](DialogSession &s) {
            s.type(3140, c.text);
            s.press(1);
            // A refused row leaves its script with the dialog still open; drive then returns 0, as
            // for Cancel, and the old magnify must survive.
            EXPECT_EQ(s.open(), !c.accepted);
            if (!c.accepted) {
                EXPECT_EQ(s.focus(), 3140);
            }
        });
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        EXPECT_EQ(r->magnify, c.accepted ? c.stored : before);
    }
}

TEST(Dialogs, TypedComboTextsAreJudgedByTheirLeadingNumber)
{
    // OK takes the leading integer and ignores the rest. With trap 1 picked, the code is colour *
    // 10 + 1: 10 gives 101, and an empty or non-numeric text counts as colour 0, giving 1. Colour
    // 11 has a string but lies outside the accepted range.
    const struct {
        const char *colour;
        bool accepted;
        double code;
    } cases[] = {
        {"2", true, 21},       {"2; Real", true, 21},  {"10", true, 101},  // beyond the list, within the range
        {"99", false, 0},      {"-1", false, 0},       {"", true, 1},       {"xyz", true, 1},
        {"11; Martin", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        harness::Rec r = trapRecord();
        const int result = drive(trap, r, [&](DialogSession &s) {
            s.pick(1001, 1);
            EXPECT_EQ(s.text(1001), "1; Smallest");
            s.type(1002, c.colour);
            s.press(1);
            if (!c.accepted) {
                EXPECT_EQ(s.focus(), 1002);
            }
        });
        EXPECT_EQ(result, c.accepted ? 1 : 0);
        EXPECT_EQ(r->modeCode, c.accepted ? c.code : 31.0);
    }
}

TEST(Dialogs, ModeCodeIsShownUnpacked)
{
    // The units digit is the trap and everything above it the colour, so 112 splits into 2 and 11.
    // 1e12 exceeds what a 32-bit group can hold, and both inputs then show the largest int32 as a
    // bare number.
    const struct {
        double code;
        const char *trapText, *colourText;
    } cases[] = {
        {112, "2; First", "11; Martin"},  // a string beyond the shown list still exists
        {101, "1; Smallest", "10; Angle to trap"},
        {0, "0; Closest", "0; Distance"},
        {5, "5", "0; Distance"},          // no string for trap 5: the bare value, which OK refuses
        {1e12, "2147483647", "2147483647"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        harness::Rec r = trapRecord();
        r->modeCode = c.code;
        drive(trap, r, [&](DialogSession &s) {
            EXPECT_EQ(s.text(1001), c.trapText);
            EXPECT_EQ(s.text(1002), c.colourText);
        });
    }
}

TEST(Dialogs, MixedDialogReadsItsFieldsInOrder)
{
    harness::Rec r = trapRecord();
    r->modeCode = 72;  // colour 7 is not in the five-item list: shown as entry 0; flavour 2
    r->param2 = 0.5;
    r->param3 = 0.25;
    r->intParam = 3;
    const int result = drive(mixed, r, [](DialogSession &s) {
        EXPECT_EQ(s.text(1002), "0; Distance");
        EXPECT_EQ(s.text(1003), "2");
        EXPECT_EQ(s.text(3142), "3");
        EXPECT_EQ(s.text(3139), "0.2500");
        s.type(3141, "0");  // strict lower bound
        s.type(1003, "4");  // also refused, but the exponent comes first
        s.press(1);
        // 3141 and 1003 both hold bad values here; the focus goes to the one read first, so
        // correcting the exponent moves the refusal on to 1003.
        EXPECT_EQ(s.focus(), 3141);
        s.type(3141, "0.0001");
        s.press(1);
        EXPECT_EQ(s.focus(), 1003);
        s.type(1003, "3x");
        s.type(1002, "4; Iteration");
        s.press(1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(r->param2, 0.0001);
    EXPECT_EQ(r->modeCode, 43.0);
    EXPECT_EQ(r->param3, 0.25);
    EXPECT_EQ(r->intParam, 3);
}

TEST(Dialogs, FrequencyOutsideOneToFortyNineBecomesOne)
{
    // Out-of-range input is replaced by 1, not by the nearest bound: 50 becomes 1 rather than 49.
    // An empty text parses as 0 and so becomes 1 too.
    const struct {
        const char *text;
        int32_t stored;
    } cases[] = {{"1", 1}, {"49", 49}, {"50", 1}, {"0", 1}, {"-3", 1}, {"", 1}, {"999", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        harness::Rec r = trapRecord();
        r->modeCode = 0;
        // The 0xa5 fill read as a double is a tiny negative number, which the exponent's strict
        // lower bound of 0 refuses. Without a valid param2, OK would fail before the frequency is
        // stored.
        r->param2 = 1.0;
        r->param3 = 0.5;
        EXPECT_EQ(storedInteger(mixed, r, c.text), c.stored);
    }
}

TEST(Dialogs, BadInputNeverOverrunsABuffer)
{
    harness::Rec r = trapRecord();
    EXPECT_EQ(drive(trap, r, [&](DialogSession &s) {
                  // This text is longer than the read as well, but its digit comes first, so trap
                  // 2 survives. The colour text yields just blanks, which parse as 0, and the two
                  // pack to mode code 2.
                  s.type(1001, "2" + std::string(300, ' ') + "x");
                  s.type(1002, std::string(200, ' ') + "5");  // the digit lies beyond the read
                  s.type(3139, std::string(300, '9'));        // cut to 7 characters: refused
                  s.press(1);
                  EXPECT_EQ(s.focus(), 3139);
                  EXPECT_EQ(s.text(3139), "9999999");
                  s.type(3139, ".5");
                  s.type(3142, "3" + std::string(500, '7'));  // cut to 3 characters
                  s.press(1);
              }),
              1);
    EXPECT_EQ(r->modeCode, 2.0);
    EXPECT_EQ(r->width, 0.5);
    EXPECT_EQ(r->intParam, 0);  // 377: not below maxiter
}

TEST(Dialogs, PlatformResultCallbacksReturnTheDialogResult)
{
    harness::Rec r = trapRecord();
    EXPECT_EQ(drive(radius, r, [](DialogSession &s) {
                  s.type(3139, "2");
                  s.press(1);
              }),
              1);
    EXPECT_EQ(r->width, 2.0);
    EXPECT_EQ(drive(radius, r, [](DialogSession &s) { s.press(2); }), 0);
}

#if !defined(_WIN32)
// The null argument means there is no host to show a dialog. The callbacks then differ: radius and
// magnify return -1, the other three 1, and the record keeps its bytes in both cases.
TEST(Dialogs, WithoutADialogHostTheRecordIsKept)
{
    const struct {
        Entry entry;
        int result;
    } cases[] = {{trap, 1}, {mixed, 1}, {converge, 1}, {radius, -1}, {magnify, -1}};
    for (const auto &c : cases) {
        harness::Rec r = trapRecord();
        harness::select(c.entry, r);
        const harness::Rec before = r;
        EXPECT_EQ(harness::slotDialog(r->dialogSlot)(r.data(), nullptr), c.result) << c.entry;
        EXPECT_TRUE(sameBytes(before, r));
    }
}
#endif

TEST(Settings, AppliedThroughTheDialog)
{
    harness::Rec r = trapRecord();
    harness::select(trap, r);
    std::string error;
    // Labels match without regard to case or a trailing colon, and a number stands for the field's
    // position: 5 is skip. Colour 10 and trap 3 pack to 103.
    EXPECT_TRUE(fhost::applyDialogSettings(harness::slotDialog(r->dialogSlot), r.data(),
                                           {"magnify=2.5", "Trap Mode:=3", "COLOR MODE=10", "5=4"}, error))
        << error;
    EXPECT_EQ(r->magnify, 2.5);
    EXPECT_EQ(r->modeCode, 103.0);
    EXPECT_EQ(r->intParam, 4);
}

TEST(Settings, ARefusalIsOneLineAndKeepsTheRecord)
{
    // An overlong text is reported here instead of being cut as typing does: 12345678901 has 11
    // characters for a limit of 10. The range in parentheses is the field's hint; Color Mode's
    // refusal has none.
    const struct {
        std::vector<std::string> settings;
        const char *error;
    } cases[] = {
        {{"Magnify=10000.5"}, "Magnify: \"10000.5\" refused (0 =< Magnify <= 10000)"},
        {{"Trap Width=0", "Magnify=3"}, "Trap Width: \"0\" refused (0.0 < Width <= 2.0)"},
        {{"Color Mode=99"}, "Color Mode: \"99\" refused"},
        {{"Magnify=12345678901"}, "Magnify: \"12345678901\" is longer than the field's 10 characters"},
        {{"Zoom=2"}, "no field \"Zoom\" in this dialog (fields: trap mode, color mode, trap width, magnify, skip)"},
        {{"Magnify"}, "expected LABEL=TEXT, got \"Magnify\""},
    };
    for (const auto &c : cases) {
        harness::Rec r = trapRecord();
        harness::select(trap, r);
        const harness::Rec before = r;
        std::string error;
        EXPECT_FALSE(fhost::applyDialogSettings(harness::slotDialog(r->dialogSlot), r.data(), c.settings, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(sameBytes(before, r));
    }
}

TEST(Terminal, ShowsTheDialogAndTakesCommands)
{
    harness::Rec r = trapRecord();
    harness::select(converge, r);
    std::istringstream in("help\nMagnify=20000\nbogus\nConverge=0\nok\n");
    std::ostringstream out;
    EXPECT_EQ(fhost::runDialogTerminal(harness::slotDialog(r->dialogSlot), r.data(), in, out), 1);
    const std::string shown = out.str();
    for (const char *part : {"Render Parameters", "Magnify:", "[1.23457]", "0 =< Magnify <= 10000", "Converge:",
                             ".00000001 =< Converge <=- 1.0", "(at most 12 characters)", "Magnify: [20000]",
                             "expected LABEL=TEXT, got \"bogus\"", "OK: the parameters are stored"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    // The terminal echoes 20000 as typed; clamping happens on OK, which stores 10000 and turns
    // Converge 0 into 1e-8.
    EXPECT_EQ(r->magnify, 10000.0);
    EXPECT_EQ(r->param3, 1e-8);
}

TEST(Terminal, RefusalsAreExplainedAndTheEndOfInputCancels)
{
    harness::Rec r = trapRecord();
    harness::select(trap, r);
    const harness::Rec before = r;
    // pick N K chooses item K of field N. Field 2, the colour, takes the first pick; 40 and abc
    // are not items, field 3 is an edit box, and 99 does not exist. Both ok commands are refused
    // on the width, so the input runs out with the dialog open and the result is 0.
    std::istringstream in("pick 2 4\npick 2 40\npick 2 abc\npick 3 1\npick 99 1\n3=9\nok\n3=\x1b[2J\nok\n");
    std::ostringstream out;
    EXPECT_EQ(fhost::runDialogTerminal(harness::slotDialog(r->dialogSlot), r.data(), in, out), 0);
    const std::string shown = out.str();
    for (const char *part : {"[0] 0; Distance, [1] 1; Magnitude", "Color Mode: [4; Iteration]",
                             "pick N K: Color Mode: K is one of 0..9, not \"40\"", "pick N K: Color Mode: K is one of 0..9, not \"abc\"",
                             "pick N K: Trap Width: is not a list", "pick N K: no field \"99\"",
                             "Trap Width: \"9\" refused (0.0 < Width <= 2.0)", "Trap Width: \"\\x1b[2J\" refused",
                             "cancelled: the record is unchanged"})
        EXPECT_NE(shown.find(part), std::string::npos) << part << "\n" << shown;
    // The fragment above spells the escape as the visible characters \x1b; this check looks for
    // the raw byte anywhere in the output.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "a typed escape sequence reached the terminal";
    EXPECT_TRUE(sameBytes(before, r));
}

}  // namespace
