// The dialog callback: the working copy around the platform's modal dialog.
#include "dialogs/layers.h"

#include <cstring>

namespace dlg {

namespace {
// The library's one working copy, shared by all its dialogs; only one is open at a time.
uint8_t workingCopy[PLUGIN_RECORD_SIZE];
}  // namespace

int run(const Dialog &d, void *record, void *owner, OnFailure onFailure)
{
    std::memcpy(workingCopy, record, sizeof workingCopy);
#if defined(_WIN32)
    int result = runWindows(d, workingCopy, owner);
#else
    int result = runPortable(d, workingCopy, static_cast<DialogHost *>(owner));
#endif
    if (result == -1 && onFailure == OnFailure::Confirm)
        result = 1;  // the unchanged copy goes back: the record keeps its content
    if (result != 0)
        std::memcpy(record, workingCopy, sizeof workingCopy);
    return onFailure == OnFailure::PlatformResult ? result : result != 0;
}

}  // namespace dlg
