// What every command of fhost shares: one-line usage errors, fhost's own number rules for
// option values (so every message names the option), and loading LIB:ENTRY.
#ifndef HOST_CLI_COMMAND_H
#define HOST_CLI_COMMAND_H

#include "host/engine/loader.h"
#include "host/engine/render.h"
#include "host/util/text.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace fhost {

constexpr int exitUsage = 2;

// A one-line error that names the problem; main prints it and exits with status 2.
struct UsageError {
    std::string message;
};

[[noreturn]] void fail(const std::string &message);

// Input quoted in a message: at most 200 characters of it, so a huge argument stays one line.
std::string shown(const std::string &input);

// "fhost: MESSAGE" on standard error, the message visible() (host/util/text.h).
void say(const std::string &message);

// Options every command sees, before or after the command's name.
struct Globals {
    std::string pluginDir;
};

// A command: its parser and what runs once its options are parsed (returns the exit status).
struct Command {
    CLI::App *app;
    std::function<int()> run;
};

// A subcommand that takes --help/-h, --opt=value and --opt value, and leaves the global options
// to the parent.
CLI::App *addCommand(CLI::App &parent, const std::string &name, const std::string &description);

// An option whose text apply turns into a value; meta names the value in --help.
CLI::Option *addValue(CLI::App &command, const std::string &name, const std::string &meta, const std::string &help,
                      const std::function<void(const std::string &)> &apply);
// An option naming a file to write: an empty name is refused rather than taken as none.
CLI::Option *addFile(CLI::App &command, const std::string &name, const std::string &help, std::string &file);
CLI::Option *addSize(CLI::App &command, const std::string &help, int maxSide, View &view);
CLI::Option *addMaxiter(CLI::App &command, const std::string &help, int &maxiter);
CLI::Option *addThreads(CLI::App &command, int &threads);

double parseReal(const std::string &option, const std::string &text);
long parseInt(const std::string &option, const std::string &text, long lo, long hi);
// "X,Y" into two finite numbers.
void parseRealPair(const std::string &option, const std::string &text, double &x, double &y);

// LIB:ENTRY resolved and loaded.
struct EntryChoice {
    Library library;
    int entry = 0;
};

void loadLibrary(const std::string &lib, const std::string &pluginDir, Library &out);
// Why a library name found no plug-in: none of that name in the plugins folder, or no such folder.
std::string noLibraryReason(const std::string &pluginDir);
void loadEntry(const std::string &option, const std::string &text, const std::string &pluginDir, EntryChoice &out);

// Prints "fhost: error" on standard error and returns the status of a failed run, 1.
int runFailed(const std::string &error);

}  // namespace fhost

#endif
