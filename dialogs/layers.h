// The platform layers under the dialog procedure. Each runs the modal dialog d over the working
// copy work and returns the platform's dialog result: 1 OK, 0 cancel, -1 when it cannot be created.
#ifndef DIALOGS_LAYERS_H
#define DIALOGS_LAYERS_H

#include "dialogs/dialog_host.h"
#include "dialogs/param_dialog.h"

namespace dlg {

// The dialog host of dialog_host.h; a null host or an unknown version cannot create the dialog.
int runPortable(const Dialog &d, uint8_t *work, DialogHost *host);

#if defined(_WIN32)
// A real modal dialog from the library's resource template, owned by the window owner.
int runWindows(const Dialog &d, uint8_t *work, void *owner);
#endif

}  // namespace dlg

#endif
