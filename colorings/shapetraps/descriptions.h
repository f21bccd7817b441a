// The ten parameter dialogs of shapetraps and its string table, as data for the dialog model.
// Fields are listed in the order OK reads them, which is also their order on the template.
#ifndef SHAPETRAPS_DESCRIPTIONS_H
#define SHAPETRAPS_DESCRIPTIONS_H

#include "dialogs/param_dialog.h"

namespace shapetraps {

using dlg::Field;

// Every combo-box vocabulary; 205-207, 650-653, 705 and 804 are in no dialog's list.
inline constexpr dlg::StringEntry strings[] = {
    {200, "0; Euclidean"},
    {201, "1; minimum"},
    {202, "2; maximum"},
    {203, "3; sum"},
    {204, "4; product"},
    {205, "5; Rings"},
    {206, "6; Harlequin"},
    {207, "7; Squares"},
    {300, "0; minimum distance"},
    {301, "1; iteration @ min"},
    {302, "2; angle @ min"},
    {303, "3; magnitude @  min"},
    {304, "4; draw figure"},
    {400, "0; round"},
    {401, "1; trunc"},
    {402, "2; ceil"},
    {403, "3; floor"},
    {500, "0; minimum distance"},
    {501, "1; iteration @ min"},
    {502, "2; angle @ min"},
    {503, "3; in fraction"},
    {504, "4; draw figure"},
    {505, "0; Frist mag"},
    {506, "1; Last mag"},
    {507, "2; first angle"},
    {508, "3; last angle"},
    {509, "0; minimum distance"},
    {510, "1; iteration @ min"},
    {511, "2; angle @ min"},
    {512, "3; maximum distance"},
    {513, "4; iteration @ max"},
    {514, "5; angle @ max"},
    {515, "6; min/max combo"},
    {516, "7; arithmetic mean"},
    {517, "8; geometric mean"},
    {518, "9; amean/gmean combo"},
    {600, "0; minimum"},
    {601, "1; maximum"},
    {602, "2; range"},
    {603, "3; mean"},
    {604, "4; std. deviation"},
    {605, "5; variation"},
    {606, "6; fractal dimension"},
    {650, "0; Closest"},
    {651, "1; Final"},
    {652, "2; Average"},
    {653, "3; Martin"},
    {700, "0; line"},
    {701, "1; circle"},
    {702, "2; ellipse"},
    {703, "3; horiz. hyperbola"},
    {704, "4; vert. hyperbola"},
    {705, "5; Butterfly"},
    {800, "0; Sin"},
    {801, "1; Cos"},
    {802, "2; Tan"},
    {803, "3; Exp"},
    {804, "4; None"},
    {850, "0; real(z)"},
    {851, "1; imag(z)"},
    {852, "2; magnitude"},
    {853, "3; imag/real"},
};

// A combo whose list base .. base + count - 1 holds exactly the accepted values 0 .. count - 1.
constexpr Field listField(int16_t id, int16_t y, const char *label, int16_t base, int16_t count, int16_t group,
                          int16_t defaultEntry = 0)
{
    // The upper bound follows from the count, so a list and its accepted range can't drift apart:
    // base 500 with count 5 shows strings 500 to 504 and accepts 0 to 4. With Store::Group, where
    // is the decimal place of the value in the mode code, not an offset: group 0 counts ones,
    // group 1 tens, group 2 hundreds. A new entry must extend its list without a gap in the string
    // ids.
    return {.input = dlg::Input::Combo, .id = id, .y = y, .label = label, .parse = dlg::Parse::Integer, .lo = 0,
            .hi = double(count - 1), .store = dlg::Store::Group, .where = group, .listBase = base,
            .listCount = count, .defaultEntry = defaultEntry};
}

// A real parameter shown with 4 decimals, 7 characters, accepted within lo..hi (lo strict
// where openLow).
constexpr Field realField(int16_t id, int16_t y, const char *label, const char *hint, double lo, double hi,
                          int16_t where, const char *defaultText, bool openLow = false, const char *format = "%1.4lf")
{
    // Input, parse and store are left at the defaults of dlg::Field. The hint is only text:
    // acceptance is set by lo, hi and openLow, so a changed bound needs its hint changed by hand.
    // defaultText is a literal that doesn't pass through format, which is why it may read ".1"
    // instead of four decimals.
    return {.id = id, .y = y, .label = label, .hint = hint, .lo = lo, .hi = hi, .openLow = openLow, .where = where,
            .format = format, .textLimit = 7, .defaultText = defaultText};
}

// Group 0 makes the colour the ones digit, which suits dialogs with no other choice to encode. The
// conic and polar dialogs show the same five strings but need the colour as tens, so they call
// listField with group 1 instead.
constexpr Field figureColour(int16_t y) { return listField(1002, y, "Color Mode:", 500, 5, 0); }

// astroid, template 106
inline constexpr Field astroidFields[] = {
    figureColour(4),
    dlg::magnifyField(20),
    realField(3139, 36, "Near:", "0.0 < Near <= 2.0", 0.0, 2.0, 480, ".1"),
    realField(3141, 52, "Exponent:", "0.0 < Exponent <= 2.0", 0.0, 2.0, 488, "0.67"),
};
// This narrower template sets its own input and hint columns; the 216-wide dialogs leave both at
// the defaults of dlg::Dialog.
inline constexpr dlg::Dialog astroidDialog{.templateId = 106, .width = 187, .height = 87, .inputX = 45, .hintX = 104,
                                           .fields = astroidFields, .strings = strings};

// 5star, template 115
inline constexpr Field starFields[] = {
    figureColour(4),
    dlg::magnifyField(20),
    realField(3139, 36, "Near:", "0.0 < Near <= 2.0", 0.0, 2.0, 480, ".1"),
    realField(3141, 52, "Star Size:", "0.0 < Size <= 2.0", 0.0, 2.0, 488, "0.25"),
};
// Control ids 3139 and 3141 recur in other templates with other labels, so an id identifies a
// field only together with its template. Here they store to 480 and 488, as in the astroid dialog.
inline constexpr dlg::Dialog starDialog{.templateId = 115, .width = 187, .height = 87, .inputX = 45, .hintX = 104,
                                        .visible = true, .fields = starFields, .strings = strings};

// conic-lite, template 107: type + 10 x colour; its real fields use "%1.4f".
inline constexpr Field conicFields[] = {
    listField(1001, 4, "Type:", 700, 5, 0),
    listField(1002, 20, "Color Mode:", 500, 5, 1),
    realField(3139, 36, "X-axis:", "0.0 < X-axis <= 2.0", 0.0, 2.0, 480, "1.5", false, "%1.4f"),
    realField(3141, 52, "Y-axis:", "0.0 < Y-axis <= 2.0", 0.0, 2.0, 488, ".75", false, "%1.4f"),
    realField(3142, 68, "Near:", "0.0 < Near <= 2.0", 0.0, 2.0, 472, ".1", false, "%1.4f"),
    dlg::magnifyField(84),
};
// The template carries its Magnify hint a second time, beside the buttons.
inline constexpr dlg::Static conicExtras[] = {{7, 103, 95, "0 =< Magnify <= 10000"}};
// Ellipse (2) with draw figure (4) gives mode code 2 + 10 x 4 = 42. Both lists stay below ten
// entries, so the two digits can be separated again. Near goes to 472, below the two axes at 480
// and 488: the order of the fields doesn't follow the order of their storage.
inline constexpr dlg::Dialog conicDialog{.templateId = 107, .width = 216, .height = 119, .fields = conicFields,
                                         .strings = strings, .extras = conicExtras};

// polar-curves, template 105: function + 10 x colour.
inline constexpr Field polarFields[] = {
    listField(1001, 4, "Function:", 800, 4, 0),
    listField(1002, 20, "Color Mode:", 500, 5, 1),
    realField(3139, 36, "Near:", "0.0 < Near <= 2.0", 0.01, 2.0, 480, ".1"),
    realField(3141, 52, "Exponent:", "0.0 < Exponent<= 2.0", 0.01, 2.0, 488, "1.0"),
    dlg::magnifyField(68),
    {.id = 3142, .y = 84, .label = "Frequency:", .hint = "1 =< Freq. < 50", .parse = dlg::Parse::Integer,
     .rule = dlg::Rule::Frequency, .store = dlg::Store::Int, .where = 588, .format = "%d", .textLimit = 3,
     .defaultText = "1"},
};
// Tan (2) with colour mode 1 gives 2 + 10 x 1 = 12. Frequency is written out in full because
// realField can't describe it: it is parsed and stored as an integer, and its limits come from
// Rule::Frequency instead of lo and hi.
inline constexpr dlg::Dialog polarDialog{.templateId = 105, .width = 216, .height = 119, .fields = polarFields,
                                         .strings = strings};

// range-lite, template 109
inline constexpr Field rangeFields[] = {
    listField(1002, 4, "Color Mode:", 505, 4, 0),
    realField(3139, 20, "Range Width:", "0.0 < Width <= 2.0", 0.0, 2.0, 480, ".5", true),
    dlg::magnifyField(36),
    realField(3141, 52, "Range Center:", "0.0 <= Center <= 2.0", 0.0, 2.0, 488, "1.0"),
};
// The two bounds of 0.0 differ: openLow makes a width of exactly 0 unacceptable, while a centre of
// 0 is allowed.
inline constexpr dlg::Dialog rangeDialog{.templateId = 109, .width = 216, .height = 90, .visible = true,
                                         .fields = rangeFields, .strings = strings};

// pythagorean-triple, template 110: integer type + 10 x distance type + 100 x colour.
inline constexpr Field tripleFields[] = {
    listField(1001, 4, "Distance type:", 200, 5, 1),
    listField(1002, 20, "Color Mode:", 509, 10, 2),
    listField(1003, 36, "Integer type:", 400, 4, 0),
    realField(3139, 52, "Power:", "0.01 <= Power <= 2.0", 0.01, 2.0, 480, "2.0"),
    dlg::magnifyField(68),
};
// Groups don't follow field order: the first field supplies tens, the second hundreds, the third
// ones. Floor (3), maximum (2) and the amean/gmean combo (9) give 3 + 20 + 900 = 923. The ten
// colour modes already use every value of their digit.
inline constexpr dlg::Dialog tripleDialog{.templateId = 110, .width = 216, .height = 103, .visible = true,
                                          .fields = tripleFields, .strings = strings};

// spiral, template 116
inline constexpr Field spiralFields[] = {
    listField(1002, 4, "Color Mode:", 300, 5, 0),
    realField(3139, 20, "Spiral Factor:", "-10.0 < Factor <= 10.0", -10.0, 10.0, 480, "8.0"),
    dlg::magnifyField(36),
    realField(3141, 52, "Spiral Power:", "-2.0 <= Power <= 2.0", -2.0, 2.0, 488, "1.0"),
};
// The colour list starts at 300, not 500, because value 3 means magnitude here and a fraction
// there. Both real parameters may be negative.
inline constexpr dlg::Dialog spiralDialog{.templateId = 116, .width = 216, .height = 90, .visible = true,
                                          .fields = spiralFields, .strings = strings};

// double-truchet, template 112: the tile is the whole mode code, typed as a number.
inline constexpr Field truchetFields[] = {
    {.id = 1004, .y = 4, .label = "Tile:", .hint = "0 <= Tile <= 3", .parse = dlg::Parse::Integer, .lo = 0, .hi = 3,
     .store = dlg::Store::Group, .where = 0, .format = "%d", .textLimit = 3, .defaultText = "0"},
    dlg::magnifyField(20),
    realField(3139, 36, "Arc width:", "0.0 < Width <= 1.0", 0.0, 1.0, 480, ".15"),
    realField(3141, 52, "Exponent:", "0.0 < Exponent <= 2.0", 0.0, 2.0, 488, "2.0", true),
};
// The tile has no strings to choose from, so it is a text field that still uses Store::Group. The
// limit of 3 keeps it within the ones digit.
inline constexpr dlg::Dialog truchetDialog{.templateId = 112, .width = 216, .height = 90, .visible = true,
                                           .fields = truchetFields, .strings = strings};

// statistics, template 113: variable + 10 x statistic.
inline constexpr Field statisticsFields[] = {
    listField(1006, 3, "Variable:", 850, 4, 0, 2),
    listField(1007, 18, "Statistic:", 600, 7, 1, 6),
    dlg::magnifyField(33),
};
// These are the only lists that don't open on entry 0: magnitude (2) and fractal dimension (6)
// give a default code of 2 + 10 x 6 = 62.
inline constexpr dlg::Dialog statisticsDialog{.templateId = 113, .width = 216, .height = 69,
                                              .fields = statisticsFields, .strings = strings};

// bubbles, template 117: no mode code.
inline constexpr Field bubbleFields[] = {
    dlg::magnifyField(4),
    realField(3139, 20, "Bubble radius:", "0.0 < radius <= 2.0", 0.0, 2.0, 480, "1.0"),
};
// With one real parameter, this dialog stores to 480 and has no field for 488.
inline constexpr dlg::Dialog bubbleDialog{.templateId = 117, .width = 204, .height = 58, .fields = bubbleFields,
                                          .strings = strings};

// The check runs at compile time in each source file that includes this header, so the dialogs
// must stay constexpr. A new dialog has to be added here and, separately, to the array in
// descriptions.cpp; nothing ties the two lists together.
static_assert(dlg::wellFormed(astroidDialog) && dlg::wellFormed(starDialog) && dlg::wellFormed(conicDialog) &&
              dlg::wellFormed(polarDialog) && dlg::wellFormed(rangeDialog) && dlg::wellFormed(tripleDialog) &&
              dlg::wellFormed(spiralDialog) && dlg::wellFormed(truchetDialog) &&
              dlg::wellFormed(statisticsDialog) && dlg::wellFormed(bubbleDialog));

}  // namespace shapetraps

#endif
