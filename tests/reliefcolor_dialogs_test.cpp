// reliefcolor: the parameter dialogs of its eight entries, driven as a user drives them (natively
// through the dialog host, on win32 the real modal dialog from the library's resources).
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using harness::Rec;

enum Entry { Stalks, Balls, Bubbles, Atan, Petals, CStalks, Astroid, NewtonAtan };

using entrytest::drive;
using entrytest::expectRadiusAndMagnify;
using entrytest::sameBytes;
using fhost::DialogSession;

// A record whose every byte is recognisable, with parameters the dialogs show rounded.
Rec dialogRecord()
{
    Rec r;
    r.fill(0xa5);
    r->width = 0.123456;
    r->magnify = 1.234567;
    r->param3 = 0.000123456789;
    r->maxiter = 100;
    return r;
}

// Each entry opens its template (radius and Magnify; Magnify only for Atan; Magnify and
// Converge for Newton_Atan), and OK without editing stores the values as shown.
TEST(ReliefcolorDialogs, OkWithoutEditingStoresTheShownDigits)
{
    struct Shown {
        int id;
        const char *label, *text;
    };
    const Shown radius{3139, "Orbit-trap radius:", "0.1235"}, magnify{3140, "Magnify:", "1.23457"},
        converge{1022, "Converge:", "0.00012346"};
    const std::vector<Shown> templates[] = {{radius, magnify}, {magnify}, {magnify, converge}};
    const int templateOf[] = {0, 0, 0, 1, 0, 0, 0, 2};
    for (int e = 0; e < 8; ++e) {
        SCOPED_TRACE(e);
        const std::vector<Shown> &want = templates[templateOf[e]];
        Rec r = dialogRecord();
        harness::select(e, r);
        Rec stored = r;
        for (const Shown &f : want) {
            if (f.id == 3139)
                stored->width = 0.1235;
            if (f.id == 3140)
                stored->magnify = 1.23457;
            if (f.id == 1022)
                stored->param3 = 0.00012346;
        }
        EXPECT_EQ(drive(e, r, [&](DialogSession &s) {
                      EXPECT_EQ(s.caption(), "Render Parameters");
                      ASSERT_EQ(s.inputs().size(), want.size());
                      for (size_t i = 0; i < want.size(); ++i) {
                          EXPECT_EQ(s.inputs()[i].id, want[i].id);
                          EXPECT_EQ(s.inputs()[i].label, want[i].label);
                          EXPECT_EQ(s.text(want[i].id), want[i].text);
                      }
                      s.press(1);
                      EXPECT_FALSE(s.open());
                  }),
                  1);
        EXPECT_TRUE(sameBytes(stored, r));
    }
}

// The radius is read first and refused outside 0.0001 .. 2.0 (bounds included); Magnify is
// clamped, never refused.
TEST(ReliefcolorDialogs, RadiusIsRefusedAndMagnifyClamped)
{
    const struct {
        const char *radius, *magnify;
        bool accepted;
        double width, magnified;
    } cases[] = {
        {"0.0001", "2", true, 0.0001, 2.0},       {"2.0", "10000", true, 2.0, 10000.0},
        {".5", "10000.5", true, 0.5, 10000.0},     {".5", "-3", true, 0.5, 0.0},
        {".5", "", true, 0.5, 0.0},                {"0.00009", "2", false, 0, 0},
        {"2.0001", "2", false, 0, 0},              {"0", "2", false, 0, 0},
        {"", "2", false, 0, 0},
    };
    for (const auto &c : cases) {
        Rec r = dialogRecord();
        harness::select(Stalks, r);
        expectRadiusAndMagnify(r, c.radius, c.magnify, c.accepted, c.width, c.magnified);
    }
}

// Converge is stored as typed, except that 0 (or text that is no number) becomes 1e-8.
TEST(ReliefcolorDialogs, ConvergeZeroBecomesTiny)
{
    const struct {
        const char *text;
        double stored;
    } cases[] = {{"0", 1e-8}, {"", 1e-8}, {"abc", 1e-8}, {"0.5", 0.5}, {"-1", -1.0}, {".0000001", 1e-7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Rec r = dialogRecord();
        EXPECT_EQ(drive(NewtonAtan, r, [&](DialogSession &s) {
                      s.type(1022, c.text);
                      s.type(3140, "20000");
                      s.press(1);
                  }),
                  1);
        EXPECT_EQ(r->param3, c.stored);
        EXPECT_EQ(r->magnify, 10000.0);
    }
}

// Default sets the texts only: Cancel then keeps the record, OK stores the defaults.
TEST(ReliefcolorDialogs, DefaultThenCancelOrOk)
{
    const struct {
        int entry;
        std::vector<std::pair<int, const char *>> texts;
    } cases[] = {
        {Balls, {{3139, ".01"}, {3140, "1.0000"}}},
        {Atan, {{3140, "1.0000"}}},
        {NewtonAtan, {{3140, "1.0000"}, {1022, ".0000001"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        Rec r = dialogRecord();
        harness::select(c.entry, r);
        const Rec before = r;
        EXPECT_EQ(drive(c.entry, r, [&](DialogSession &s) {
                      s.press(1000);
                      for (const auto &[id, text] : c.texts)
                          EXPECT_EQ(s.text(id), text);
                      s.press(2);
                  }),
                  0);
        EXPECT_TRUE(sameBytes(before, r));

        EXPECT_EQ(drive(c.entry, r, [](DialogSession &s) {
                      s.press(1000);
                      s.press(1);
                  }),
                  1);
        Rec want = before;
        want->magnify = 1.0;
        if (c.entry == Balls)
            want->width = 0.01;
        if (c.entry == NewtonAtan)
            want->param3 = 1e-7;
        EXPECT_TRUE(sameBytes(want, r));
    }
}

#if !defined(_WIN32)
// Where no dialog can be shown the callback confirms and the record keeps its content.
TEST(ReliefcolorDialogs, WithoutADialogHostTheRecordIsKept)
{
    for (int e = 0; e < 8; ++e) {
        Rec r = dialogRecord();
        harness::select(e, r);
        const Rec before = r;
        EXPECT_EQ(harness::slotDialog(r->dialogSlot)(r.data(), nullptr), 1) << e;
        EXPECT_TRUE(sameBytes(before, r)) << e;
    }
}
#endif

}  // namespace
