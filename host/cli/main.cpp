// fhost: the reference host. Parses the command line and runs one command.
#include "host/cli/commands.h"
#include "host/scene/scene.h"
#include "host/util/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace fhost;

// The parser's own errors as fhost words them: one line naming the option.
std::string parseErrorText(const CLI::ParseError &e)
{
    const std::string what = e.what();
    // "-o: 1 required FILE.png missing"
    const size_t required = what.find(": 1 required ");
    if (e.get_name() == "ArgumentMismatch" && required != std::string::npos && what.size() > 8 &&
        what.compare(what.size() - 8, 8, " missing") == 0) {
        const size_t type = required + 13;
        return what.substr(0, required) + " needs a value (" + what.substr(type, what.size() - 8 - type) + ")";
    }
    return what;
}

// What the parser could not place: an unknown command, option or argument. A command that hands
// its arguments on whole (serve in fhost) reads them itself.
void rejectExtras(const CLI::App &app, const std::vector<Command> &commands)
{
    bool chosen = false;
    for (const Command &c : commands) {
        if (c.app->parsed() && c.app->get_prefix_command())
            return;
        chosen = chosen || c.app->parsed();
    }
    const std::vector<std::string> extras = app.remaining(true);
    if (extras.empty())
        return;
    const std::string &first = extras.front();
    if (first.size() > 1 && first[0] == '-')
        fail("unknown option '" + shown(first.substr(0, first.find('='))) + "'");
    fail(chosen ? "unexpected argument '" + shown(first) + "'" : "unknown command '" + shown(first) + "' (fhost --help)");
}

int run(int argc, char **argv)
{
    CLI::App app{"fhost: renders fractal images with plug-in formula and coloring libraries, and checks the libraries.\n"
                 "LIB is a library name looked up in the plugins folder, or a path.",
                 "fhost"};
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    // Paths such as /home/x.dll are arguments on every platform, never /option switches.
    app.allow_windows_style_options(false);
    Globals globals;
    globals.pluginDir = defaultPluginDir();
    app.add_option("--plugins", globals.pluginDir,
                   "the plugins folder (default: $FHOST_PLUGINS, else the one beside fhost: ../lib/fhost/plugins, "
                   "in the build tree ../plugins)")
        ->type_name("DIR");
    app.set_version_flag("--version", std::string("fhost ") + suiteVersion, "print fhost's version and exit");
    const std::vector<Command> commands = {
        addListCommand(app, globals),   addRenderCommand(app, globals),   addGalleryCommand(app, globals),
        addDialogCommand(app, globals), addValidateCommand(app, globals), addAssembleCommand(app, globals),
#if !defined(_WIN32)
        addServeCommand(app, globals),
#endif
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion &e) {
        return app.exit(e);
    } catch (const CLI::ParseError &e) {
        fail(parseErrorText(e));
    }
    rejectExtras(app, commands);
    for (const Command &c : commands)
        if (c.app->parsed())
            return c.run();
    fail("no command given (fhost --help)");
}

}  // namespace

// A command whose output could not be written has failed, whatever it computed.
int withOutputChecked(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "fhost: standard output: cannot be written (%s)\n", std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}

int main(int argc, char **argv)
{
    installSignalCleanup();
    try {
        return withOutputChecked(run(argc, argv));
    } catch (const UsageError &e) {
        say(e.message);
        return exitUsage;
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "fhost: not enough memory for this render\n");
        return 1;
    }
}
