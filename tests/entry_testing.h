// Helpers the coloring tests share: the suite's credit line, one iterate at a point, the byte
// comparison of two records, and driving an entry's parameter dialog as a user does.
#ifndef TESTS_ENTRY_TESTING_H
#define TESTS_ENTRY_TESTING_H

#include "host/dialog/terminal.h"
#include "tests/harness.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace entrytest {

// The dated credit line that orbittraps, shapetraps and reliefcolor (entries 4 to 7) give in
// their descriptions, the same in all three.
inline const std::string credit = "By the fractal plug-in suite authors, 2026.";

struct Point {
    double zx, zy;
};

// One iterate at z = p, numbered iteration.
inline void step(int entry, harness::Rec &r, int iteration, Point p)
{
    r->zx = p.zx;
    r->zy = p.zy;
    r->iteration = iteration;
    harness::iterate(entry, r);
}

// start, one iterate per point numbered from 0, the count, the final-colour callback.
inline void runPixel(int entry, harness::Rec &r, const std::vector<Point> &points)
{
    harness::start(entry, r);
    int i = 0;
    for (Point p : points)
        step(entry, r, i++, p);
    r->iteration = i;
    ASSERT_TRUE(harness::finish(r));
}

inline ::testing::AssertionResult sameBytes(const harness::Rec &want, const harness::Rec &got)
{
    for (int i = 0; i < PLUGIN_RECORD_SIZE; ++i)
        if (want.bytes[i] != got.bytes[i])
            return ::testing::AssertionFailure() << "byte " << i << " differs";
    return ::testing::AssertionSuccess();
}

using Script = std::function<void(fhost::DialogSession &)>;

// The dialog of the entry r was selected for, driven by the script; returns its result.
inline int showDialog(harness::Rec &r, const Script &user)
{
    return fhost::driveDialog(harness::slotDialog(r->dialogSlot), r.data(), user);
}

inline int drive(int entry, harness::Rec &r, const Script &user)
{
    harness::select(entry, r);
    return showDialog(r, user);
}

// OK: an accepted dialog closes; a refused one stays open with the focus on the refused field,
// and is cancelled.
inline void pressOk(fhost::DialogSession &s, bool accepted, int refusedId)
{
    s.press(1);
    EXPECT_EQ(s.open(), !accepted);
    if (!accepted) {
        EXPECT_EQ(s.focus(), refusedId);
        s.press(2);
    }
}

// The radius-and-Magnify dialog of the entry r was selected for: the radius is read first and
// refused with the focus on it, Cancel then keeps the record; accepted, both values are stored.
inline void expectRadiusAndMagnify(harness::Rec &r, const char *radius, const char *magnify, bool accepted, double width,
                                   double magnified)
{
    SCOPED_TRACE(std::string(radius) + " / " + magnify);
    const harness::Rec before = r;
    const int result = showDialog(r, [&](fhost::DialogSession &s) {
        s.type(3139, radius);
        s.type(3140, magnify);
        pressOk(s, accepted, 3139);
    });
    EXPECT_EQ(result, accepted ? 1 : 0);
    if (accepted) {
        EXPECT_EQ(r->width, width);
        EXPECT_EQ(r->magnify, magnified);
    } else {
        EXPECT_TRUE(sameBytes(before, r));
    }
}

// One input of a dialog as the tests expect it; a text limit of 0 marks a combo box.
struct Input {
    int id;
    const char *label, *hint;
    int limit;
    const char *defaultText;
};

// The caption, each input in order, the texts Default shows, and OK closing the dialog.
inline void expectInputsAndDefaults(fhost::DialogSession &s, const std::vector<Input> &want)
{
    EXPECT_EQ(s.caption(), "Render Parameters");
    const std::vector<fhost::DialogInput> &inputs = s.inputs();
    ASSERT_EQ(inputs.size(), want.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(inputs[i].id, want[i].id);
        EXPECT_EQ(inputs[i].combo, want[i].limit == 0);
        EXPECT_EQ(inputs[i].label, want[i].label);
        EXPECT_EQ(inputs[i].hint, want[i].hint);
        EXPECT_EQ(inputs[i].textLimit, want[i].limit);
    }
    s.press(1000);
    for (const Input &in : want)
        EXPECT_EQ(s.text(in.id), in.defaultText) << in.id;
    s.press(1);
    EXPECT_FALSE(s.open());
}

inline void expectTexts(fhost::DialogSession &s, const std::vector<std::pair<int, const char *>> &texts)
{
    for (const auto &[id, text] : texts)
        EXPECT_EQ(s.text(id), text) << id;
}

// A record for the mode-code dialogs: every field they may write -1, the rest a recognisable
// fill, and an iteration limit of 100 (the bound of Skip).
inline harness::Rec modeDialogRecord()
{
    harness::Rec r;
    r.fill(0x5a);
    r->modeCode = -1;
    r->width = r->param2 = r->param3 = r->magnify = -1;
    r->intParam = -1;
    r->maxiter = 100;
    return r;
}

// The items of list id in the dialog of entry, opened on modeDialogRecord().
inline std::vector<std::string> choicesOf(int entry, int id)
{
    harness::Rec r = modeDialogRecord();
    std::vector<std::string> items;
    drive(entry, r, [&](fhost::DialogSession &s) { items = s.choices(id); });
    return items;
}

// Each list id of an entry's dialog holds these items.
struct ListCase {
    int entry, id;
    std::vector<std::string> items;
};

inline void expectLists(const std::vector<ListCase> &cases)
{
    for (const ListCase &c : cases)
        EXPECT_EQ(choicesOf(c.entry, c.id), c.items) << harness::plugin().entry(c.entry).name << " " << c.id;
}

// Each entry's dialog opened on modeDialogRecord() holding the mode code, with width 0.123456,
// param2 1.5, param3 0.01, Magnify 1.234567 and integer 7, shows these texts.
struct ShownCase {
    int entry;
    double code;
    std::vector<std::pair<int, const char *>> texts;
};

inline void expectShownValues(const std::vector<ShownCase> &cases)
{
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(testing::Message() << harness::plugin().entry(c.entry).name << " " << c.code);
        harness::Rec r = modeDialogRecord();
        r->modeCode = c.code;
        r->width = 0.123456;
        r->param2 = 1.5;
        r->param3 = 0.01;
        r->magnify = 1.234567;
        r->intParam = 7;
        drive(c.entry, r, [&](fhost::DialogSession &s) { expectTexts(s, c.texts); });
    }
}

// Default, then text typed into field id and OK on modeDialogRecord(): accepted, the dialog
// closes with 1; refused, it stays open with the focus there, Cancel returns 0 and the record
// is as it was. Returns the record.
inline harness::Rec typeAfterDefault(int entry, int id, const char *text, bool accepted)
{
    SCOPED_TRACE(testing::Message() << harness::plugin().entry(entry).name << " " << id << " \"" << text << '"');
    harness::Rec r = modeDialogRecord();
    harness::select(entry, r);
    const harness::Rec before = r;
    const int result = drive(entry, r, [&](fhost::DialogSession &s) {
        s.press(1000);
        s.type(id, text);
        pressOk(s, accepted, id);
    });
    EXPECT_EQ(result, accepted ? 1 : 0);
    if (!accepted) {
        EXPECT_TRUE(sameBytes(before, r));
    }
    return r;
}

}  // namespace entrytest

#endif
