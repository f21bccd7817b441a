#include "host/cli/scene_run.h"

#include "host/cli/command.h"
#include "host/dialog/terminal.h"
#include "host/image/flatness.h"
#include "host/image/picture.h"
#include "host/image/png_writer.h"
#include "host/util/progress.h"

#include "host/engine/kind.h"
#include "host/scene/presets.h"
#include "host/util/files.h"
#include "host/util/one_shot.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <new>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace fhost {

namespace {

// Entry text's preset, if its library has one.
bool presetOf(const char *option, const std::string &text, const std::string &pluginDir, Scene &preset)
{
    if (text.empty())
        return false;
    EntryChoice choice;
    loadEntry(option, text, pluginDir, choice);
    // Beside the library, else (a renamed or moved copy of a suite library) in the plugins folder.
    const std::string name = suiteName(choice.library);
    const std::string beside = std::filesystem::path(choice.library.path()).parent_path().string();
    std::string error;
    if (findPreset(beside, name, choice.entry, preset, error) || (error.empty() && findPreset(pluginDir, name, choice.entry, preset, error)))
        return true;
    if (!error.empty())
        fail(error);
    return false;
}

}  // namespace

std::string entryLibraryFile(const std::string &entry, const std::string &pluginDir)
{
    const size_t at = entry.rfind(':');
    return at == std::string::npos ? std::string() : resolveLibrary(entry.substr(0, at), pluginDir);
}

Scene plainScene(const Scene &scene, const std::string &pluginDir)
{
    // The name a loaded library goes by is its file's stem: resolving the path is enough, and
    // the render itself loads and checks the libraries.
    Scene plain = scene;
    for (auto [option, entry] : {std::pair{"--formula", &plain.formula}, std::pair{"--coloring", &plain.coloring}}) {
        const std::string path = entryLibraryFile(*entry, pluginDir);
        if (!path.empty())
            *entry = std::filesystem::path(path).stem().string() + ":" +
                     std::to_string(parseInt(option, entry->substr(entry->rfind(':') + 1), 0, INT32_MAX));
    }
    return plain;
}

Scene presetStart(const std::string &formula, const std::string &coloring, const std::string &pluginDir)
{
    Scene f, c;
    const bool hasF = presetOf("--formula", formula, pluginDir, f), hasC = presetOf("--coloring", coloring, pluginDir, c);
    Scene start = hasF ? f : hasC ? c : Scene{};
    if (hasF && hasC) {
        start.coloring = c.coloring;
        start.params.width = c.params.width;
        start.params.magnify = c.params.magnify;
        start.params.param2 = c.params.param2;
        start.params.param3 = c.params.param3;
        start.params.modeCode = c.params.modeCode;
        start.params.intParam = c.params.intParam;
        start.settings = c.settings;
        start.source = c.source;
        start.palette = c.palette;
        start.filePalette = c.filePalette;
        start.density = c.density;
        start.offset = c.offset;
    }
    // The entries as given (a path stays a path); the partner as its preset names it, or for an
    // entry without a preset the suite's plainest partner.
    start.formula = !formula.empty() ? formula : hasC ? c.formula : formula.empty() && !coloring.empty() ? plainFormula : "";
    start.coloring = !coloring.empty() ? coloring : hasF ? f.coloring : !formula.empty() ? plainColoring : "";
    return start;
}

PluginDialogFn selectForDialog(const EntryChoice &coloring, const OrbitParams &params, Record &record)
{
    writeParams(record, params, fullLayout);
    coloring.library.entry(coloring.entry).select(record.data());
    return coloring.library.slotDialog(record.get<PluginWord>(fullLayout.dialogSlot));
}

void applySettings(Scene &scene, const std::string &pluginDir)
{
    if (scene.settings.empty())
        return;
    EntryChoice coloring;
    loadEntry("--coloring", scene.coloring, pluginDir, coloring);
    Record record;
    const PluginDialogFn dialog = selectForDialog(coloring, scene.params, record);
    if (!dialog)
        fail("--set: " + shown(scene.coloring) + " has no parameter dialog");
    std::string error;
    if (!applyDialogSettings(dialog, record.data(), scene.settings, error, true))
        fail("--set: " + error);
    readDialogParams(record, scene.params, fullLayout);
}

namespace {

// A library call that never returns cannot be interrupted from inside: past the deadline the
// process removes what it made and ends.
void startWatchdog(int seconds)
{
    if (seconds <= 0)
        return;
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::fprintf(stderr, "fhost: the render did not finish within --timeout %d s\n", seconds);
        runCleanup();
        std::_Exit(1);
    }).detach();
}

void requireKind(const char *option, const EntryChoice &choice, LibraryKind kind)
{
    const LibraryKind is = libraryKind(choice.library);
    if (is != kind)
        fail(std::string(option) + ": " + shown(choice.library.path()) + " is a " + kindName(is) + " library");
}

}  // namespace

namespace {

ColorMapping mappingOf(const Scene &scene)
{
    ColorMapping mapping;
    const bool fromFile = !scene.filePalette.stops.empty() || !scene.filePalette.segments.empty();
    mapping.palette = fromFile ? &scene.filePalette : findBuiltinPalette(scene.palette);
    if (!mapping.palette)
        fail("--palette: unknown palette '" + shown(scene.palette) + "'");
    mapping.source = scene.source;
    mapping.map = scene.map;
    mapping.mirror = scene.cycle == "mirror";
    mapping.density = scene.density;
    mapping.offset = scene.offset;
    return mapping;
}

}  // namespace

