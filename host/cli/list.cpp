// fhost list LIB: a library's entries, names and descriptions in quotes so trailing blanks show.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/dialog/session.h"
#include "host/engine/kind.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace fhost {

namespace {

// "  dialog 107" for an entry whose select registers a dialog (the template number where the
// platform tells it), "" for one without.
std::string dialogMark(const Library &lib, int entry)
{
    EntryChoice choice{Library{}, entry};
    std::string error;
    if (!choice.library.load(lib.path(), error))
        return "";
    Record record;
    const PluginDialogFn dialog = selectForDialog(choice, OrbitParams{}, record);
    if (!dialog)
        return "";
    int templateId = 0;
    driveDialog(dialog, record.data(), [&](DialogSession &s) { templateId = s.templateId(); });
    return templateId ? "  dialog " + std::to_string(templateId) : "  dialog";
}

// Every plug-in of the plugins folder, one line each: name, kind, entry count. One that cannot
// be loaded is said on standard error, and the listing then ends with status 1.
int listFolder(const std::string &folder)
{
    std::vector<std::string> files;
    std::string error;
    if (!pluginFilesIn(folder, files, error))
        fail(error);
    int status = 0;
    for (const std::string &file : files) {
        Library lib;
        if (lib.load(file, error)) {
            std::printf("%-14s %-9s %3d entries\n", visible(lib.name()).c_str(), kindName(libraryKind(lib)), lib.total());
        } else {
            say(error);
            status = 1;
        }
    }
    return status;
}

int list(const std::vector<std::string> &libs, const Globals &globals)
{
    if (libs.empty())
        return listFolder(globals.pluginDir);
    if (libs.size() != 1)
        fail("list takes one library: fhost list [LIB]");
    Library lib;
    loadLibrary(libs[0], globals.pluginDir, lib);
    std::printf("%s: %d entries (names and descriptions in quotes, line breaks as \\r\\n)\n", visible(lib.path()).c_str(), lib.total());
    const bool coloring = libraryKind(lib) == LibraryKind::coloring;
    for (int i = 0; i < lib.total(); ++i)
        std::printf("%3d  \"%s\"  \"%s\"%s\n", i, visible(lib.entry(i).name).c_str(), visible(lib.entry(i).description).c_str(),
                    coloring ? dialogMark(lib, i).c_str() : "");
    return 0;
}

}  // namespace

Command addListCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "list", "entries of a plug-in library; without LIB, the libraries of the plugins folder");
    auto libs = std::make_shared<std::vector<std::string>>();
    command->add_option("LIB", *libs, "a library name from the plugins folder, or a path")->type_name("");
    return {command, [libs, &globals] { return list(*libs, globals); }};
}

}  // namespace fhost
