// fhost render: one image of a formula entry with a coloring entry.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/image/palette_file.h"
#include "host/image/png_writer.h"
#include "host/image/supersample.h"
#include "host/scene/strip.h"
#include "host/util/files.h"
#include "host/util/one_shot.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace fhost {

namespace {

// Turns the words of the render command line into a scene and run settings, then into an image, a
// strip or a list of palette names. The option callbacks write into one shared RenderOptions while
// the line is parsed; renderCommand afterwards lays presets, typed dialog settings, explicit
// dialog options and the palette over one another, checks the files and hands the work to
// renderScene or renderRows. The callbacks hold references into that object and startFromPresets
// runs them a second time, so it must stay at one address and a replayed callback must bear being
// repeated. Bad options end in fail, while failed work comes back as an exit status.
struct RenderOptions {
    Scene scene;
    std::string sceneIn, output, sceneOut;
    std::string sceneColoring;            // the coloring the input scene's settings belong to
    size_t sceneSettings = 0;             // how many of scene.settings came from the input scene
    // Kept apart from scene.settings until renderCommand has dropped settings that belong to
    // another coloring, so that the count in sceneSettings still marks what to erase.
    std::vector<std::string> newSettings;  // --set on this command line
    std::vector<std::function<void()>> explicitFields;  // dialog fields given as options
    std::optional<std::string> palette;   // --palette as given: found once the plugins folder is known
    int tileIndex = 0, tileCount = 0;     // --tile I/N; 0 strips: the whole image
    bool noPreset = false;
    // The render subcommand itself, not owned: startFromPresets walks its options to run their
    // callbacks again.
    CLI::App *app = nullptr;
    RunOptions run;
};

// The options that are not part of the scene, left out when the scene options are applied again
// over a preset.
bool changesScene(const CLI::Option &option)
{
    // An option missing from this list is replayed over the preset. --set has to be in it because
    // its callback appends: replayed, a single --set would stand twice in newSettings.
    for (const char *name : {"--scene", "-o", "--save-scene", "--set", "--tile", "--threads", "--lanes", "--copies", "--timeout",
                             "--stats", "--quiet", "--no-preset", "--help"})
        if (option.check_name(name))
            return false;
    return true;
}

// Without --scene a render starts from the presets of its entries: the scene options given
// are then applied again over the preset, in the order they were defined.
void startFromPresets(RenderOptions &o, const Globals &globals)
{
    // The arguments refer into the scene being replaced, which works because presetStart returns a
    // finished scene before the assignment begins. All that the options had written into the old
    // scene is lost here, and the loop below writes it again.
    o.scene = presetStart(o.scene.formula, o.scene.coloring, globals.pluginDir);
    // Every dialog option adds itself to this list again when its callback is replayed; without
    // the clear each would be listed twice.
    o.explicitFields.clear();
    // Only options with a count above zero run, so a field nobody mentioned keeps the preset's
    // value instead of the default named in the help.
    for (CLI::Option *option : o.app->get_options())
        if (option->count() > 0 && changesScene(*option))
            option->run_callback();
}

// --tile I/N: strip I of N, rendered alone and written with its scene for fhost assemble.
int renderStrip(const RenderOptions &o, const Scene &saved, const Globals &globals)
{
    const Scene &scene = o.scene;
    // The limit is in pixel rows although strips are cut from sample rows: 480 rows with --aa 2
    // make 960 sample rows, yet 481 strips are refused.
    if (o.tileCount > scene.view.height)
        fail("--tile: " + std::to_string(o.tileCount) + " strips are more than the image's " + std::to_string(scene.view.height) + " rows");
    // Strips of sample rows: assemble colours all samples at once, then averages them per pixel.
    Strip strip;
    strip.index = o.tileIndex;
    strip.count = o.tileCount;
    strip.width = scene.sampleView().width;
    strip.height = scene.sampleView().height;
    // Width and height describe the samples of the whole image; firstRow and rows, filled in here,
    // say which part of them this strip holds.
    stripRows(strip.index, strip.count, strip.height, strip.firstRow, strip.rows);
    // The strip carries the saved form, with libraries by their plain names, while the rendering
    // below uses the entries as they were given.
    strip.scene = sceneToJson(saved);
    // Only orbit results are computed here, no colours. renderRows reports its own failure, since
    // run.error is left null, so a nonzero status is passed on as it is and no strip is written.
    const int status = renderRows(scene, o.run, globals.pluginDir, strip.firstRow, strip.rows, strip.results);
    std::string error;
    if (status == 0 && !writeStrip(o.output, strip, error))
        return runFailed(error);
    return status;
}

// The files a render reads and writes: outputs that exist must be regular files, and no two
// roles may name one file, whatever the spelling, so that no output replaces what was read.
void checkFiles(const RenderOptions &o, const Globals &globals)
{
    std::string error;
    // The image target goes through the check for binary output and the scene target through the
    // ordinary one. The first refusal ends the test, so error holds the reason of that one.
    if (!checkBinaryOutputTarget(o.output, error) || (!o.sceneOut.empty() && !checkOutputTarget(o.sceneOut, error)))
        fail(error);
    const std::string palette = o.palette ? paletteFile(*o.palette, globals.pluginDir) : "";
    // Standard input has no file to compare, so it becomes the empty name that the loop below
    // skips.
    const std::string sceneFile = isStandardInput(o.sceneIn) ? "" : o.sceneIn;
    const std::string formula = entryLibraryFile(o.scene.formula, globals.pluginDir),
                      coloring = entryLibraryFile(o.scene.coloring, globals.pluginDir);
    // The table holds references, so the names computed above must be variables that outlive the
    // loop. Each pair has at least one output in it: two inputs sharing a file destroy nothing.
    const struct {
        const std::string &a, &b;
        const char *roles;
    } pairs[] = {
        {sceneFile, o.output, "--scene and -o"},
        {sceneFile, o.sceneOut, "--scene and --save-scene"},
        {o.output, o.sceneOut, "-o and --save-scene"},
        {palette, o.output, "--palette and -o"},
        {palette, o.sceneOut, "--palette and --save-scene"},
        {formula, o.output, "--formula and -o"},
        {formula, o.sceneOut, "--formula and --save-scene"},
        {coloring, o.output, "--coloring and -o"},
        {coloring, o.sceneOut, "--coloring and --save-scene"},
    };
    // An empty name is a role not in use: without --save-scene, five of the nine pairs fall away.
    for (const auto &p : pairs)
        if (!p.a.empty() && !p.b.empty() && sameFile(p.a, p.b))
            fail(std::string(p.roles) + " name the same file '" + shown(p.b) + "'");
}

// --palette: a built-in by name, else a shipped or a file palette whose colours the scene keeps.
void choosePalette(RenderOptions &o, const Globals &globals)
{
    Palette palette;
    bool builtin = false;
    std::string error;
    // o.palette must hold a value here; renderCommand calls this only when --palette was given.
    if (!findPalette(*o.palette, globals.pluginDir, palette, builtin, error))
        fail("--palette: " + shown(error));
    o.scene.palette = builtin ? *o.palette : palette.name;
    // mappingOf prefers filePalette whenever it has stops or segments, so a built-in must empty
    // it. Otherwise colours brought by a scene or a preset would win over the name just chosen.
    o.scene.filePalette = builtin ? Palette{} : palette;
}

// Answers --palette help with one name a line; an empty list still counts as success.
int listPalettes(const Globals &globals)
{
    for (const std::string &name : paletteNames(globals.pluginDir))
        std::printf("%s\n", shown(name).c_str());
    return 0;
}

// Carries out the parsed command, and the order of its steps is the rule to keep: presets replace
// the whole scene and so come first, each later layer overrides the one before, and the copy to
// save is taken when nothing changes any more. It alters o on the way, appending to its settings,
// so one RenderOptions serves one run.
int renderCommand(RenderOptions &o, const Globals &globals)
{
    Scene &scene = o.scene;
    // Without --palette the empty optional compares unequal. The test stands before the check for
    // required options so that the names can be listed with nothing else on the line.
    if (o.palette == "help")
        return listPalettes(globals);
    // One entry is enough at this point, because the presets can supply the other.
    if (o.output.empty() || (scene.formula.empty() && scene.coloring.empty()))
        fail("render needs -o FILE and --formula or --coloring, or --scene (see fhost render --help)");
    // An input scene takes the place of the presets; the other options have already changed it
    // during parsing.
    if (o.sceneIn.empty() && !o.noPreset)
        startFromPresets(o, globals);
    // With --no-preset nothing has filled in a partner: a line with only --formula passes the
    // first check and stops here, asking for --coloring.
    if (scene.formula.empty() || scene.coloring.empty())
        fail(std::string("render needs ") + (scene.formula.empty() ? "--formula" : "--coloring") +
             (o.noPreset ? " with --no-preset" : ": the entry given has no preset partner"));
    // Runs after the presets because the library of a partner they bring in is also a file to
    // protect, and before any output is written.
    checkFiles(o, globals);
    // The parser refuses --z0 beside --julia on one line, but either half can also come from a
    // scene or a preset, so the merged scene is tested.
    if (scene.view.julia && (scene.view.z0x != 0 || scene.view.z0y != 0))
        fail("--z0: in Julia mode the pixel is the starting z");
    // A scene's dialog settings belong to its coloring.
    if (o.sceneSettings && scene.coloring != o.sceneColoring) {
        say("note: the scene's dialog settings belong to " + shown(o.sceneColoring) + " and are dropped for " + shown(scene.coloring));
        // The input scene's settings stand at the front and the new ones are not yet added, so
        // those of --set survive. Only the texts go: parameter values saved in the scene stay
        // until a later step replaces them.
        scene.settings.erase(scene.settings.begin(), scene.settings.begin() + long(o.sceneSettings));
    }
    // The scene (its fields as saved), then the dialog settings typed in, then explicit options.
    if (!o.newSettings.empty()) {
        // The dialog opens at its own defaults, so the settings already in the scene are typed
        // again together with the new ones; typing only the new ones would reset the rest.
        scene.settings.insert(scene.settings.end(), o.newSettings.begin(), o.newSettings.end());
        applySettings(scene, globals.pluginDir);
    }
    // With --set and --width 0.1 together, applySettings has just overwritten the width from the
    // dialog, and this puts 0.1 back. Without --set it merely writes the same values again.
    for (const auto &apply : o.explicitFields)
        apply();
    // Comes after the presets and the input scene so that the palette named on the line replaces
    // theirs.
    if (o.palette)
        choosePalette(o, globals);
    // Both --save-scene and a strip use this copy: a change made to scene below this line would be
    // rendered but missing from them.
    const Scene saved = plainScene(scene, globals.pluginDir);
    // Said before the work, and once for a split render: by assemble, not by every strip.
    const std::string blocks = o.tileCount ? "" : resolutionWarning(scene);
    if (!blocks.empty())
        say("warning: " + blocks);
    // fhost runs one command a process: nothing is rendered after this.
    o.run.lastInProcess = true;
    // An image or scene on standard output keeps it to itself: the figures of --stats go to
    // standard error.
    if (isStandardOutput(o.output) || isStandardOutput(o.sceneOut))
        o.run.statsOut = stderr;
    keepFreedMemory();
    // The scene is saved once its image exists: a failed render leaves neither.
    const int status = o.tileCount ? renderStrip(o, saved, globals) : renderScene(scene, o.output, o.run, globals.pluginDir);
    std::string error;
    if (status == 0 && !o.sceneOut.empty() && !writeScene(o.sceneOut, saved, error))
        return runFailed(error);
    return status;
}

// Every option of render. --scene comes first: option values are applied in this order once the
// line is parsed, so the other options change the scene wherever they stand.
void addRenderOptions(CLI::App &c, RenderOptions &o)
{
    // The callbacks outlive this function. Capturing these references leads them to the members of
    // o itself, whereas a plain local captured by [&] would be gone when the line is parsed.
    Scene &scene = o.scene;
    View &view = scene.view;
    OrbitParams &params = scene.params;
    addValue(c, "--scene", "FILE", "start from a saved scene, or the scene inside an image fhost wrote (-: a scene on standard input); the other options change it", [&](const std::string &v) {
        std::string error;
        if (!readScene(v, scene, error))
            fail(error);
        // Set only after a successful read; a name here is also what makes renderCommand skip the
        // presets.
        o.sceneIn = v;
        // Noted now because a --coloring callback, which runs later, overwrites scene.coloring;
        // renderCommand compares the two to decide whether the settings still apply.
        o.sceneColoring = scene.coloring;
        o.sceneSettings = scene.settings.size();
    });
    addValue(c, "--formula", "LIB:ENTRY", "formula entry (its preset's partner coloring when --coloring is not given)",
             [&](const std::string &v) { scene.formula = v; });
    addValue(c, "--coloring", "LIB:ENTRY", "coloring entry (its preset's partner formula when --formula is not given)",
             [&](const std::string &v) { scene.coloring = v; });
    addValue(c, "-o", "FILE.png", "output image (required): deflated at zlib level " + std::to_string(pngLevel) + ", each row with the filter that suits it best", [&](const std::string &v) { o.output = v; });
    addFile(c, "--save-scene", "save everything that reproduces this image as JSON", o.sceneOut);
    // Each --set takes one text, and TakeAll hands every text on the line to the callback in one
    // vector: --set A=1 --set B=2 arrives as two elements.
    c.add_option_function<std::vector<std::string>>(
         "--set", [&](const std::vector<std::string> &v) { o.newSettings.insert(o.newSettings.end(), v.begin(), v.end()); },
         "a coloring parameter typed into its dialog, the others at the dialog's defaults (repeatable): a decimal "
         "number, or a list's choice by number or label")
        ->type_name("LABEL=TEXT")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    addSize(c, "image size in pixels (640x480)", 16384, view);
    addValue(c, "--center", "X,Y", "centre of the view (-0.5,0)", [&](const std::string &v) { parseRealPair("--center", v, view.centerX, view.centerY); });
    addValue(c, "--view-width", "W", "width of the view in the plane (3)", [&](const std::string &v) {
        view.viewWidth = parseReal("--view-width", v);
        // The negated test also refuses a value that is not a number, for which every ordered
        // comparison is false.
        if (!(view.viewWidth > 0))
            fail("--view-width: " + shown(v) + " must be above 0");
    });
    CLI::Option *julia = addValue(c, "--julia", "X,Y", "Julia mode with this constant c", [&](const std::string &v) {
        // None of these callbacks switches Julia mode off again, so a scene or preset in that mode
        // stays in it.
        view.julia = true;
        parseRealPair("--julia", v, view.juliaX, view.juliaY);
    });
    addValue(c, "--z0", "X,Y", "the starting z of Mandelbrot mode (0,0)", [&](const std::string &v) { parseRealPair("--z0", v, view.z0x, view.z0y); })
        ->excludes(julia);
    addMaxiter(c, "iteration limit (200)", params.maxiter);
    // The samples grow with the square of N, and renderRows accepts at most 67108864 in one call:
    // 4096x4096 with --aa 2 is exactly that many. With --tile the rows of one strip are counted,
    // not those of the image.
    addValue(c, "--aa", "N", "supersampling: N x N samples a pixel on a regular grid, averaged in linear light (1)",
             [&](const std::string &v) { scene.aa = int(parseInt("--aa", v, 1, maxSamplesPerSide)); });
    addValue(c, "--bailout", "B", "escape when |z|^2 exceeds B (4)", [&](const std::string &v) { params.bailout = parseReal("--bailout", v); });
    // The fields a dialog also sets: applied again after any --set, so the option wins.
    auto dialogField = [&](const char *name, const char *meta, const char *help, auto apply) {
        // The setter runs at once, so a bad value is reported during parsing and a good one counts
        // without --set. The setter and the text are copied into the stored function, because the
        // parameters here are gone by the time renderCommand calls it.
        addValue(c, name, meta, help, [&o, apply](const std::string &v) {
            apply(v);
            o.explicitFields.push_back([apply, v] { apply(v); });
        });
    };
    dialogField("--width", "W", "first real parameter: stalk or trap width, epsilon (0.05)", [&params](const std::string &v) { params.width = parseReal("--width", v); });
    dialogField("--magnify", "M", "magnify parameter (1)", [&params](const std::string &v) { params.magnify = parseReal("--magnify", v); });
    dialogField("--param2", "P", "second real parameter (0)", [&params](const std::string &v) { params.param2 = parseReal("--param2", v); });
    dialogField("--param3", "P", "third real parameter (0)", [&params](const std::string &v) { params.param3 = parseReal("--param3", v); });
    dialogField("--mode-code", "M", "packed mode code (0)", [&params](const std::string &v) { params.modeCode = parseReal("--mode-code", v); });
    // The bounds are those of a 32-bit integer, so the conversion to int loses nothing.
    dialogField("--int-param", "N", "integer parameter: skip or frequency (0)",
                [&params](const std::string &v) { params.intParam = int(parseInt("--int-param", v, INT32_MIN, INT32_MAX)); });
    addValue(c, "--algebra", "N", "four-component algebra: 2 quaternion, 4 alternate, other default (0)",
             [&](const std::string &v) { params.algebraSelector = int(parseInt("--algebra", v, INT32_MIN, INT32_MAX)); });
    addValue(c, "--z34", "Z,W", "third and fourth components of the starting z (0,0)", [&](const std::string &v) { parseRealPair("--z34", v, params.z3, params.z4); });
    addValue(c, "--c34", "Z,W", "third and fourth components of c (0,0)", [&](const std::string &v) { parseRealPair("--c34", v, params.c3, params.c4); });
    addValue(c, "--derivative-offset", "D", "added by the Halley steps (0)",
             [&](const std::string &v) { params.derivativeOffset = parseReal("--derivative-offset", v); });
    addValue(c, "--palette", "NAME|FILE",
             "a built-in palette (ember, ocean, gray, rainbow), a shipped one, or a .map or .ggr file, its colours kept in the "
             "scene; help lists the names (ember)",
             [&](const std::string &v) { o.palette = v; });
    addValue(c, "--cycle", "repeat|mirror", "with --density: each cycle starts again, or runs there and back (repeat)",
             [&](const std::string &v) {
                 // Checked here because mappingOf only asks whether the text is mirror: a
                 // misspelling let through would quietly act as repeat.
                 if (v != "repeat" && v != "mirror")
                     fail("--cycle: '" + shown(v) + "' is not repeat or mirror");
                 scene.cycle = v;
             });
    addValue(c, "--color-source", "S", "mapped result: auto, mean, 1, 2, 3, or 1+2 as two axes (auto: the mean unless it is flat)",
             [&](const std::string &v) {
                 if (!parseColorSource(v, scene.source))
                     fail("--color-source: '" + shown(v) + "' is not auto, mean, 1, 2, 3 or 1+2");
             });
    addValue(c, "--map", "linear|log|histogram",
             "values to palette positions: linear, log(1 + v - min), or histogram equalisation (linear)", [&](const std::string &v) {
                 if (!parseValueMap(v, scene.map))
                     fail("--map: '" + shown(v) + "' is not linear, log or histogram");
             });
    addValue(c, "--density", "D", "palette cycles per unit of the value; 0 stretches the image's range (0)",
             [&](const std::string &v) { scene.density = parseReal("--density", v); });
    addValue(c, "--offset", "O", "palette offset in cycles (0)", [&](const std::string &v) { scene.offset = parseReal("--offset", v); });
    addValue(c, "--inside", "COLOUR|palette", "the colour of orbits that reached maxiter: #RRGGBB, R,G,B, or palette (palette)",
             [&](const std::string &v) {
                 // Starts as black so that the formatting below has defined values when the word
                 // palette leaves it unparsed.
                 Rgb colour{0, 0, 0};
                 if (v != "palette" && !parseColour(v, colour))
                     fail("--inside: '" + shown(v) + "' is not #RRGGBB, R,G,B (0..255) or palette");
                 // Eight characters hold the #, six digits and the closing zero. Both ways of
                 // writing a colour end as one form in the scene: 255,128,0 becomes #ff8000. The
                 // word palette is kept as it is, and since it does not parse as a colour,
                 // sceneImage then paints no separate inside.
                 char hex[8];
                 std::snprintf(hex, sizeof hex, "#%02x%02x%02x", colour.r, colour.g, colour.b);
                 scene.inside = v == "palette" ? v : hex;
             });
    addValue(c, "--gamma", "G", "gamma of the final image, above 0 (1)", [&](const std::string &v) {
        scene.gamma = parseReal("--gamma", v);
        if (!(scene.gamma > 0))
            fail("--gamma: " + shown(v) + " must be above 0");
    });
    addValue(c, "--brightness", "B", "a factor on the final image's linear light, 0 or more (1)", [&](const std::string &v) {
        scene.brightness = parseReal("--brightness", v);
        // Zero is allowed, unlike for --gamma, and gives a black image.
        if (!(scene.brightness >= 0))
            fail("--brightness: " + shown(v) + " must be 0 or more");
    });
    addValue(c, "--depth", "8|16", "bits a channel of the PNG; colours are computed in floating point either way (8)", [&](const std::string &v) {
        if (v != "8" && v != "16")
            fail("--depth: '" + shown(v) + "' is not 8 or 16");
        scene.depth = v == "8" ? 8 : 16;
    });
    addThreads(c, o.run.threads);
    // The smallest value accepted is 1, so the 0 that RunOptions starts with still means no choice
    // was made.
    addValue(c, "--lanes", "K", "orbits each thread advances in turn (4 on up to 4 threads, else 2)",
             [&](const std::string &v) { o.run.lanes = int(parseInt("--lanes", v, 1, maxLanes)); });
    addValue(c, "--copies", "lane|thread",
             "loaded copies of the libraries: one per lane, or one per thread shared by its lanes (fewer to load; right only "
             "for libraries that keep no per-orbit values in module storage) (lane)",
             [&](const std::string &v) {
                 if (v != "thread" && v != "lane")
                     fail("--copies: '" + shown(v) + "' is not lane or thread");
                 o.run.sharedCopies = v == "thread";
             });
    c.add_flag("--stats", o.run.stats, "print pixels, iterations, time and speed");
    c.add_flag("--quiet", o.run.quiet, "no progress bar");
    c.add_flag("--no-preset", o.noPreset, "start from the bare defaults listed here rather than the entries' presets");
    addValue(c, "--tile", "I/N", "render strip I (from 0) of N horizontal strips into -o FILE, for fhost assemble", [&](const std::string &v) {
        const size_t slash = v.find('/');
        if (slash == std::string::npos)
            fail("--tile: '" + shown(v) + "' should be I/N");
        // The count is read first because it bounds the index: 3/4 is the last of four strips and
        // 4/4 is refused. It is at least 1, which leaves 0 to mean that --tile was not given.
        o.tileCount = int(parseInt("--tile", v.substr(slash + 1), 1, 65536));
        o.tileIndex = int(parseInt("--tile", v.substr(0, slash), 0, o.tileCount - 1));
    });
    // The clock starts in renderRows, so loading presets and running the dialog do not count, but
    // it keeps running while the picture is coloured and written.
    addValue(c, "--timeout", "SECONDS", "end the run with status 1 when it takes longer (no limit)",
             [&](const std::string &v) { o.run.timeoutSeconds = int(parseInt("--timeout", v, 1, 86400 * 365)); });
}

}  // namespace

Command addRenderCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "render", "render an image: fhost render --formula LIB:ENTRY --coloring LIB:ENTRY -o FILE.png");
    command->footer("Values are taken in this order, the later winning: the scene of --scene, or else the presets of the formula "
                    "and the coloring (--no-preset: the defaults listed here), then the dialog settings of --set typed in, then "
                    "the other options. -o - writes the PNG to standard output (a pipe or a file, never a terminal); an "
                    "existing output must be a regular file (a symbolic link is written through). Every PNG carries its scene.");
    // Shared ownership keeps the options alive: the callbacks hold bare references into this
    // object, and the function returned below holds the pointer. That function must therefore be
    // kept until the line has been parsed and the command run.
    auto o = std::make_shared<RenderOptions>();
    o->app = command;
    addRenderOptions(*command, *o);
    // globals is held by reference and read only when the command runs, so it must outlive the
    // command, and values parsed into it after this call are seen.
    return {command, [o, &globals] { return renderCommand(*o, globals); }};
}

}  // namespace fhost
