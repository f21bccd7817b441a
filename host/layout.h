// Where the host finds the fields it writes and reads in each record layout.
#ifndef HOST_LAYOUT_H
#define HOST_LAYOUT_H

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

// The layout a coloring library uses, known by library name: a coloring library cannot tell
// the host its layout through the contract, so the host keeps the list.
const RecordLayout &layoutOfLibrary(const std::string &libraryName);

}  // namespace fhost

#endif
