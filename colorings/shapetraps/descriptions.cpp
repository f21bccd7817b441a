// What the resource script of shapetraps holds: its ten dialog templates and its string table.
#include "descriptions.h"

#include "dialogs/resource_script.h"

namespace {
const dlg::Dialog *const dialogs[] = {
    &shapetraps::polarDialog,
    &shapetraps::astroidDialog,
    &shapetraps::conicDialog,
    &shapetraps::rangeDialog,
    &shapetraps::tripleDialog,
    &shapetraps::truchetDialog,
    &shapetraps::statisticsDialog,
    &shapetraps::starDialog,
    &shapetraps::spiralDialog,
    &shapetraps::bubbleDialog,
};
}  // namespace

const dlg::Resources dlg::libraryResources{"shapetraps", dialogs, shapetraps::strings};
