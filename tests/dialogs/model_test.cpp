// The dialog model on its own: parsing, the mode code, the description check, and the portable
// layer running the shared clamping dialogs.
#include "dialogs/clamping_dialogs.h"
#include "dialogs/layers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// parseInteger skips leading white space, takes one optional sign and then the digits directly
// after it, so the blank in "- 3" gives 0. Values outside int32 stick at its limits instead of
// wrapping.
TEST(Parsing, LeadingInteger)
{
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {
        {"3; Last", 3}, {"7x", 7}, {"  -5", -5}, {"+12", 12}, {"", 0}, {"abc", 0}, {"- 3", 0}, {"2", 2},
        {"007", 7}, {"1.9", 1}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"\t\n 4", 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dlg::parseInteger(c.text), c.value) << '"' << c.text << '"';
}

// An exponent counts only when complete: 1e and 1e+ both give 1. The words inf and nan give 0, as
// does 0x10, which stops at the x. Infinity comes from overflow, as with 1e999, so the bounds
// checks must cope with it.
TEST(Parsing, LeadingReal)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.5e3x", 1500.0}, {".0000001", 1e-7}, {"1.", 1.0}, {".5", 0.5}, {".", 0.0}, {"e5", 0.0}, {"1e", 1.0},
        {"1e+", 1.0}, {"2E-2", 0.02}, {"-3", -3.0}, {" +2.5;", 2.5}, {"10000.5", 10000.5}, {"", 0.0},
        {"inf", 0.0}, {"nan", 0.0}, {"0x10", 0.0}, {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0.0},
        {"1.23457", 1.23457},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dlg::parseReal(c.text), c.value) << '"' << c.text << '"';
}

// The number of groups changes the result: each group but the last takes one decimal digit from
// the low end, and the last takes all that remains. 112 is 2, 11 in two groups but 2, 1, 1 in
// three.
std::vector<int32_t> unpack(double code, int count)
{
    std::vector<int32_t> g(count);
    dlg::unpackModeCode(code, g.data(), count);
    return g;
}

