// fhost: the reference host. Lists plug-in entries and renders images with any formula and
// coloring through the plug-in contract.
#include "host/colour.h"
#include "host/dialog_cli.h"
#include "host/files.h"
#include "host/loader.h"
#include "host/orbit.h"
#include "host/png_writer.h"
#include "host/render.h"
#include "host/scene.h"
#include "host/validate.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace fhost;

// Bad arguments end with this status. A render, scene or page that fails after the arguments were
// accepted returns 1 instead, so a script can tell a wrong command line from a failed run.
constexpr int exitUsage = 2;

// A one-line error that names the problem; ends the program with status 2.
struct UsageError {
    // One line without the program's name or a newline; main adds both when it prints it.
    std::string message;
};

// Throwing rather than calling exit lets the stack unwind, so loaded libraries and open records
// are destroyed on the way to main's handler. Being noreturn, it can stand as the last statement
// of a path that would otherwise need a return value.
[[noreturn]] void fail(const std::string &message) { throw UsageError{message}; }

// The whole text must be the number: strtod stops at the first character it can't use, and *end
// then isn't the terminator, so "0.5x" is refused. Empty text needs its own test, because end
// would sit on the terminator and the value would read as 0. strtod also accepts "inf" and "nan",
// which isfinite turns away.
double parseReal(const std::string &option, const std::string &text)
{
    char *end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
        fail(option + ": '" + text + "' is not a finite number");
    return v;
}

// Both bounds are inclusive. Base 10 is fixed, so "0x10" stops at the x and is refused rather than
// read as 16.
long parseInt(const std::string &option, const std::string &text, long lo, long hi)
{
    char *end = nullptr;
    errno = 0;
    // Out of range, strtol returns the nearest long and reports it in errno alone. Where long has
    // 32 bits, 3000000000 comes back as 2147483647, which the bounds of --int-param would let
    // through without the ERANGE test.
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        fail(option + ": '" + text + "' is not an integer");
    if (v < lo || v > hi)
        fail(option + ": " + text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
}

// "A<sep>B" into two parts.
void splitPair(const std::string &option, const std::string &text, char sep, std::string &a, std::string &b)
{
    // The first separator splits, and what follows goes whole into b: "640x480x2" gives "640" and
    // "480x2", and the number parser then refuses the second part. Either part may be empty here;
    // that too is left to the parser.
    const size_t at = text.find(sep);
    if (at == std::string::npos)
        fail(option + ": '" + text + "' should be two values separated by '" + sep + "'");
    a = text.substr(0, at);
    b = text.substr(at + 1);
}

// x is already written when y turns out to be bad. That does no harm to a caller, since the
// exception ends the command.
void parseRealPair(const std::string &option, const std::string &text, double &x, double &y)
{
    std::string a, b;
    splitPair(option, text, ',', a, b);
    x = parseReal(option, a);
    y = parseReal(option, b);
}

// Line breaks in a name or description would tear the one-line-per-entry listing, so they are
// spelled out as a backslash and a letter. Other bytes pass unchanged.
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

// LIB:ENTRY resolved and loaded.
struct EntryChoice {
    // Filled in place by loadEntry, and kept in scope for as long as a callback taken from the
    // library may still be called.
    Library library;
    int entry = 0;
};

// Two failures are told apart: a name that resolves to no path, and a file that was found but
// could not be loaded. The second carries the loader's own message. On return, out is loaded.
void loadLibrary(const std::string &lib, const std::string &pluginDir, Library &out)
{
    const std::string path = resolveLibrary(lib, pluginDir);
    if (path.empty())
        fail("unknown library '" + lib + "' (no such file, and no plug-in of that name in " + pluginDir + ")");
    std::string error;
    if (!out.load(path, error))
        fail(error);
}

void loadEntry(const std::string &option, const std::string &text, const std::string &pluginDir, EntryChoice &out)
{
    // The last colon splits, because a path may hold one itself: "C:\p\x.dll:3" gives the library
    // "C:\p\x.dll" and entry 3. A colon in first place means an empty library name and is refused.
    const size_t at = text.rfind(':');
    if (at == std::string::npos || at == 0)
        fail(option + ": '" + text + "' should be LIB:ENTRY");
    loadLibrary(text.substr(0, at), pluginDir, out.library);
    // The library has to be loaded first, since its entry count sets the upper bound: with 12
    // entries, 0 to 11 are accepted.
    out.entry = int(parseInt(option, text.substr(at + 1), 0, out.library.total() - 1));
}

bool isTerminal(std::FILE *f)
{
#if defined(_WIN32)
    return _isatty(_fileno(f)) != 0;
#else
    return isatty(fileno(f)) != 0;
#endif
}

// Share done and time left on one line of stderr, once the render has taken half a second.
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled) {}
    // Called from render's calling thread, so the members need no lock. done is a share from 0 to
    // 1.
    void show(double done, double seconds)
    {
        if (!enabled_ || seconds < 0.5)
            return;
        // The precisions cut both 30-character strings to length, so the bar keeps its width: done
        // = 0.5 prints 15 hashes and 15 dots.
        const int filled = int(done * 30.0);
        // Assumes the rest runs at the speed so far: 2 s at a quarter done leaves 2 * 0.75 / 0.25
        // = 6 s. Before the first finished pixel there is nothing to divide by, and 0 is shown.
        const double left = done > 0.0 ? seconds * (1.0 - done) / done : 0.0;
        std::fprintf(stderr, "\r[%.*s%.*s] %3d%%  %4.0f s left ", filled, "##############################", 30 - filled,
                     "..............................", int(done * 100.0), left);
        // The line ends without a newline, so it is flushed explicitly; the leading return makes
        // the next call overwrite it.
        std::fflush(stderr);
        shown_ = true;
    }
    void clear()
    {
        // Sixty blanks cover the bar's 51 columns, with room for a time left of more than four
        // digits. Nothing is written if no bar appeared, so a short render leaves stderr
        // untouched.
        if (shown_)
            std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    bool enabled_;
    bool shown_ = false;
};

