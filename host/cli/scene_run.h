// The steps render and gallery share: a scene's dialog settings typed into its coloring's
// dialog, and a scene rendered to a PNG.
#ifndef HOST_CLI_SCENE_RUN_H
#define HOST_CLI_SCENE_RUN_H

#include "host/cli/command.h"
#include "host/image/picture.h"
#include "host/scene/scene.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace fhost {

// How a render runs and reports, beside the scene itself.
struct RunOptions {
    int threads = 0, lanes = 0;
    bool quiet = false, stats = false;
    std::FILE *statsOut = stdout;  // where --stats goes: standard error when the image or scene goes to standard output
    int timeoutSeconds = 0;  // 0: no limit
    bool sharedCopies = false;
    const std::atomic<bool> *cancel = nullptr;  // once true, the render stops and fails
    std::string *error = nullptr;  // set: a failed render's reason goes here, not to standard error
    bool lastInProcess = false;  // the process ends after this render: its big buffers are left to the exit
    std::function<void()> running;  // when set, called once the orbits are under way
};

// The partners of an entry without a preset, and of --no-preset: the plainest of the suite.
constexpr const char *plainFormula = "newtonforms:0";
constexpr const char *plainColoring = "stalkset:1";

// The file of LIB:ENTRY's library as render loads it; empty where it names none.
std::string entryLibraryFile(const std::string &entry, const std::string &pluginDir);

// The scene as it is saved: its libraries by their plain names, so that it travels.
Scene plainScene(const Scene &scene, const std::string &pluginDir);

// The scene a render of these entries starts from: the formula's preset with the coloring's
// preset over its coloring side; either alone brings its preset's partner (for an entry without
// a preset, stalkset:1 or newtonforms:0 and the bare defaults).
Scene presetStart(const std::string &formula, const std::string &coloring, const std::string &pluginDir);

// The dialog callback a coloring entry's select registers, on a record that holds params; null
// for an entry without a dialog.
PluginDialogFn selectForDialog(const EntryChoice &coloring, const OrbitParams &params, Record &record);

// --set LABEL=TEXT: the coloring's own dialog with its defaults, the settings typed in and OK
// pressed, so a value is judged exactly as the dialog judges it; the accepted fields become the
// scene's parameters. Without settings the scene stays as it is.
void applySettings(Scene &scene, const std::string &pluginDir);

// Loads the scene's libraries and renders sample rows firstRow..firstRow+rowCount-1 of its view
// (aa rows of samples a row of pixels) into results. Returns the exit status.
int renderRows(const Scene &scene, const RunOptions &run, const std::string &pluginDir, int firstRow, int rowCount,
               std::vector<OrbitResult> &results);
// A warning when the scene's view is narrower than doubles resolve at its centre, size and
// sampling (the image then shows blocks), naming the narrowest width that does not; "" otherwise.
std::string resolutionWarning(const Scene &scene);

struct Picture {
    Pixels pixels;  // RGB at the scene's depth, as a PNG stores them
    std::string flat;             // why every pixel came out alike, or ""
};

// The image: the results of every sample coloured, the inside painted, averaged per pixel, the
// light adjusted and encoded.
Picture sceneImage(const Scene &scene, const std::vector<OrbitResult> &results, int threads, ImageTimes *times);
// The results of every sample coloured, averaged per pixel and written as the PNG on threads (0: every core),
// carrying sceneText (the scene as JSON); statsOut, when not null, gets the time each step took.
// Returns the exit status.
int writeImage(const Scene &scene, const std::vector<OrbitResult> &results, const std::string &output, int threads,
               std::FILE *statsOut, const std::string &sceneText);
// Loads the scene's libraries, renders it and writes the PNG. Returns the exit status.
int renderScene(const Scene &scene, const std::string &output, const RunOptions &run, const std::string &pluginDir);

}  // namespace fhost

#endif
