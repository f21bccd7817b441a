// fhost list LIB: a library's entries, names and descriptions in quotes so trailing blanks show.
#include "host/cli/commands.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace fhost {

namespace {

std::string visible(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p == '\r')
            out += "\\r";
        else if (*p == '\n')
            out += "\\n";
        else
            out += *p;
    }
    return out;
}

int list(const std::vector<std::string> &libs, const Globals &globals)
{
    if (libs.size() != 1)
        fail("list takes one library: fhost list LIB");
    Library lib;
    loadLibrary(libs[0], globals.pluginDir, lib);
    std::printf("%s: %d entries (names and descriptions in quotes, line breaks as \\r\\n)\n", lib.path().c_str(), lib.total());
    for (int i = 0; i < lib.total(); ++i)
        std::printf("%3d  \"%s\"  \"%s\"\n", i, visible(lib.entry(i).name).c_str(), visible(lib.entry(i).description).c_str());
    return 0;
}

}  // namespace

Command addListCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "list", "entries of a plug-in library");
    auto libs = std::make_shared<std::vector<std::string>>();
    command->add_option("LIB", *libs, "a library name from the plugins folder, or a path")->type_name("");
    return {command, [libs, &globals] { return list(*libs, globals); }};
}

}  // namespace fhost