int renderRows(const Scene &scene, const RunOptions &run, const std::string &pluginDir, int firstRow, int rowCount,
               std::vector<OrbitResult> &results)
{
    startWatchdog(run.timeoutSeconds);
    const View samples = scene.sampleView();
    // 64 M samples keep the results of one render within a few gigabytes.
    if (size_t(samples.width) * size_t(rowCount) > (size_t(1) << 26))
        fail("--size: " + std::to_string(scene.view.width) + "x" + std::to_string(scene.view.height) +
             (scene.aa > 1 ? " with --aa " + std::to_string(scene.aa) : std::string()) + " is more than 67108864 samples");
    mappingOf(scene);
    EntryChoice formula, coloring;
    loadEntry("--formula", scene.formula, pluginDir, formula);
    loadEntry("--coloring", scene.coloring, pluginDir, coloring);
    requireKind("--formula", formula, LibraryKind::formula);
    requireKind("--coloring", coloring, LibraryKind::coloring);
    RenderJob job;
    job.formulaPath = formula.library.path();
    job.formulaEntry = formula.entry;
    job.coloringPath = coloring.library.path();
    job.coloringEntry = coloring.entry;
    job.params = scene.params;
    job.view = samples;
    job.threads = run.threads;
    job.lanes = run.lanes;
    job.sharedCopies = run.sharedCopies;
    job.firstRow = firstRow;
    job.rowCount = rowCount;
    job.cancel = run.cancel;
    job.lastInProcess = run.lastInProcess;
    job.running = run.running;

    RenderStats stats;
    std::string error;
    ProgressBar bar(!run.quiet && isTerminal(stderr));
    if (!render(job, results, stats, error, [&](double done, double seconds) { bar.show(done, seconds); })) {
        if (!run.error)
            return runFailed(error);
        *run.error = error;
        return 1;
    }
    bar.clear();
    if (run.stats)
        std::fprintf(run.statsOut,
                     "pixels %zu, samples %zu, iterations %llu, %.3f s (+%.3f s loading), %.3f G iterations/s (%d threads, %d lanes, "
                     "one copy per %s)\n",
                     stats.pixels / size_t(scene.aa * scene.aa), stats.pixels, static_cast<unsigned long long>(stats.iterations),
                     stats.seconds, stats.setupSeconds,
                     stats.seconds > 0 ? double(stats.iterations) / stats.seconds * 1e-9 : 0.0, stats.threads, stats.lanes,
                     run.sharedCopies ? "thread" : "lane");
    return 0;
}

std::string resolutionWarning(const Scene &scene)
{
    const double narrowest = narrowestResolvedWidth(scene.sampleView());
    if (scene.view.viewWidth >= narrowest)
        return "";
    // Two digits, rounded up, so that the width shown is itself wide enough.
    const double unit = std::pow(10.0, std::floor(std::log10(narrowest)) - 1.0);
    char text[240];
    std::snprintf(text, sizeof text,
                  "the view width %.3g is narrower than doubles resolve at this centre, size and sampling: pixels round "
                  "to uneven or equal points and the image shows blocks; %.2g or wider keeps them apart",
                  scene.view.viewWidth, std::ceil(narrowest / unit) * unit);
    return text;
}

Picture sceneImage(const Scene &scene, const std::vector<OrbitResult> &results, int threads, ImageTimes *times)
{
    // Colour statistics over every sample; the samples of a pixel are then averaged.
    const auto start = std::chrono::steady_clock::now();
    const ImageColours colours(results, mappingOf(scene), threads);
    Rgb inside;
    const PictureSteps steps{scene.view.width, scene.aa, scene.params.maxiter, parseColour(scene.inside, inside) ? &inside : nullptr,
                             scene.gamma, scene.brightness, scene.depth};
    Picture picture;
    FlatTally flat;
    picture.pixels = encodePicture(results, colours, steps, threads, &flat);
    picture.flat = flat.reason(scene.params.maxiter);
    if (times)
        times->colourSeconds = secondsSince(start);
    return picture;
}

int writeImage(const Scene &scene, const std::vector<OrbitResult> &results, const std::string &output, int threads,
               std::FILE *statsOut, const std::string &sceneText)
{
    std::string error;
    ImageTimes times;
    const Picture picture = sceneImage(scene, results, threads, &times);
    // Said even with --quiet: a flat image is an answer the user did not ask for.
    if (!picture.flat.empty())
        say(picture.flat);
    if (!writePng(output, scene.view.width, scene.view.height, scene.depth, picture.pixels, error, threads, &times, sceneText))
        return runFailed(error);
    if (statsOut)
        std::fprintf(statsOut, "colour mapping %.4f s, PNG encoding %.4f s\n", times.colourSeconds, times.encodeSeconds);
    return 0;
}

int renderScene(const Scene &scene, const std::string &output, const RunOptions &run, const std::string &pluginDir)
{
    std::vector<OrbitResult> results;
    // The picture's threads start, and its tables are made, while the orbits render:
    // started when first needed the threads cost about a millisecond of the colour step, and
    // started before the libraries are loaded, about as much of loading them (their CPUs then
    // take part in every unmapping).
    RunOptions rendering = run;
    const ColorMapping mapping = mappingOf(scene);
    rendering.running = [&run, &mapping] {
        startWorkers(run.threads);
        try {
            preparePicture(mapping);
        } catch (const std::bad_alloc &) {
            // The picture step makes the tables itself, and says so if memory is still short.
        }
    };
    int status = renderRows(scene, rendering, pluginDir, 0, scene.sampleView().height, results);
    if (status == 0)
        status = writeImage(scene, results, output, run.threads, run.stats ? run.statsOut : nullptr,
                            sceneToJson(plainScene(scene, pluginDir)));
    if (run.lastInProcess)
        leaveToExit(std::move(results));
    return status;
}

}  // namespace fhost
