// Where the host finds the fields it writes and reads in each record layout.
#ifndef HOST_LAYOUT_H
#define HOST_LAYOUT_H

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

extern const RecordLayout fullLayout;
extern const RecordLayout compactLayout;

// The layout a coloring entry uses, seen from what its select wrote: with both final-colour
// slots (592 full, 448 compact) cleared beforehand, only a compact-layout select fills 448 and
// leaves 592 empty. No full-layout select writes 448, which lies in the work area.
const RecordLayout &layoutAfterSelect(const uint8_t *record);

}  // namespace fhost

#endif
