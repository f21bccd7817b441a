// fhost dialog LIB:ENTRY: a coloring's parameter dialog in the terminal.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/dialog/terminal.h"
#include "host/util/files.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace fhost {

namespace {

struct DialogOptions {
    std::vector<std::string> entry;
    int maxiter = 0;  // 0: the preset's
    bool noPreset = false;
    std::string sceneOut;
};

// The settings as options for fhost render, each quoted for the shell.
std::string setOptions(const std::vector<std::string> &settings)
{
    std::string line;
    for (const std::string &setting : settings) {
        std::string quoted = "\"";
        for (const char c : setting)
            quoted += (c == '"' || c == '\\' || c == '$' || c == '`') ? std::string("\\") + c : std::string(1, c);
        line += (line.empty() ? "--set " : " --set ") + quoted + "\"";
    }
    return line;
}

int dialog(DialogOptions &o, const Globals &globals)
{
    if (o.entry.size() != 1)
        fail(std::string(o.entry.empty() ? "dialog needs a coloring entry" : "dialog takes one coloring entry") + ": fhost dialog LIB:ENTRY");
    if (!o.sceneOut.empty()) {
        std::string error;
        if (!checkOutputTarget(o.sceneOut, error))
            fail(error);
    }
    EntryChoice coloring;
    loadEntry("dialog", o.entry[0], globals.pluginDir, coloring);
    if (!o.sceneOut.empty() && sameFile(coloring.library.path(), o.sceneOut))
        fail("the coloring and --save-scene name the same file '" + shown(o.sceneOut) + "'");
    // The record a render of this coloring starts from, so the dialog shows its real defaults.
    Scene scene;
    if (!o.noPreset)
        scene = presetStart("", o.entry[0], globals.pluginDir);
    if (o.noPreset)
        scene.formula = plainFormula, scene.coloring = o.entry[0];
    if (o.maxiter > 0)
        scene.params.maxiter = o.maxiter;
    Record record;
    const PluginDialogFn callback = selectForDialog(coloring, scene.params, record);
    if (!callback)
        fail(shown(o.entry[0]) + " has no parameter dialog");
    // A cancelled dialog is a run that did not happen: scripts tell it from OK by the status.
    // With the scene on standard output the dialog talks on standard error, so that the scene can
    // be piped or redirected whole.
    const bool sceneOnStdout = isStandardOutput(o.sceneOut);
    std::FILE *talk = sceneOnStdout ? stderr : stdout;
    std::vector<std::string> settings;
    if (!runDialogTerminal(callback, record.data(), std::cin, sceneOnStdout ? std::cerr : std::cout, &settings))
        return 1;
    OrbitParams &p = scene.params;
    readDialogParams(record, p, fullLayout);
    std::fprintf(talk, "accepted: mode code %.17g, width %.17g, param2 %.17g, param3 %.17g, magnify %.17g, integer %d\n", p.modeCode,
                 p.width, p.param2, p.param3, p.magnify, p.intParam);
    std::fprintf(talk, "%s\n", setOptions(settings).c_str());
    if (o.sceneOut.empty())
        return 0;
    scene.settings = settings;
    std::string error;
    if (!writeScene(o.sceneOut, scene, error))
        return runFailed(error);
    return 0;
}

}  // namespace

Command addDialogCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "dialog", "a coloring's parameter dialog in the terminal");
    auto o = std::make_shared<DialogOptions>();
    command->add_option("LIB:ENTRY", o->entry, "the coloring entry")->type_name("");
    addMaxiter(*command, "iteration limit the dialog sees, the bound of Skip (the preset's)", o->maxiter);
    command->add_flag("--no-preset", o->noPreset, "open on the bare defaults of render --no-preset");
    addFile(*command, "--save-scene", "after OK, the coloring's preset scene with the accepted values", o->sceneOut);
    return {command, [o, &globals] { return dialog(*o, globals); }};
}

}  // namespace fhost
