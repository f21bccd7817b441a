// fhost dialog LIB:ENTRY: a coloring's parameter dialog in the terminal.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/dialog/terminal.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace fhost {

namespace {

struct DialogOptions {
    std::vector<std::string> entry;
    OrbitParams params;
};

int dialog(DialogOptions &o, const Globals &globals)
{
    if (o.entry.size() != 1)
        fail("dialog needs a coloring entry: fhost dialog LIB:ENTRY");
    EntryChoice coloring;
    loadEntry("dialog", o.entry[0], globals.pluginDir, coloring);
    Record record;
    const PluginDialogFn callback = selectForDialog(coloring, o.params, record);
    if (!callback)
        fail(shown(o.entry[0]) + " has no parameter dialog");
    // A cancelled dialog is a run that did not happen: scripts tell it from OK by the status.
    if (!runDialogTerminal(callback, record.data(), std::cin, std::cout))
        return 1;
    OrbitParams &p = o.params;
    readDialogParams(record, p, fullLayout);
    std::printf("accepted: mode code %.17g, width %.17g, param2 %.17g, param3 %.17g, magnify %.17g, integer %d\n", p.modeCode,
                p.width, p.param2, p.param3, p.magnify, p.intParam);
    return 0;
}

}  // namespace

Command addDialogCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "dialog", "a coloring's parameter dialog in the terminal");
    auto o = std::make_shared<DialogOptions>();
    command->add_option("LIB:ENTRY", o->entry, "the coloring entry")->type_name("");
    addMaxiter(*command, "iteration limit the dialog sees, the bound of Skip (200)", o->params.maxiter);
    return {command, [o, &globals] { return dialog(*o, globals); }};
}

}  // namespace fhost
