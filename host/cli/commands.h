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
// Native builds only. The explorer is the program fhost-serve: fhost's own serve command hands
// over to it, so that no other command loads the HTTP library and what it brings.
Command addServeCommand(CLI::App &app, const Globals &globals);
constexpr const char *serveSummary = "the explorer in the browser: prints its URL, serves until SIGINT or SIGTERM";

}  // namespace fhost

#endif
