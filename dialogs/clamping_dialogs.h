// The three dialogs of the clamping family shared by reliefcolor and stalkbubbles (templates with
// the same number are identical in both libraries). Magnify is never refused: it is clamped to
// 0..10000; Converge is stored as typed, 0 becoming 1e-8; only the radius can be refused.
#ifndef DIALOGS_CLAMPING_DIALOGS_H
#define DIALOGS_CLAMPING_DIALOGS_H

#include "dialogs/param_dialog.h"

namespace dlg {

constexpr Field clampedMagnifyField(int16_t y)
{
    return {.id = 3140, .y = y, .label = "Magnify:", .hint = "0 =< Magnify <= 10000", .rule = Rule::Clamp,
            .lo = 0.0, .hi = 10000.0, .where = 504, .format = "%.5lf", .textLimit = 10, .readSize = shortReadSize,
            .defaultText = "1.0000"};
}

inline constexpr Field magnifyConvergeFields[] = {
    clampedMagnifyField(3),
    {.id = 1022, .y = 19, .label = "Converge:", .hint = ".00000001 =< Converge <=- 1.0", .rule = Rule::ZeroIsTiny,
     .where = 472, .format = "%.8lf", .textLimit = 12, .readSize = shortReadSize, .defaultText = ".0000001"},
};

inline constexpr Field radiusMagnifyFields[] = {
    {.id = 3139, .y = 4, .label = "Orbit-trap radius:", .hint = "0.0 < radius <= 2.0", .lo = 0.0001, .hi = 2.0,
     .where = 480, .format = "%1.4lf", .textLimit = 7, .defaultText = ".01"},
    clampedMagnifyField(21),
};

inline constexpr Field magnifyOnlyFields[] = {clampedMagnifyField(7)};

// Template 104: "Magnify:" then "Converge:".
inline constexpr Dialog magnifyConverge{.templateId = 104, .width = 221, .height = 55, .fields = magnifyConvergeFields};
// Template 105: "Orbit-trap radius:" then "Magnify:".
inline constexpr Dialog radiusMagnify{.templateId = 105, .width = 216, .height = 57, .fields = radiusMagnifyFields};
// Template 106: "Magnify:" only.
inline constexpr Dialog magnifyOnly{.templateId = 106, .width = 187, .height = 45, .inputX = 40, .hintX = 100,
                                    .fields = magnifyOnlyFields};

static_assert(wellFormed(magnifyConverge) && wellFormed(radiusMagnify) && wellFormed(magnifyOnly));

}  // namespace dlg

#endif
