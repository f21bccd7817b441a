// stalkbubbles: the two parameter dialogs of its seventeen entries, driven as a user drives them
// (natively through the dialog host, on win32 the real modal dialog from the library's resources).
#include "tests/entry_testing.h"
#include "tests/harness.h"

#include <string>
#include <vector>

namespace {

using harness::Rec;

using entrytest::expectRadiusAndMagnify;
using entrytest::sameBytes;
using entrytest::showDialog;
using fhost::DialogSession;

// A record whose every byte is recognisable, with parameters the dialogs show rounded.
Rec dialogRecord(int entry)
{
    Rec r;
    r.fill(0xa5);
    r->width = 0.123456;
    r->magnify = 1.234567;
    r->maxiter = 100;
    harness::select(entry, r);
    return r;
}

bool hasRadius(int entry) { return entry >= 12; }

// Entries 0 to 11 open template 106 (Magnify), 12 to 16 template 105 (radius, then Magnify);
// OK without editing stores the values as shown and nothing else.
TEST(StalkbubblesDialogs, OkWithoutEditingStoresTheShownDigits)
{
    for (int e = 0; e < 17; ++e) {
        SCOPED_TRACE("entry " + std::to_string(e));
        Rec r = dialogRecord(e);
        Rec want = r;
        want->magnify = 1.23457;
        if (hasRadius(e))
            want->width = 0.1235;
        EXPECT_EQ(showDialog(r, [&](DialogSession &s) {
                      EXPECT_EQ(s.caption(), "Render Parameters");
                      if (s.templateId()) {
                          EXPECT_EQ(s.templateId(), hasRadius(e) ? 105 : 106);
                      }
                      const std::vector<fhost::DialogInput> &inputs = s.inputs();
                      ASSERT_EQ(inputs.size(), hasRadius(e) ? 2u : 1u);
                      if (hasRadius(e)) {
                          EXPECT_EQ(inputs[0].id, 3139);
                          EXPECT_EQ(inputs[0].label, "Orbit-trap radius:");
                          EXPECT_EQ(inputs[0].hint, "0.0 < radius <= 2.0");
                          EXPECT_EQ(s.text(3139), "0.1235");
                      }
                      EXPECT_EQ(inputs.back().id, 3140);
                      EXPECT_EQ(inputs.back().label, "Magnify:");
                      EXPECT_EQ(inputs.back().hint, "0 =< Magnify <= 10000");
                      EXPECT_EQ(s.text(3140), "1.23457");
                      s.press(1);
                      EXPECT_FALSE(s.open());
                  }),
                  1);
        EXPECT_TRUE(sameBytes(want, r));
    }
}

// The radius is read first and refused outside 0.0001 .. 2.0 (bounds included): the dialog
// stays open with the focus on it, and Cancel then keeps the record. Magnify is clamped.
TEST(StalkbubblesDialogs, RadiusIsRefusedAndMagnifyClamped)
{
    const struct {
        const char *radius, *magnify;
        bool accepted;
        double width, magnified;
    } cases[] = {
        {"0.0001", "2", true, 0.0001, 2.0}, {"2.0", "10000", true, 2.0, 10000.0}, {".5", "10000.5", true, 0.5, 10000.0},
        {".5", "-3", true, 0.5, 0.0},       {"0.00009", "2", false, 0, 0},        {"2.0001", "2", false, 0, 0},
        {"", "2", false, 0, 0},
    };
    for (const auto &c : cases) {
        Rec r = dialogRecord(14);
        expectRadiusAndMagnify(r, c.radius, c.magnify, c.accepted, c.width, c.magnified);
    }
}

// Magnify alone: clamped to 0 .. 10000, and an empty field counts as 0.
TEST(StalkbubblesDialogs, MagnifyIsClamped)
{
    const struct {
        const char *text;
        double stored;
    } cases[] = {{"10000.5", 10000.0}, {"-3", 0.0}, {"", 0.0}, {"0", 0.0}, {"42.5", 42.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Rec r = dialogRecord(3);
        Rec want = r;
        want->magnify = c.stored;
        EXPECT_EQ(showDialog(r, [&](DialogSession &s) {
                      s.type(3140, c.text);
                      s.press(1);
                  }),
                  1);
        EXPECT_TRUE(sameBytes(want, r));
    }
}

// Default sets the texts only: Cancel then keeps the record, OK stores the defaults.
TEST(StalkbubblesDialogs, DefaultThenCancelOrOk)
{
    for (int e : {0, 16}) {
        SCOPED_TRACE("entry " + std::to_string(e));
        Rec r = dialogRecord(e);
        const Rec before = r;
        EXPECT_EQ(showDialog(r, [&](DialogSession &s) {
                      s.press(1000);
                      EXPECT_EQ(s.text(3140), "1.0000");
                      if (hasRadius(e)) {
                          EXPECT_EQ(s.text(3139), ".01");
                      }
                      s.press(2);
                  }),
                  0);
        EXPECT_TRUE(sameBytes(before, r));

        EXPECT_EQ(showDialog(r, [](DialogSession &s) {
                      s.press(1000);
                      s.press(1);
                  }),
                  1);
        Rec want = before;
        want->magnify = 1.0;
        if (hasRadius(e))
            want->width = 0.01;
        EXPECT_TRUE(sameBytes(want, r));
    }
}

#if !defined(_WIN32)
// Where no dialog can be shown the callback returns the platform's failure result, -1, and the
// record keeps its content.
TEST(StalkbubblesDialogs, WithoutADialogHostThePlatformFailureIsReturned)
{
    for (int e : {0, 11, 12, 16}) {
        Rec r = dialogRecord(e);
        const Rec before = r;
        EXPECT_EQ(harness::slotDialog(r->dialogSlot)(r.data(), nullptr), -1) << e;
        EXPECT_TRUE(sameBytes(before, r)) << e;
    }
}
#endif

}  // namespace
