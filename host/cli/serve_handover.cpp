// fhost serve in fhost itself: fhost becomes fhost-serve, the same program with the explorer in
// it. Only that one loads the HTTP library, and the TLS and compression libraries it brings,
// which took about 4 ms of every start of every command.
#include "host/cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fhost {

namespace {

// Where the installation puts fhost-serve (lib/fhost beside bin/), else fhost's own folder, as in
// the build tree.
std::string serverProgram()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path installed = exe.parent_path().parent_path() / "lib" / "fhost" / "fhost-serve";
    return std::filesystem::exists(installed, ec) ? installed.string() : (exe.parent_path() / "fhost-serve").string();
}

}  // namespace

Command addServeCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = app.add_subcommand("serve", serveSummary);
    // Everything after serve, --help too, is fhost-serve's to read; the plugins folder fhost
    // settled on goes with it.
    command->prefix_command();
    command->set_help_flag();
    return {command, [command, &globals] {
                const std::string program = serverProgram();
                std::vector<std::string> args = {"fhost", "--plugins", globals.pluginDir, "serve"};
                for (const std::string &a : command->remaining())
                    args.push_back(a);
                std::vector<char *> argv;
                for (std::string &a : args)
                    argv.push_back(a.data());
                argv.push_back(nullptr);
                std::fflush(stdout);
                execv(program.c_str(), argv.data());
                return runFailed(program + ": cannot be started (" + std::strerror(errno) + ")");
            }};
}

}  // namespace fhost