TEST(ModeCode, UnpacksTheWorkedExamples)
{
    EXPECT_EQ(unpack(112, 2), (std::vector<int32_t>{2, 11}));  // colour 11, trap 2
    EXPECT_EQ(unpack(31, 2), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(unpack(115, 2), (std::vector<int32_t>{5, 11}));
    EXPECT_EQ(unpack(120213, 5), (std::vector<int32_t>{3, 1, 2, 0, 12}));  // highest group two digits
    EXPECT_EQ(unpack(3.9, 1), (std::vector<int32_t>{3}));
    EXPECT_EQ(unpack(-12, 2), (std::vector<int32_t>{-2, -1}));  // truncation toward zero
}

TEST(ModeCode, EveryWholeCodeRoundTrips)
{
    // The top group reaches 19 in this range, which covers a highest group of two digits. g[2] has
    // no check of its own, but a wrong value there would break the repacked sum.
    for (int code = 0; code < 200000; ++code) {
        int32_t g[dlg::maxGroups];
        dlg::unpackModeCode(code, g, dlg::maxGroups);
        ASSERT_EQ(g[0], code % 10) << code;
        ASSERT_EQ(g[1], code / 10 % 10) << code;
        ASSERT_EQ(g[3], code / 1000 % 10) << code;
        ASSERT_EQ(g[4], code / 10000) << code;
        ASSERT_EQ(dlg::packModeCode(g, dlg::maxGroups), double(code)) << code;
    }
}

TEST(ModeCode, CodesBeyondInt32AndNaNDoNotMisbehave)
{
    // Converting NaN or an out-of-range double to int32 is undefined in C++, so these cases have
    // to be settled before the cast: 0 for NaN, the nearest int32 limit otherwise.
    EXPECT_EQ(unpack(std::nan(""), 2), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(unpack(1e300, 1), (std::vector<int32_t>{INT32_MAX}));
    EXPECT_EQ(unpack(-1e300, 1), (std::vector<int32_t>{INT32_MIN}));
    EXPECT_EQ(unpack(std::numeric_limits<double>::infinity(), 3)[2], INT32_MAX);
}

// Descriptions the compile-time check refuses.
constexpr dlg::StringEntry twoStrings[] = {{500, "0; a"}, {501, "1; b"}};
// For a combo, where is the group index; the edit fields below use it as a byte offset into the
// record. The list texts start at string listBase, so a count of 2 needs 500 and 501, and a count
// of 3 also needs 502, which twoStrings lacks.
constexpr dlg::Field combo(int16_t id, int16_t y, int16_t group, int16_t count)
{
    return {.input = dlg::Input::Combo, .id = id, .y = y, .label = "L:", .parse = dlg::Parse::Integer, .hi = 1,
            .store = dlg::Store::Group, .where = group, .listBase = 500, .listCount = count};
}
// Groups 0 and 2 leave group 1 without a field, so nothing would supply the tens digit of the mode
// code.
constexpr dlg::Field groupGap[] = {combo(1001, 7, 0, 2), combo(1002, 25, 2, 2)};
constexpr dlg::Field sameId[] = {combo(1001, 7, 0, 2), combo(1001, 25, 1, 2)};
constexpr dlg::Field missingString[] = {combo(1001, 7, 0, 3)};
// The second row starts 5 units below the first, whereas the accepted set puts these rows 18
// apart.
constexpr dlg::Field overlapping[] = {combo(1001, 7, 0, 2), combo(1002, 12, 1, 2)};
// Printing a double with %d is undefined in the printf family, so the mismatch has to be caught in
// the description.
constexpr dlg::Field intFormatForReal[] = {{.id = 3139, .y = 7, .label = "W:", .where = 480, .format = "%d", .textLimit = 7}};
constexpr dlg::Field integerField(dlg::Rule rule)
{
    return {.id = 3142, .y = 7, .label = "N:", .parse = dlg::Parse::Integer, .rule = rule, .hi = 9,
            .store = dlg::Store::Int, .where = 588, .format = "%d", .textLimit = 3};
}
constexpr dlg::Field integerRange[] = {integerField(dlg::Rule::Range)};
constexpr dlg::Field clampedInteger[] = {integerField(dlg::Rule::Clamp)};  // would store the unclamped value
constexpr dlg::Field tinyInteger[] = {integerField(dlg::Rule::ZeroIsTiny)};
constexpr dlg::Field good[] = {combo(1001, 7, 0, 2), combo(1002, 25, 1, 2), dlg::magnifyField(43)};
// A span refers to its array without copying it, so the field arrays must outlive the dialog;
// being constexpr at namespace scope, they do, and the checks can run while compiling.
constexpr dlg::Dialog with(std::span<const dlg::Field> f) { return {.templateId = 110, .width = 216, .height = 90, .fields = f, .strings = twoStrings}; }
static_assert(dlg::wellFormed(with(good)) && dlg::wellFormed(with(integerRange)));
static_assert(!dlg::wellFormed(with(groupGap)) && !dlg::wellFormed(with(sameId)) && !dlg::wellFormed(with(missingString)));
static_assert(!dlg::wellFormed(with(overlapping)) && !dlg::wellFormed(with(intFormatForReal)));
static_assert(!dlg::wellFormed(with(clampedInteger)) && !dlg::wellFormed(with(tinyInteger)));

// ---- the portable layer over the shared dialogs ----

using Script = std::function<void(DialogView *)>;

// DialogHost takes plain function pointers, which cannot capture state. The static thunks
// therefore cast the host pointer back to this type, which is valid as long as the host passed in
// is the base of a ScriptedHost.
struct ScriptedHost : DialogHost {
    Script script;
    int beeps = 0;
    bool ran = false;

    explicit ScriptedHost(Script s) : DialogHost{DIALOG_HOST_VERSION, &ScriptedHost::runThunk, &ScriptedHost::beepThunk, nullptr}, script(std::move(s)) {}
    static void PLUGIN_CALL runThunk(DialogHost *h, DialogView *v)
    {
        auto *self = static_cast<ScriptedHost *>(h);
        self->ran = true;
        self->script(v);
    }
    static void PLUGIN_CALL beepThunk(DialogHost *h, DialogView *) { ++static_cast<ScriptedHost *>(h)->beeps; }
};

// A record as raw bytes addressed by offset: 472 is Converge, 480 the radius, 504 Magnify. The
// non-zero fill makes a stray write visible when copies are compared, and memcpy reads doubles out
// of the bytes without breaking the aliasing rules.
struct Work {
    alignas(8) uint8_t bytes[PLUGIN_RECORD_SIZE];
    Work() { std::memset(bytes, 0x5a, sizeof bytes); }
    double real(int offset) const
    {
        double v;
        std::memcpy(&v, bytes + offset, sizeof v);
        return v;
    }
    void set(int offset, double v) { std::memcpy(bytes + offset, &v, sizeof v); }
};

TEST(Portable, ViewShowsTheTemplateAsLaidOut)
{
    Work w;
    ScriptedHost host([](DialogView *v) {
        EXPECT_EQ(v->templateId, 105);
        EXPECT_STREQ(v->caption, "Render Parameters");
        EXPECT_EQ(v->width, 216);
        EXPECT_EQ(v->height, 57);
        // Two inputs of label, edit box and hint make six controls, then OK and Default follow at
        // 6 and 7. On a mismatch ASSERT leaves the script before the indexing below could run past
        // the array.
        ASSERT_EQ(v->controlCount, 8);
        const DialogControl &radius = v->controls[1];
        EXPECT_EQ(radius.kind, DIALOG_EDIT);
        EXPECT_EQ(radius.id, 3139);
        EXPECT_EQ(radius.x, 70);
        EXPECT_EQ(radius.width, 53);
        EXPECT_EQ(radius.height, 15);
        EXPECT_EQ(radius.textLimit, 7);
        EXPECT_STREQ(v->controls[radius.label].text, "Orbit-trap radius:");
        EXPECT_STREQ(v->controls[radius.hint].text, "0.0 < radius <= 2.0");
        EXPECT_EQ(v->controls[radius.hint].x, 134);
        EXPECT_EQ(v->controls[4].textLimit, 10);  // Magnify
        const DialogControl &ok = v->controls[6], &def = v->controls[7];
        EXPECT_EQ(ok.id, DIALOG_OK);
        EXPECT_STREQ(ok.text, "OK");
        // 110 plus a width of 50 ends at 160, 4 units before Default, which itself ends at 214,
        // inside the dialog's 216.
        EXPECT_EQ(ok.x, 110);
        EXPECT_EQ(def.id, DIALOG_DEFAULT);
        EXPECT_EQ(def.x, 164);
        EXPECT_EQ(ok.width, 50);
        EXPECT_EQ(ok.height, 14);
        EXPECT_EQ(ok.y, def.y);
        EXPECT_EQ(v->focus(v), 3139);  // the first input
        EXPECT_STREQ(v->text(v, 3139), "0.5000");
        EXPECT_STREQ(v->text(v, 3140), "2.00000");
    });
    w.set(480, 0.5);
    w.set(504, 2.0);
    EXPECT_EQ(dlg::runPortable(dlg::radiusMagnify, w.bytes, &host), 0);
    EXPECT_TRUE(host.ran);
}

TEST(Portable, ClampingFamilyStoresWhatIsShownAndClamps)
{
    // Converge -0.5 is stored as typed while 0 and -0 become 1e-8, so it is zero that gets
    // replaced, not negative input. Magnify 1e999 parses as infinity and is clamped to 10000.
    const struct {
        const char *magnify, *converge;
        double storedMagnify, storedConverge;
    } cases[] = {
        {nullptr, nullptr, 1.23457, 1e-8},  // OK untouched: the shown digits, Converge 0 -> 1e-8
        {"10000.5", "0", 10000.0, 1e-8},
        {"-3", "-0.5", 0.0, -0.5},
        {"1e999", "0.25x", 10000.0, 0.25},
        {"", "", 0.0, 1e-8},  // empty parses as 0
        {"abc", "-0", 0.0, 1e-8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.magnify ? c.magnify : "(untouched)");
        Work w;
        w.set(504, 1.234567);
        w.set(472, 0.0);
        // This copy later receives the two expected values; the memcmp then shows that OK changed
        // nothing beyond those two doubles.
        Work before = w;
        ScriptedHost host([&](DialogView *v) {
            if (c.magnify) {
                v->type(v, 3140, c.magnify);
                v->type(v, 1022, c.converge);
            }
            EXPECT_EQ(v->press(v, DIALOG_OK), 0);  // never refused: the dialog ended
        });
        EXPECT_EQ(dlg::runPortable(dlg::magnifyConverge, w.bytes, &host), 1);
        EXPECT_EQ(w.real(504), c.storedMagnify);
        EXPECT_EQ(w.real(472), c.storedConverge);
        EXPECT_EQ(host.beeps, 0);
        before.set(504, c.storedMagnify);
        before.set(472, c.storedConverge);
        EXPECT_EQ(std::memcmp(before.bytes, w.bytes, sizeof w.bytes), 0);
    }
}

TEST(Portable, RadiusBoundsAreInclusiveAndARefusalStoresNothing)
{
    // 0.00009 and 2.00001 have exactly 7 characters, the field's limit, so they reach the check
    // uncut. A longer 2.000001 would be cut to 2.00000 and accepted. An empty text parses as 0,
    // below the lower bound.
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"0.0001", true}, {"2.0", true}, {"0.00009", false}, {"2.00001", false}, {"", false}, {"-1", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Work w;
        w.set(480, 0.5);
        w.set(504, 1.0);
        ScriptedHost host([&](DialogView *v) {
            v->type(v, 3139, c.text);
            // A valid Magnify goes with the bad radius: it must stay at 1.0 after a refusal, so OK
            // may not store one field before all have passed.
            v->type(v, 3140, "7");
            EXPECT_EQ(v->press(v, DIALOG_OK), c.accepted ? 0 : 1);
            if (!c.accepted) {
                EXPECT_EQ(v->focus(v), 3139);
            }
        });
        EXPECT_EQ(dlg::runPortable(dlg::radiusMagnify, w.bytes, &host), c.accepted ? 1 : 0);
        EXPECT_EQ(host.beeps, c.accepted ? 0 : 1);
        EXPECT_EQ(w.real(480), c.accepted ? dlg::parseReal(c.text) : 0.5);
        EXPECT_EQ(w.real(504), c.accepted ? 7.0 : 1.0);
    }
}

TEST(Portable, DefaultSetsTextsOnlyAndOkStoresThem)
{
    Work w;
    w.set(504, 3.0);
    w.set(472, 0.5);
    ScriptedHost host([&](DialogView *v) {
        v->press(v, DIALOG_DEFAULT);
        // The default text does not follow the display format, which gives Magnify five decimals.
        // Default Converge is 1e-7, ten times the 1e-8 that a zero turns into.
        EXPECT_STREQ(v->text(v, 3140), "1.0000");
        EXPECT_STREQ(v->text(v, 1022), ".0000001");
        EXPECT_EQ(w.real(504), 3.0);  // the working copy is not touched
        v->press(v, DIALOG_OK);
    });
    EXPECT_EQ(dlg::runPortable(dlg::magnifyConverge, w.bytes, &host), 1);
    EXPECT_EQ(w.real(504), 1.0);
    EXPECT_EQ(w.real(472), 1e-7);
}

TEST(Portable, TypingIsCutToTheLimitAndOversizedTextsAreReadInPart)
{
    Work w;
    w.set(504, 1.0);
    w.set(472, 1e300);  // shown with 310 characters; OK reads 29 of them
    char shown[400];
    std::snprintf(shown, sizeof shown, "%.8lf", 1e300);
    ScriptedHost host([&](DialogView *v) {
        // The text limit cuts what is typed, not the text made from the record, which appears here
        // at full length.
        EXPECT_STREQ(v->text(v, 1022), shown);
        v->type(v, 3140, "12345678901234567890");
        EXPECT_STREQ(v->text(v, 3140), "1234567890");
        v->press(v, DIALOG_OK);
    });
    EXPECT_EQ(dlg::runPortable(dlg::magnifyConverge, w.bytes, &host), 1);
    EXPECT_EQ(w.real(504), 10000.0);
    // Cutting at the place where OK stops reading leaves 29 digits, a number near 1e28; the last
    // place of the read buffer is for the terminator.
    shown[dlg::shortReadSize - 1] = '\0';
    EXPECT_EQ(w.real(472), dlg::parseReal(shown));
}

TEST(Portable, ActionsAfterTheEndAndUnknownControlsAreHarmless)
{
    Work w;
    w.set(504, 1.0);
    ScriptedHost host([&](DialogView *v) {
        // type and press return 1 while the dialog is open, even for an unknown control, and 0
        // once it has ended, as the calls after Cancel show.
        EXPECT_EQ(v->type(v, 4242, "x"), 1);
        EXPECT_STREQ(v->text(v, 4242), "");
        EXPECT_EQ(v->choiceCount(v, 3140), 0);
        EXPECT_EQ(v->choice(v, 3140, 0), nullptr);
        EXPECT_EQ(v->press(v, 1003), 1);  // not a command of the dialog
        EXPECT_EQ(v->press(v, DIALOG_CANCEL), 0);
        EXPECT_EQ(v->type(v, 3140, "5"), 0);
        // An OK after the end must not undo the Cancel: the result stays 0 and the record keeps
        // 1.0, not the 5 just typed.
        EXPECT_EQ(v->press(v, DIALOG_OK), 0);
    });
    EXPECT_EQ(dlg::runPortable(dlg::magnifyOnly, w.bytes, &host), 0);
    EXPECT_EQ(w.real(504), 1.0);
}

TEST(Portable, NoHostOrAnUnknownVersionCannotCreateTheDialog)
{
    Work w;
    EXPECT_EQ(dlg::runPortable(dlg::magnifyOnly, w.bytes, nullptr), -1);
    ScriptedHost future([](DialogView *) {});
    // The version has to be checked before the host's run function is called, which ran staying
    // false confirms. The result -1 keeps this failure apart from the 0 of Cancel.
    future.version = DIALOG_HOST_VERSION + 1;
    EXPECT_EQ(dlg::runPortable(dlg::magnifyOnly, w.bytes, &future), -1);
    EXPECT_FALSE(future.ran);
}

TEST(Portable, HostLeavingTheDialogOpenCancels)
{
    Work w;
    w.set(504, 1.0);
    // The script returns without pressing a button, so the typed 9 is not accepted and the result
    // is that of Cancel.
    ScriptedHost host([](DialogView *v) { v->type(v, 3140, "9"); });
    EXPECT_EQ(dlg::runPortable(dlg::magnifyOnly, w.bytes, &host), 0);
}

}  // namespace
