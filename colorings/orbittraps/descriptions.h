// The ten parameter dialogs of orbittraps and its string table, as data for the dialog model.
// Fields are listed in the order OK reads them, which is also their order on the template.
#ifndef ORBITTRAPS_DESCRIPTIONS_H
#define ORBITTRAPS_DESCRIPTIONS_H

#include "dialogs/param_dialog.h"

namespace orbittraps {

using dlg::Field;

// An id is the base of its list plus the choice's number, which the text repeats: 507 is choice 7
// of the list at 500. Dialogs share a list by showing a shorter or longer run from the same base,
// so inserting an entry in the middle would shift the meaning of the choices after it in every
// dialog that uses the list.
inline constexpr dlg::StringEntry strings[] = {
    {200, "0; 3D Bubbles"},
    {201, "1; 3D Stalks"},
    {202, "2; Flexballs"},
    {203, "3; Tangent Balls"},
    {204, "4; 3 Way"},
    {205, "5; Rings"},
    {206, "6; Harlequin"},
    {207, "7; Squares"},
    {300, "0; Normal"},
    {301, "1; Martin"},
    {400, "0; Closest"},
    {401, "1; Smallest"},
    {402, "2; First"},
    {403, "3; Last"},
    {500, "0; Distance"},
    {501, "1; Magnitude"},
    {502, "2; Real"},
    {503, "3; Imag"},
    {504, "4; Iteration"},
    {505, "5; Angle"},
    {506, "6; Trap Magnitude"},
    {507, "7; Trap Real"},
    {508, "8; Trap Imag"},
    {509, "9; Trap Angle"},
    {510, "10; Angle to trap"},
    {511, "11; Martin"},
    {512, "12; Distance #2"},
    {600, "0; Closest"},
    {601, "1; First near"},
    {602, "2; Last near"},
    {603, "3; First within"},
    {604, "4; Last within"},
    {605, "5; Closest point"},
    {606, "6; First point"},
    {607, "7; Last point"},
    {650, "0; Closest"},
    {651, "1; Final"},
    {652, "2; Average"},
    {653, "3; Martin"},
    {700, "0; Cardoid"},
    {701, "1; Rose"},
    {702, "2; Rhodonea"},
    {703, "3; Folium"},
    {704, "4; Sextic"},
    {705, "5; Butterfly"},
    {800, "0; Martin"},
    {801, "1; Popcorn"},
    {802, "2; Vine"},
    {803, "3; Gnarl"},
    {804, "4; None"},
    {850, "0; Magnitude"},
    {851, "1; Distance"},
    {852, "2; Pixel distance"},
};

// Rows 16 dialog units apart from the top; 15 apart in the tallest dialog.
constexpr int16_t row(int i) { return int16_t(4 + 16 * i); }
// The seventh row, tightRow(6), lies at 94 where row(6) would give 100.
constexpr int16_t tightRow(int i) { return int16_t(4 + 15 * i); }

// A combo showing strings base .. base + count - 1 and accepting 0 .. max; where max is count,
// the highest value is reached only by typing it.
constexpr Field listField(int16_t id, int16_t y, const char *label, int16_t base, int16_t count, int16_t max,
                          int16_t group, int16_t defaultEntry = 0, bool firstWhenUnlisted = false)
{
    // With Store::Group, where holds the number of the group in the mode code, not a place in the
    // record as it does for the real parameters.
    return {.input = dlg::Input::Combo, .id = id, .y = y, .label = label, .parse = dlg::Parse::Integer, .lo = 0,
            .hi = double(max), .store = dlg::Store::Group, .where = group, .listBase = base, .listCount = count,
            .firstWhenUnlisted = firstWhenUnlisted, .defaultEntry = defaultEntry};
}

// An integer typed into an edit field and packed into the mode code as a group.
constexpr Field groupEdit(int16_t id, int16_t y, const char *label, const char *hint, int16_t lo, int16_t hi,
                          int16_t group, const char *defaultText)
{
    // The hint is plain text and is not derived from lo and hi, so a changed range needs its hint
    // changed by hand.
    return {.id = id, .y = y, .label = label, .hint = hint, .parse = dlg::Parse::Integer, .lo = double(lo),
            .hi = double(hi), .store = dlg::Store::Group, .where = group, .format = "%d", .textLimit = 3,
            .defaultText = defaultText};
}

// A real parameter shown with 4 decimals, 7 characters, accepted within lo..hi.
constexpr Field realField(int16_t id, int16_t y, const char *label, const char *hint, double lo, double hi,
                          int16_t where, const char *defaultText)
{
    // Parse and store are left at Field's defaults. The value at 480 is the one the start
    // functions read as r->width, whatever the label calls it.
    return {.id = id, .y = y, .label = label, .hint = hint, .lo = lo, .hi = hi, .where = where, .format = "%1.4lf",
            .textLimit = 7, .defaultText = defaultText};
}

// The lower bound is left to the dialog: 0.01 for the Martin trap, 0.0 for the squiggles. The
// upper bound of 2.0 is common to both.
constexpr Field trapWidth(int16_t y, double lo, const char *label = "Trap Width:", const char *defaultText = "1.0")
{
    return realField(3139, y, label, "0.0 < Width <= 2.0", lo, 2.0, 480, defaultText);
}

constexpr Field stepField(int16_t y, const char *label, const char *defaultText)
{
    // The upper bound agrees with the start functions: vineStart replaces a step above 0.5 by 0.1,
    // and gnarlyStart caps H at 0.5.
    return realField(3139, y, label, "0.01 < step <= .5", 0.01, 0.5, 480, defaultText);
}

// Flavour is group 0, the units digit of the mode code, wherever it is used. In the vine maps 0
// takes a single inner sine, 1 the variant with the power term, and 2 and 3 nest the sine that
// many times.
constexpr Field flavourField(int16_t y, const char *defaultText)
{
    return groupEdit(1003, y, "Vine Flavor:", "0 < Flavor <= 3", 0, 3, 0, defaultText);
}

// qx-martin-trap, template 105: trap + 10 x colour.
inline constexpr Field martinTrapFields[] = {
    listField(1001, row(0), "Trap Mode:", 400, 4, 3, 0),
    listField(1002, row(1), "Color Mode:", 500, 10, 10, 1),
    trapWidth(row(2), 0.01),
    dlg::magnifyField(row(3)),
    dlg::skipField(row(4)),
};
// Trap 2 with colour 7 packs to 72. The colour list ends at string 509, but a typed 10 is accepted
// and gives 102; only the last group can go past 9 like this, because a lower one would carry into
// its neighbour.
inline constexpr dlg::Dialog martinTrapDialog{.templateId = 105, .width = 216, .height = 105,
                                              .fields = martinTrapFields, .strings = strings};

// qx-martin-coloring, template 106: Magnify only.
inline constexpr Field martinColoringFields[] = {dlg::magnifyField(7)};
// The only template here that places its own input and hint columns; the others use the defaults
// of Dialog.
inline constexpr dlg::Dialog martinColoringDialog{.templateId = 106, .width = 187, .height = 45, .inputX = 40,
                                                  .hintX = 100, .fields = martinColoringFields, .strings = strings};

// qx-popcorn-trap, template 107: trap + 10 x colour; rows a unit closer to fit the template.
inline constexpr Field popcornFields[] = {
    listField(1001, 3, "Trap Mode:", 400, 2, 1, 0),
    listField(1002, 19, "Color Mode:", 500, 12, 11, 1),
    realField(3139, 35, "Popcorn parameter:", "0.01 < parameter <= .5", 0.01, 0.5, 480, ".05"),
    dlg::magnifyField(51),
    dlg::skipField(67),
};
// Only the first two trap strings are offered, matching the two traps of trapImage. Trap 1 with
// colour 11 packs to 111, and popcornFinal then runs the Martin map.
inline constexpr dlg::Dialog popcornDialog{.templateId = 107, .width = 216, .height = 101, .fields = popcornFields,
                                           .strings = strings};

// qx-traps-unplugged, template 108: colour + 10 x type.
inline constexpr Field unpluggedFields[] = {
    listField(1001, row(0), "Trap Type:", 200, 8, 7, 1, 1),
    listField(1002, row(1), "Color Mode:", 300, 2, 1, 0),
    realField(3139, row(2), "Element Size:", "0.0 < Size <= 2.0", 0.0001, 2.0, 480, ".1"),
    realField(3141, row(3), "Other Parameter:", "0.0 < Parameter <= 2.0", 0.0, 2.0, 488, "0.12"),
    dlg::magnifyField(row(4)),
    dlg::skipField(row(5), "1"),
};
// The type is read first but is the higher group: type 3 with colour 1 packs to 31. This is the
// only dialog with two real parameters, at 480 and 488.
inline constexpr dlg::Dialog unpluggedDialog{.templateId = 108, .width = 216, .height = 122,
                                             .fields = unpluggedFields, .strings = strings};

// qx-vine-trap, template 109: flavour + 10 x trap + 100 x colour.
inline constexpr Field vineFields[] = {
    listField(1001, row(0), "Trap Mode:", 400, 2, 1, 1),
    listField(1002, row(1), "Color Mode:", 500, 11, 11, 2),
    flavourField(row(2), "0"),
    stepField(row(3), "Vine step:", ".1"),
    dlg::magnifyField(row(4)),
    dlg::skipField(row(5)),
};
// Flavour 3, trap 1 and colour 11 pack to 3 + 10 + 1100 = 1113. Colour 11, the Martin colouring,
// is accepted but not listed, as the list stops at string 510.
inline constexpr dlg::Dialog vineDialog{.templateId = 109, .width = 216, .height = 118, .fields = vineFields,
                                        .strings = strings};

// qx-curves, template 110: curve + 10 x trap + 100 x colour.
inline constexpr Field curvesFields[] = {
    listField(1001, row(0), "Trap Mode:", 600, 8, 7, 1),
    listField(1002, row(1), "Color Mode:", 500, 12, 12, 2),
    listField(1003, row(2), "Curve:", 700, 6, 5, 0),
    realField(3139, row(3), "Curve Radius:", "0.0 < Radius <= 2.0", 0.0, 2.0, 480, "1.0"),
    dlg::magnifyField(row(4)),
    dlg::skipField(row(5)),
};
// Curve 5, trap 7 and colour 12 pack to 5 + 70 + 1200 = 1275. The radius limit of 2.0 is also the
// one in curvesStart, which uses 1.0 for anything larger.
inline constexpr dlg::Dialog curvesDialog{.templateId = 110, .width = 216, .height = 122, .fields = curvesFields,
                                          .strings = strings};

// qx-beads, template 111: the colour is the whole mode code.
inline constexpr Field beadsFields[] = {
    listField(1002, row(0), "Color Mode:", 500, 6, 5, 0, 0, true),
    dlg::magnifyField(row(1)),
    dlg::skipField(row(2)),
};
// Nothing is packed here: beadsStart clamps the whole code to 0..5, so adding a second group would
// need a change there too. The list stops at string 505 for the same range.
inline constexpr dlg::Dialog beadsDialog{.templateId = 111, .width = 216, .height = 71, .fields = beadsFields,
                                         .strings = strings};

// qx-beads&squiggles, template 112: Width is read before the colour.
inline constexpr Field squigglesFields[] = {
    trapWidth(row(0), 0.0, "Width:"),
    listField(1002, row(1), "Color Mode:", 500, 5, 4, 0, 0, true),
    dlg::magnifyField(row(2)),
};
// The colour is again the whole code, with 4 as its limit in both the list and squigglesStart.
// There is no skip field, and squigglesIterate tests each iteration without a window.
inline constexpr dlg::Dialog squigglesDialog{.templateId = 112, .width = 216, .height = 74,
                                             .fields = squigglesFields, .strings = strings};

// qx-gnarly-traps, template 113: flavour + 10 x variable + 100 x formula + 1000 x trap + 10000 x colour.
inline constexpr Field gnarlyFields[] = {
    listField(1001, tightRow(0), "Trap Mode:", 650, 4, 3, 3),
    listField(1002, tightRow(1), "Color Mode:", 500, 8, 7, 4),
    listField(1005, tightRow(2), "Formula:", 800, 4, 3, 2),
    listField(1004, tightRow(3), "Variable:", 850, 3, 2, 1),
    flavourField(tightRow(4), "2"),
    stepField(tightRow(5), "Step size:", ".05"),
    dlg::magnifyField(tightRow(6)),
};
// Flavour 2, variable 1, formula 3, trap 0 and colour 7 pack to 2 + 10 + 300 + 0 + 70000 = 70312.
// The formula list leaves out string 804, None, which only the soft gnarly dialog offers.
inline constexpr dlg::Dialog gnarlyDialog{.templateId = 113, .width = 216, .height = 130, .fields = gnarlyFields,
                                          .strings = strings};

// qx-soft-gnarly, template 114: flavour + 10 x points + 100 x formula.
inline constexpr Field softGnarlyFields[] = {
    listField(1005, row(0), "Formula:", 800, 5, 4, 2),
    flavourField(row(1), "2"),
    groupEdit(1004, row(2), "No. of test points:", "1 < Points <= 8", 1, 8, 1, "8"),
    dlg::magnifyField(row(3)),
};
// The defaults, formula 0, flavour 2 and 8 points, pack to 82. Formula 4 makes mapStep leave the
// target at the pixel's own position. At least one point is required because softGnarlyFinal
// divides by the count.
inline constexpr dlg::Dialog softGnarlyDialog{.templateId = 114, .width = 216, .height = 86,
                                              .fields = softGnarlyFields, .strings = strings};

// A malformed template stops the build of any source that includes this header. A new dialog has
// to be added here by hand, and also to the table in descriptions.cpp.
static_assert(dlg::wellFormed(martinTrapDialog) && dlg::wellFormed(martinColoringDialog) &&
              dlg::wellFormed(popcornDialog) && dlg::wellFormed(unpluggedDialog) && dlg::wellFormed(vineDialog) &&
              dlg::wellFormed(curvesDialog) && dlg::wellFormed(beadsDialog) && dlg::wellFormed(squigglesDialog) &&
              dlg::wellFormed(gnarlyDialog) && dlg::wellFormed(softGnarlyDialog));

}  // namespace orbittraps

#endif