// One row of a command's option table, used both to parse and to print the help. The closures hold
// references to the command's local variables, so a table must not outlive the function that built
// it.
struct Option {
    const char *name;
    const char *meta;  // null for a flag without a value
    const char *help;
    // Receives the option's value, or an empty string for a flag.
    std::function<void(const std::string &)> apply;
};

// Options are applied in the order given, so a repeated one overrides its earlier value, except
// where apply appends, as --set does. argv before first is the caller's to handle.
void parseOptions(const std::vector<Option> &options, int argc, char **argv, int first)
{
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option *found = nullptr;
        for (const Option &o : options)
            if (arg == o.name)
                found = &o;
        if (!found)
            fail("unknown option '" + arg + "'");
        if (found->meta && i + 1 >= argc)
            fail(arg + " needs a value (" + found->meta + ")");
        // The next argument is taken as the value whatever it looks like, so that "--center
        // -0.5,0" works although the value starts with a dash. The increment keeps the loop from
        // reading the value as an option.
        found->apply(found->meta ? std::string(argv[++i]) : std::string());
    }
}

// The options several commands share, each with its own help text.
Option sizeOption(const char *help, int maxSide, View &view)
{
    // view is captured by reference, as the command reads it after parsing; maxSide by value, as
    // the parameter is gone by then. The limit holds for one side at a time, and renderScene
    // bounds the product: 16384x4096 is just allowed, 16384x16384 is not.
    return {"--size", "WxH", help, [&view, maxSide](const std::string &v) {
                std::string w, h;
                splitPair("--size", v, 'x', w, h);
                view.width = int(parseInt("--size", w, 1, maxSide));
                view.height = int(parseInt("--size", h, 1, maxSide));
            }};
}

Option maxiterOption(const char *help, int &maxiter)
{
    // The upper bound fits the int it is stored in and the 32-bit count a render keeps for an
    // orbit.
    return {"--maxiter", "N", help, [&maxiter](const std::string &v) { maxiter = int(parseInt("--maxiter", v, 1, 100000000)); }};
}

Option threadsOption(int &threads)
{
    return {"--threads", "N", "rendering threads (every core)", [&threads](const std::string &v) { threads = int(parseInt("--threads", v, 1, 1024)); }};
}

