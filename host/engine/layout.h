// Where the host finds the fields it writes and reads in each record layout.
#ifndef HOST_LAYOUT_H
#define HOST_LAYOUT_H

#include "contract/plugin_contract.h"

#include <cstdint>
#include <string>

namespace fhost {

// Byte offsets of the host-facing fields; -1 where a layout has no such field.
struct RecordLayout {
    const char *name;
    int iteration, maxiter, bailOut;
    int bailout, width, magnify, param2, param3, intParam, modeCode;
    int colorMean, color1, color2, color3;
    int finalSlot, dialogSlot, releaseSlot, stamp;
};

#define FULL(f) int(offsetof(ContextRecord, f))
#define COMPACT(f) int(offsetof(CompactRecord, f))

// Constant expressions, so that the render's loop can be made for each layout with its offsets
// built in.
inline constexpr RecordLayout fullLayout = {
    "full",
    FULL(iteration), FULL(maxiter), FULL(bailOut),
    FULL(bailout), FULL(width), FULL(magnify), FULL(param2), FULL(param3), FULL(intParam), FULL(modeCode),
    FULL(colorMean), FULL(color1), FULL(color2), FULL(color3),
    FULL(finalSlot), FULL(dialogSlot), FULL(releaseSlot), FULL(contractVersion),
};

inline constexpr RecordLayout compactLayout = {
    "compact",
    COMPACT(iteration), COMPACT(maxiter), -1,
    -1, COMPACT(width), COMPACT(magnify), -1, -1, -1, -1,
    COMPACT(colorMean), COMPACT(color1), COMPACT(color2), COMPACT(color3),
    COMPACT(finalSlot), -1, -1, -1,
};

#undef FULL
#undef COMPACT

// The layout a coloring entry uses, seen from what its select wrote: with both final-colour
// slots (592 full, 448 compact) cleared beforehand, only a compact-layout select fills 448 and
// leaves 592 empty. No full-layout select writes 448, which lies in the work area.
const RecordLayout &layoutAfterSelect(const uint8_t *record);

}  // namespace fhost

#endif
