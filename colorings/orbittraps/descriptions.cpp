// What the resource script of orbittraps holds: its ten dialog templates and its string table.
#include "descriptions.h"

#include "dialogs/resource_script.h"

namespace {
const dlg::Dialog *const dialogs[] = {
    &orbittraps::martinTrapDialog,
    &orbittraps::martinColoringDialog,
    &orbittraps::popcornDialog,
    &orbittraps::unpluggedDialog,
    &orbittraps::vineDialog,
    &orbittraps::curvesDialog,
    &orbittraps::beadsDialog,
    &orbittraps::squigglesDialog,
    &orbittraps::gnarlyDialog,
    &orbittraps::softGnarlyDialog,
};
}  // namespace

const dlg::Resources dlg::libraryResources{"orbittraps", dialogs, orbittraps::strings};