void printOptions(const std::vector<Option> &options)
{
    // Name and value share a 22-character column; a longer pair pushes its help text to the right
    // instead of being cut.
    for (const Option &o : options)
        std::printf("  %-22s %s\n", (std::string(o.name) + (o.meta ? std::string(" ") + o.meta : "")).c_str(), o.help);
}

int commandList(int argc, char **argv, const std::string &pluginDir)
{
    // The command name is argv[1] and --plugins has already been removed, so 3 means exactly one
    // library.
    if (argc != 3)
        fail("list takes one library: fhost list LIB");
    Library lib;
    loadLibrary(argv[2], pluginDir, lib);
    std::printf("%s: %d entries (names and descriptions in quotes, line breaks as \\r\\n)\n", lib.path().c_str(), lib.total());
    for (int i = 0; i < lib.total(); ++i)
        std::printf("%3d  \"%s\"  \"%s\"\n", i, visible(lib.entry(i).name).c_str(), visible(lib.entry(i).description).c_str());
    return 0;
}

// The dialog callback a coloring entry's select registers, on a record that holds params.
PluginDialogFn selectForDialog(const EntryChoice &coloring, const OrbitParams &params, Record &record)
{
    // The parameters go in before select, so that the entry finds them when it runs. The slot is
    // read afterwards, because select is what fills it. Callers take a null result as "no dialog".
    writeParams(record, params, fullLayout);
    coloring.library.entry(coloring.entry).select(record.data());
    return coloring.library.slotDialog(record.get<PluginWord>(fullLayout.dialogSlot));
}

// --set LABEL=TEXT: the coloring's own dialog with its defaults, the settings typed in and OK
// pressed, so a value is judged exactly as the dialog judges it; the accepted fields become the
// scene's parameters. With no settings and withDefaults, an entry that has a dialog gets its
// defaults (the gallery); one without keeps the scene's parameters.
void applySettings(Scene &scene, const std::string &pluginDir, bool withDefaults = false)
{
    // Without settings a plain render leaves here, before the coloring is loaded an extra time.
    if (scene.settings.empty() && !withDefaults)
        return;
    EntryChoice coloring;
    loadEntry("--coloring", scene.coloring, pluginDir, coloring);
    Record record;
    const PluginDialogFn dialog = selectForDialog(coloring, scene.params, record);
    if (!dialog) {
        // Having no dialog is acceptable when only defaults were wanted, but settings that nothing
        // could judge are an error rather than silently dropped.
        if (scene.settings.empty())
            return;
        fail("--set: " + scene.coloring + " has no parameter dialog");
    }
    std::string error;
    if (!applyDialogSettings(dialog, record.data(), scene.settings, error, true))
        fail("--set: " + error);
    // Reached only after the dialog accepted the settings, so a refused value leaves the scene's
    // parameters as they were.
    readDialogParams(record, scene.params, fullLayout);
}

int commandDialog(int argc, char **argv, const std::string &pluginDir)
{
    // The option table writes into params, and the record is made from it after parsing, so the
    // dialog sees the --maxiter that was given.
    OrbitParams params;
    const std::vector<Option> options = {
        maxiterOption("iteration limit the dialog sees, the bound of Skip (200)", params.maxiter),
    };
    // The entry is positional and must come before the options, which are parsed from argv[3] on.
    if (argc < 3 || argv[2][0] == '-')
        fail("dialog needs a coloring entry: fhost dialog LIB:ENTRY");
    parseOptions(options, argc, argv, 3);
    EntryChoice coloring;
    loadEntry("dialog", argv[2], pluginDir, coloring);
    Record record;
    const PluginDialogFn dialog = selectForDialog(coloring, params, record);
    if (!dialog)
        fail(std::string(argv[2]) + " has no parameter dialog");
    // A dialog left without being accepted is a normal end, not an error: nothing is printed after
    // it and the status is 0.
    if (!runDialogTerminal(dialog, record.data(), std::cin, std::cout))
        return 0;
    readDialogParams(record, params, fullLayout);
    // Seventeen significant digits are enough to read a double back unchanged, so the values can
    // be passed to the options of fhost render without loss.
    std::printf("accepted: mode code %.17g, width %.17g, param2 %.17g, param3 %.17g, magnify %.17g, integer %d\n", params.modeCode,
                params.width, params.param2, params.param3, params.magnify, params.intParam);
    return 0;
}

