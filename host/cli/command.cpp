/*
 * Turns option text into checked values and LIB:ENTRY names into loaded libraries for the
 * commands. The add functions register CLI11 callbacks that write through captured references, so
 * each target must outlive parsing. Bad input goes to fail, whose UsageError passes out through
 * the parser to main and becomes one line and exit status 2. A run that breaks later returns
 * through runFailed instead, with status 1.
 */
#include "host/cli/command.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fhost {

void fail(const std::string &message) { throw UsageError{message}; }

// The limit counts bytes: 200 pass unchanged, while 201 become the first 200 plus three dots.
std::string shown(const std::string &input) { return input.size() <= 200 ? input : input.substr(0, 200) + "..."; }

void say(const std::string &message) { std::fprintf(stderr, "fhost: %s\n", visible(message).c_str()); }

CLI::App *addCommand(CLI::App &parent, const std::string &name, const std::string &description)
{
    CLI::App *command = parent.add_subcommand(name, description);
    // An option the command does not know is offered to the parent, which is how --plugins also
    // works after the command's name.
    command->fallthrough();
    // Unplaced words are kept rather than raised as a parser error; rejectExtras in main collects
    // them and words the message.
    command->allow_extras();
    return command;
}

CLI::Option *addValue(CLI::App &command, const std::string &name, const std::string &meta, const std::string &help,
                      const std::function<void(const std::string &)> &apply)
{
    return command.add_option_function<std::string>(name, apply, help)->type_name(meta);
}

CLI::Option *addFile(CLI::App &command, const std::string &name, const std::string &help, std::string &file)
{
    // name is copied because the callback runs during parsing, after addFile has returned; file is
    // a reference and must still exist then.
    return addValue(command, name, "FILE", help, [name, &file](const std::string &v) {
        if (v.empty())
            fail(name + " needs a file name");
        file = v;
    });
}

namespace {

// "A<sep>B" into two parts.
void splitPair(const std::string &option, const std::string &text, char sep, std::string &a, std::string &b)
{
    // Splits at the first separator, so "640x480x2" gives "640" and "480x2", and parseInt then
    // refuses the second part.
    const size_t at = text.find(sep);
    if (at == std::string::npos)
        fail(option + ": '" + shown(text) + "' should be two values separated by '" + sep + "'");
    a = text.substr(0, at);
    b = text.substr(at + 1);
}

}  // namespace

CLI::Option *addSize(CLI::App &command, const std::string &help, int maxSide, View &view)
{
    return addValue(command, "--size", "WxH", help, [&view, maxSide](const std::string &v) {
        std::string w, h;
        splitPair("--size", v, 'x', w, h);
        view.width = int(parseInt("--size", w, 1, maxSide));
        view.height = int(parseInt("--size", h, 1, maxSide));
    });
}

CLI::Option *addMaxiter(CLI::App &command, const std::string &help, int &maxiter)
{
    return addValue(command, "--maxiter", "N", help, [&maxiter](const std::string &v) { maxiter = int(parseInt("--maxiter", v, 1, 100000000)); });
}

CLI::Option *addThreads(CLI::App &command, int &threads)
{
    return addValue(command, "--threads", "N", "rendering threads (every core)",
                    [&threads](const std::string &v) { threads = int(parseInt("--threads", v, 1, 1024)); });
}

double parseReal(const std::string &option, const std::string &text)
{
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Requiring end at the terminator refuses "1.5x". Empty text also ends there, hence its own
    // test, and isfinite refuses the "inf" and "nan" that strtod accepts.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        fail(option + ": '" + shown(text) + "' is not a finite number");
    return v;
}

long parseInt(const std::string &option, const std::string &text, long lo, long hi)
{
    char *end = nullptr;
    errno = 0;
    // Base 10 is fixed: "010" is ten, and "0x10" stops at the x and is refused.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        fail(option + ": '" + shown(text) + "' is not an integer");
    if (v < lo || v > hi)
        fail(option + ": " + shown(text) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
}

void parseRealPair(const std::string &option, const std::string &text, double &x, double &y)
{
    std::string a, b;
    splitPair(option, text, ',', a, b);
    x = parseReal(option, a);
    y = parseReal(option, b);
}

std::string noLibraryReason(const std::string &pluginDir)
{
    // A mistyped --plugins or $FHOST_PLUGINS is said as such, not as every library missing.
    std::error_code ec;
    // With ec a missing folder does not throw; both tests below read this one result.
    const auto folder = std::filesystem::status(pluginDir, ec);
    if (std::filesystem::is_directory(folder))
        return "no plug-in of that name in " + shown(pluginDir);
    return "the plugins folder " + shown(pluginDir) + (std::filesystem::exists(folder) ? " is not a folder" : " does not exist") +
           "; --plugins DIR or $FHOST_PLUGINS names it";
}

void loadLibrary(const std::string &lib, const std::string &pluginDir, Library &out)
{
    const std::string path = resolveLibrary(lib, pluginDir);
    if (path.empty())
        fail("unknown library '" + shown(lib) + "' (" + noLibraryReason(pluginDir) + ")");
    std::string error;
    // For a long path, the first path.size() characters of error are replaced by the shortened
    // path. This relies on load beginning its message with the full path.
    if (!out.load(path, error))
        fail(path.size() > 200 ? shown(path) + error.substr(path.size()) : error);
}

void loadEntry(const std::string &option, const std::string &text, const std::string &pluginDir, EntryChoice &out)
{
    // The last colon separates the entry, so a path such as C:\demo.dll:3 keeps its drive letter.
    const size_t at = text.rfind(':');
    if (at == std::string::npos || at == 0)
        fail(option + ": '" + shown(text) + "' should be LIB:ENTRY");
    loadLibrary(text.substr(0, at), pluginDir, out.library);
    // The library must be loaded first, since its entry count sets the bound: five entries allow 0
    // to 4.
    out.entry = int(parseInt(option, text.substr(at + 1), 0, out.library.total() - 1));
}

int runFailed(const std::string &error)
{
    say(error);
    return 1;
}

}  // namespace fhost
