// Resource scripts written from the dialog descriptions, so a library's templates and string
// table can never disagree with the data its dialog procedure runs on.
#ifndef DIALOGS_RESOURCE_SCRIPT_H
#define DIALOGS_RESOURCE_SCRIPT_H

#include "dialogs/param_dialog.h"

#include <ostream>

namespace dlg {

// Everything a library's resource script holds.
struct Resources {
    const char *library;
    std::span<const Dialog *const> dialogs;
    std::span<const StringEntry> strings;
};

// Defined by a library's description file for its resource-script writer (<library>_rcgen).
extern const Resources libraryResources;

void writeResourceScript(std::ostream &out, const Resources &resources);

}  // namespace dlg

#endif