// How a render runs and reports, beside the scene itself.
struct RunOptions {
    // Zero leaves the choice to render: as many threads as there are cores, and lanes by the
    // number of threads.
    int threads = 0, lanes = 0;
    bool quiet = false, stats = false;
};

// Loads the scene's libraries, renders it and writes the PNG. Returns the exit status.
int renderScene(const Scene &scene, const std::string &output, const RunOptions &run, const std::string &pluginDir)
{
    // 64 Mpixels keep the results of one render within a few gigabytes.
    if (size_t(scene.view.width) * size_t(scene.view.height) > (size_t(1) << 26))
        fail("--size: " + std::to_string(scene.view.width) + "x" + std::to_string(scene.view.height) + " is more than 67108864 pixels");
    // The name is looked up again here although --palette checks its own value, since the scene
    // may have got it from a file. It comes before the libraries are loaded, so a wrong name fails
    // at once.
    ColorMapping mapping;
    mapping.palette = findPalette(scene.palette);
    if (!mapping.palette)
        fail("--palette: unknown palette '" + scene.palette + "'");
    mapping.source = scene.source;
    mapping.density = scene.density;
    mapping.offset = scene.offset;

    // Loaded to resolve the names and check the entry numbers. The render itself is handed just
    // paths and numbers, and loads its own instances from them.
    EntryChoice formula, coloring;
    loadEntry("--formula", scene.formula, pluginDir, formula);
    loadEntry("--coloring", scene.coloring, pluginDir, coloring);
    RenderJob job;
    job.formulaPath = formula.library.path();
    job.formulaEntry = formula.entry;
    job.coloringPath = coloring.library.path();
    job.coloringEntry = coloring.entry;
    // The Julia flag need not be set in here: render sets it from the view for every driver.
    job.params = scene.params;
    job.view = scene.view;
    job.threads = run.threads;
    job.lanes = run.lanes;

    std::vector<OrbitResult> results;
    RenderStats stats;
    std::string error;
    // Only a terminal gets the bar, so a redirected stderr isn't filled with carriage returns.
    ProgressBar bar(!run.quiet && isTerminal(stderr));
    if (!render(job, results, stats, error, [&](double done, double seconds) { bar.show(done, seconds); })) {
        std::fprintf(stderr, "fhost: %s\n", error.c_str());
        return 1;
    }
    bar.clear();
    // Goes to stdout, apart from errors and the bar. The speed leaves out the loading time: 6e9
    // iterations in 2 s print as 3.000 G iterations/s whatever the loading took.
    if (run.stats)
        std::printf("pixels %zu, iterations %llu, %.3f s (+%.3f s loading), %.3f G iterations/s (%d threads, %d lanes)\n",
                    stats.pixels, static_cast<unsigned long long>(stats.iterations), stats.seconds, stats.setupSeconds,
                    stats.seconds > 0 ? double(stats.iterations) / stats.seconds * 1e-9 : 0.0, stats.threads, stats.lanes);
    // The image is written after the render has succeeded, so a failed render leaves an existing
    // output file alone.
    if (!writePng(output, scene.view.width, scene.view.height, colourImage(results, mapping), error)) {
        std::fprintf(stderr, "fhost: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int commandRender(int argc, char **argv, const std::string &pluginDir)
{
    // The closures below write straight into these locals. The order that follows matters: saved
    // scene, then options, then the coloring's dialog, then saving, then rendering.
    Scene scene;
    View &view = scene.view;
    OrbitParams &params = scene.params;
    std::string output, sceneIn, sceneOut;
    RunOptions run;
    const std::vector<Option> options = {
        {"--formula", "LIB:ENTRY", "formula entry (required)", [&](const std::string &v) { scene.formula = v; }},
        {"--coloring", "LIB:ENTRY", "coloring entry (required)", [&](const std::string &v) { scene.coloring = v; }},
        {"-o", "FILE.png", "output image (required)", [&](const std::string &v) { output = v; }},
        {"--scene", "FILE", "start from a saved scene; later options change it", [&](const std::string &v) { sceneIn = v; }},
        {"--save-scene", "FILE", "save everything that reproduces this image as JSON", [&](const std::string &v) { sceneOut = v; }},
        {"--set", "LABEL=TEXT", "a coloring parameter typed into its dialog, the others at the dialog's defaults (repeatable)", [&](const std::string &v) { scene.settings.push_back(v); }},
        sizeOption("image size in pixels (640x480)", 16384, view),
        {"--center", "X,Y", "centre of the view (-0.5,0)", [&](const std::string &v) { parseRealPair("--center", v, view.centerX, view.centerY); }},
        {"--view-width", "W", "width of the view in the plane (3)", [&](const std::string &v) {
             // A pixel's step is this width divided by the image's, so 0 would put all pixels on
             // one point and a negative value would turn the image by half a turn. parseReal lets
             // both through.
             view.viewWidth = parseReal("--view-width", v);
             if (!(view.viewWidth > 0))
                 fail("--view-width: " + v + " must be above 0");
         }},
        {"--julia", "X,Y", "Julia mode with this constant c", [&](const std::string &v) {
             // No option switches this off again: a scene read with Julia mode set stays in it,
             // and --julia can just change its constant.
             view.julia = true;
             parseRealPair("--julia", v, view.juliaX, view.juliaY);
         }},
        maxiterOption("iteration limit (200)", params.maxiter),
        {"--bailout", "B", "escape when |z|^2 exceeds B (4)", [&](const std::string &v) { params.bailout = parseReal("--bailout", v); }},
        {"--width", "W", "first real parameter: stalk or trap width, epsilon (0.05)", [&](const std::string &v) { params.width = parseReal("--width", v); }},
        {"--magnify", "M", "magnify parameter (1)", [&](const std::string &v) { params.magnify = parseReal("--magnify", v); }},
        {"--param2", "P", "second real parameter (0)", [&](const std::string &v) { params.param2 = parseReal("--param2", v); }},
        {"--param3", "P", "third real parameter (0)", [&](const std::string &v) { params.param3 = parseReal("--param3", v); }},
        {"--mode-code", "M", "packed mode code (0)", [&](const std::string &v) { params.modeCode = parseReal("--mode-code", v); }},
        {"--int-param", "N", "integer parameter: skip or frequency (0)", [&](const std::string &v) { params.intParam = int(parseInt("--int-param", v, -2147483647 - 1, 2147483647)); }},
        {"--algebra", "N", "four-component algebra: 2 quaternion, 4 alternate, other default (0)", [&](const std::string &v) { params.algebraSelector = int(parseInt("--algebra", v, -2147483647 - 1, 2147483647)); }},
        {"--z34", "Z,W", "third and fourth components of the starting z (0,0)", [&](const std::string &v) { parseRealPair("--z34", v, params.z3, params.z4); }},
        {"--c34", "Z,W", "third and fourth components of c (0,0)", [&](const std::string &v) { parseRealPair("--c34", v, params.c3, params.c4); }},
        {"--derivative-offset", "D", "added by the Halley steps (0)", [&](const std::string &v) { params.derivativeOffset = parseReal("--derivative-offset", v); }},
        {"--palette", "NAME", "ember, ocean, gray or rainbow (ember)", [&](const std::string &v) {
             if (!findPalette(v))
                 fail("--palette: unknown palette '" + v + "'");
             scene.palette = v;
         }},
        {"--color-source", "S", "mapped result: auto, mean, 1, 2, 3, or 1+2 as two axes (auto: the mean unless it is flat)", [&](const std::string &v) {
             if (!parseColorSource(v, scene.source))
                 fail("--color-source: '" + v + "' is not auto, mean, 1, 2, 3 or 1+2");
         }},
        {"--density", "D", "palette cycles per unit of the value; 0 stretches the image's range (0)", [&](const std::string &v) { scene.density = parseReal("--density", v); }},
        {"--offset", "O", "palette offset in cycles (0)", [&](const std::string &v) { scene.offset = parseReal("--offset", v); }},
        threadsOption(run.threads),
        {"--lanes", "K", "orbits each thread advances in turn (1)", [&](const std::string &v) { run.lanes = int(parseInt("--lanes", v, 1, maxLanes)); }},
        {"--stats", nullptr, "print pixels, iterations, time and speed", [&](const std::string &) { run.stats = true; }},
        {"--quiet", nullptr, "no progress bar", [&](const std::string &) { run.quiet = true; }},
    };
    // Stands after the table because it prints it. It is recognised as the sole argument;
    // elsewhere --help is an unknown option.
    if (argc == 3 && std::string(argv[2]) == "--help") {
        std::printf("fhost render --formula LIB:ENTRY --coloring LIB:ENTRY -o FILE.png [options]\n");
        printOptions(options);
        return 0;
    }
    // A scene is read first, so that the other options change it wherever they stand.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--scene") {
            // The loop stops before the last argument, so argv[i + 1] exists; a --scene at the
            // very end is left for parseOptions to refuse for want of a value.
            std::string error;
            if (!readScene(argv[i + 1], scene, error))
                fail(error);
        }
    // Meets --scene a second time, but its closure merely notes the name, so the file isn't read
    // again over the options.
    parseOptions(options, argc, argv, 2);
    if (scene.formula.empty() || scene.coloring.empty() || output.empty())
        fail("render needs --formula, --coloring and -o (see fhost render --help)");
    // Runs once every option is in, so --set needs no particular place on the command line. It
    // comes before saving, so that the scene is written with the parameters the dialog accepted.
    applySettings(scene, pluginDir);
    // Saved before the render, so the scene file exists even if the render then fails.
    if (!sceneOut.empty()) {
        std::string error;
        if (!writeScene(sceneOut, scene, error)) {
            std::fprintf(stderr, "fhost: %s\n", error.c_str());
            return 1;
        }
    }
    return renderScene(scene, output, run, pluginDir);
}

// For text between tags. A break stored as "\r\n" becomes a single <br>, because the return is
// dropped and the newline alone is translated. Bytes above ASCII pass unchanged and rely on the
// charset the page declares.
std::string htmlEscape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\r': break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out;
}

// One thumbnail per entry of a library, each rendered with a default partner, on one page.
int commandGallery(int argc, char **argv, const std::string &pluginDir)
{
    std::string lib, partner, folder;
    Scene base;
    // These defaults are set before the table is built and parsed, so the options can still
    // override them.
    base.view.width = 200;
    base.view.height = 150;
    base.params.maxiter = 100;
    RunOptions run;
    // The page keeps its own count of entries; a bar for each thumbnail would overwrite it.
    run.quiet = true;
    const std::vector<Option> options = {
        {"-o", "DIR", "folder for index.html and the images (required)", [&](const std::string &v) { folder = v; }},
        {"--partner", "LIB:ENTRY", "the entry each one is rendered with (stalkset:1 or newtonforms:0)", [&](const std::string &v) { partner = v; }},
        sizeOption("thumbnail size (200x150)", 4096, base.view),
        maxiterOption("iteration limit (100)", base.params.maxiter),
        threadsOption(run.threads),
    };
    if (argc >= 3 && std::string(argv[2]) == "--help") {
        std::printf("fhost gallery LIB -o DIR [options]\n");
        printOptions(options);
        return 0;
    }
    if (argc < 3 || argv[2][0] == '-')
        fail("gallery needs a library: fhost gallery LIB -o DIR");
    lib = argv[2];
    parseOptions(options, argc, argv, 3);
    if (folder.empty())
        fail("gallery needs -o DIR");
    Library library;
    loadLibrary(lib, pluginDir, library);
    // Decides which side of the pair the library's entries take. The default partner comes from
    // the other side, and can be chosen no earlier than this, once the library is known.
    const bool formula = isFormulaLibrary(library.name());
    if (partner.empty())
        partner = formula ? "stalkset:1" : "newtonforms:0";
    std::error_code ec;
    // Creates missing parents too, and a folder that already exists is no error. Done before the
    // first render, so an unusable path doesn't cost any rendering time.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        fail(folder + ": cannot be created (" + ec.message() + ")");

    // The page's script runs after loading, counts the images that arrived and those that did not,
    // and leaves both counts as data attributes of the body, where a program that opens the page
    // can read them.
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>" + htmlEscape(library.name()) +
                       "</title>\n<style>body{font-family:sans-serif;background:#111;color:#ddd}figure{display:inline-block;"
                       "vertical-align:top;width:" + std::to_string(base.view.width) + "px;margin:8px}pre.entry{white-space:pre-wrap;word-break:break-all;"
                       "margin:4px 0}p.description{font-size:small;margin:0}</style>\n"
                       "<script>addEventListener('load',function(){var ok=0,bad=0;for(const i of document.images)"
                       "(i.complete&&i.naturalWidth>0)?ok++:bad++;document.body.dataset.loaded=ok;document.body.dataset.broken=bad;})"
                       "</script></head>\n<body><h1>" + htmlEscape(library.name()) + "</h1>\n";
    for (int i = 0; i < library.total(); ++i) {
        // A fresh copy for each entry: applySettings overwrites the parameters with one coloring's
        // dialog defaults, which must not carry over to the next.
        Scene scene = base;
        const std::string self = lib + ":" + std::to_string(i);
        scene.formula = formula ? self : partner;
        scene.coloring = formula ? partner : self;
        // When the library holds formulas, the partner is the coloring and runs with the base
        // parameters.
        if (!formula)
            applySettings(scene, pluginDir, true);
        // The page refers to the image by this bare name, so the folder can be moved as a whole.
        const std::string image = library.name() + "-" + std::to_string(i) + ".png";
        // The first entry that fails ends the command before index.html is written; the images
        // made so far stay in the folder.
        const int status = renderScene(scene, (std::filesystem::path(folder) / image).string(), run, pluginDir);
        if (status != 0)
            return status;
        char index[16];
        std::snprintf(index, sizeof index, "%3d", i);
        html += "<figure><img src=\"" + image + "\" width=\"" + std::to_string(base.view.width) + "\" height=\"" +
                std::to_string(base.view.height) + "\" alt=\"entry " + std::to_string(i) + "\"><figcaption><pre class=\"entry\">" +
                index + "  &quot;" + htmlEscape(library.entry(i).name) + "&quot;</pre><p class=\"description\">" +
                htmlEscape(library.entry(i).description) + "</p></figcaption></figure>\n";
        if (isTerminal(stderr))
            std::fprintf(stderr, "\r%d of %d entries", i + 1, library.total());
    }
    if (isTerminal(stderr))
        std::fprintf(stderr, "\n");
    html += "</body></html>\n";
    const std::string page = (std::filesystem::path(folder) / "index.html").string();
    std::string error;
    if (!writeTextFile(page, html, error)) {
        std::fprintf(stderr, "fhost: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", page.c_str());
    return 0;
}

// Each library is checked in a process of its own, so that a crash ends only its own checks.
int validateInChild(const std::string &path)
{
    // fork copies the unwritten part of stdout's buffer into the child, whose own flush would
    // print it a second time.
    std::fflush(stdout);
#if defined(_WIN32)
    char exe[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    // When the path doesn't fit, the call returns the buffer's size instead of 0, so both values
    // mean failure.
    if (n == 0 || n >= sizeof exe)
        fail("validate: cannot find fhost's own path");
    // _spawnl joins its arguments with spaces into one command line, so a path that contains a
    // space would arrive as two arguments without the quotes.
    const std::string quoted = "\"" + path + "\"";
    const intptr_t status = _spawnl(_P_WAIT, exe, "fhost", "validate", "--one", quoted.c_str(), nullptr);
    // A child that could not be started gives -1, which counts as a failed library like any other
    // status but 0.
    return status == 0 ? 0 : 1;
#else
    const pid_t child = fork();
    if (child == 0) {
        // The child must not return into the parent's loop. _exit also skips the exit handlers
        // inherited from the parent, and with them the flushing of stdio, hence the explicit
        // flush. The number of problems is reduced to 1 because an exit status keeps just 8 bits:
        // 256 problems would read as success.
        const int problems = validateLibrary(path, stdout);
        std::fflush(stdout);
        _exit(problems ? 1 : 0);
    }
    int status = 0;
    // The test for a failed fork comes first, since waitpid with -1 would wait for any child at
    // all.
    if (child < 0 || waitpid(child, &status, 0) != child)
        fail("validate: cannot start a process for " + path);
    // A child killed by a signal has no exit status and printed no verdict of its own, so the
    // parent reports it and counts the library as failed.
    if (WIFSIGNALED(status)) {
        std::printf("%s: crashed (signal %d) outside the checks\n", path.c_str(), WTERMSIG(status));
        return 1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
#endif
}

int commandValidate(int argc, char **argv, const std::string &pluginDir)
{
    if (argc == 4 && std::string(argv[2]) == "--one")
        return validateLibrary(argv[3], stdout) ? 1 : 0;
    if (argc < 3)
        fail("validate needs libraries: fhost validate LIB...");
    // Counts libraries, not problems: validateInChild returns 0 or 1.
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string path = resolveLibrary(argv[i], pluginDir);
        // Unlike in the other commands, an unknown name doesn't end the run; it counts as failed
        // and the remaining libraries are still checked.
        if (path.empty()) {
            std::printf("%s: unknown library (no such file, and no plug-in of that name in %s)\n", argv[i], pluginDir.c_str());
            ++failed;
            continue;
        }
        failed += validateInChild(path);
    }
    // argc - 2 is the number of libraries named: with three of them argc is 5, and one failure
    // prints "2 of 3".
    std::printf("validate: %d of %d libraries passed\n", argc - 2 - failed, argc - 2);
    return failed ? 1 : 0;
}

void usage()
{
    std::printf("usage:\n"
                "  fhost list LIB                 entries of a plug-in library\n"
                "  fhost render [options]         render an image (fhost render --help)\n"
                "  fhost gallery LIB -o DIR       every entry of a library on one HTML page\n"
                "  fhost dialog LIB:ENTRY         a coloring's parameter dialog in the terminal\n"
                "  fhost validate LIB...          check libraries against the contract\n"
                "LIB is a library name looked up in the build's plugins folder (or in --plugins DIR), or a path.\n");
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        // --plugins DIR serves every command; it is taken out before the command sees its options.
        std::string pluginDir = defaultPluginDir();
        // A copy of the pointers, from which pairs can be erased; the strings stay where they
        // were. It has no null pointer at the end, so the commands must go by argc alone.
        std::vector<char *> args(argv, argv + argc);
        for (size_t i = 1; i < args.size(); ++i)
            if (std::string(args[i]) == "--plugins") {
                if (i + 1 >= args.size())
                    fail("--plugins needs a value (DIR)");
                pluginDir = args[i + 1];
                args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
                // Erasing moves the next argument into place i, and the loop's increment would
                // skip it: with the pair at 3 and 4 gone, the old argument 5 now stands at 3. If
                // --plugins is repeated, the last one counts.
                --i;
            }
        argc = int(args.size());
        // argv now points into args, which therefore has to live until the command returns.
        argv = args.data();
        if (command == "list")
            return commandList(argc, argv, pluginDir);
        if (command == "render")
            return commandRender(argc, argv, pluginDir);
        if (command == "gallery")
            return commandGallery(argc, argv, pluginDir);
        if (command == "dialog")
            return commandDialog(argc, argv, pluginDir);
        if (command == "validate")
            return commandValidate(argc, argv, pluginDir);
        if (command == "--help" || command == "help") {
            usage();
            return 0;
        }
        fail(command.empty() ? "no command given (fhost --help)" : "unknown command '" + command + "' (fhost --help)");
    } catch (const UsageError &e) {
        // The commands' own failures with status 1 don't pass through here; they print their
        // message and return.
        std::fprintf(stderr, "fhost: %s\n", e.message.c_str());
        return exitUsage;
    } catch (const std::bad_alloc &) {
        // The result and image buffers grow with the number of pixels and are allocated on this
        // thread, so running out of memory for them ends here with a message instead of an abort.
        std::fprintf(stderr, "fhost: not enough memory for this render\n");
        return 1;
    }
}
