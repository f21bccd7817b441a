// What stalkbubbles' resource script holds: two dialogs of the clamping family and no string
// table (neither has a combo box).
#include "dialogs/clamping_dialogs.h"
#include "dialogs/resource_script.h"

namespace {
const dlg::Dialog *const dialogs[] = {&dlg::radiusMagnify, &dlg::magnifyOnly};
}

const dlg::Resources dlg::libraryResources{"stalkbubbles", dialogs, {}};
