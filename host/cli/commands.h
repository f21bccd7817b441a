// fhost's commands, one file each; main only dispatches.
#ifndef HOST_CLI_COMMANDS_H
#define HOST_CLI_COMMANDS_H

#include "host/cli/command.h"

namespace fhost {

Command addListCommand(CLI::App &app, const Globals &globals);
Command addRenderCommand(CLI::App &app, const Globals &globals);
Command addGalleryCommand(CLI::App &app, const Globals &globals);
Command addDialogCommand(CLI::App &app, const Globals &globals);
Command addValidateCommand(CLI::App &app, const Globals &globals);
Command addAssembleCommand(CLI::App &app, const Globals &globals);
Command addServeCommand(CLI::App &app, const Globals &globals);  // native builds only

}  // namespace fhost

#endif
