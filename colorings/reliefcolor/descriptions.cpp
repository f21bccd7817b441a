// What reliefcolor's resource script holds: the three shared dialogs of the clamping family and
// no string table (none of them has a combo box).
#include "dialogs/clamping_dialogs.h"
#include "dialogs/resource_script.h"

namespace {
const dlg::Dialog *const dialogs[] = {&dlg::magnifyConverge, &dlg::radiusMagnify, &dlg::magnifyOnly};
}

const dlg::Resources dlg::libraryResources{"reliefcolor", dialogs, {}};
