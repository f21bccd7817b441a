// preset_search PLUGINS LIB OUT.json [PRESETS_DIR] [FIRST LAST]: a starting scene for every entry of
// a library (or entries FIRST to LAST), found by rendering candidate views and modes small and
// scoring what they show. A coloring library's entries are tried with the formula presets
// already in PRESETS_DIR as partners. Runs for parts of a library can go on side by side.
#include "host/dialog/terminal.h"
#include "host/engine/kind.h"
#include "host/engine/render.h"
#include "host/image/colour.h"
#include "host/image/supersample.h"
#include "host/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using namespace fhost;

namespace {

// Set once in main before any search starts; renderSmall and applyDialogDefaults read it to turn
// library names into paths.
std::string pluginDir;

// All parts start at zero, so a scene that could not be rendered keeps a score of 0 and sorts
// behind any scene that shows something.
struct Measure {
    double grey = 0.0;   // standard deviation of the grey image, 0..0.5
    double mid = 0.0;    // share of pixels that neither stay to maxiter nor leave at once
    double frame = 0.0;  // 1: the edges are quiet, so the structure lies inside the view
    double smooth = 0.0; // 1: neighbours agree, so the picture is shapes rather than noise
    double score = 0.0;
};

struct Candidate {
    Scene scene;
    Measure m;
};

// An entry is split at its last colon, so "stalkdim:14" gives "stalkdim" and 14, and a library
// path with a colon of its own still splits in the right place.
std::string libraryOf(const std::string &entry) { return entry.substr(0, entry.rfind(':')); }
int indexOf(const std::string &entry) { return std::stoi(entry.substr(entry.rfind(':') + 1)); }

std::vector<double> greyImage(std::span<const uint8_t> rgb)
{
    std::vector<double> grey(rgb.size() / 3);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = (0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2]) / 255.0;
    return grey;
}

// Standard deviation as the mean of the squares less the square of the mean. Values in 0..1 reach
// at most 0.5: half black and half white gives sqrt(0.5 - 0.25).
double deviation(const std::vector<double> &v)
{
    double sum = 0.0, squares = 0.0;
    for (const double x : v) {
        sum += x;
        squares += x * x;
    }
    const double mean = sum / double(v.size());
    // For a flat image rounding can push the difference just below zero, and its square root would
    // be NaN.
    return std::sqrt(std::max(0.0, squares / double(v.size()) - mean * mean));
}

// Renders the scene at width x height on one thread; false when a library cannot be loaded.
bool renderSmall(const Scene &scene, int width, int height, std::vector<OrbitResult> &results, std::vector<double> &grey)
{
    RenderJob job;
    job.formulaPath = resolveLibrary(libraryOf(scene.formula), pluginDir);
    job.formulaEntry = indexOf(scene.formula);
    job.coloringPath = resolveLibrary(libraryOf(scene.coloring), pluginDir);
    job.coloringEntry = indexOf(scene.coloring);
    job.params = scene.params;
    job.view = scene.view;
    // The trial size goes into the job's copy of the view only; the scene keeps its own.
    job.view.width = width;
    job.view.height = height;
    job.threads = 1;
    RenderStats stats;
    std::string error;
    if (!render(job, results, stats, error)) {
        std::fprintf(stderr, "preset_search: %s\n", error.c_str());
        return false;
    }
    ColorMapping mapping;
    mapping.palette = findBuiltinPalette(scene.palette);
    mapping.source = scene.source;
    mapping.density = scene.density;
    mapping.offset = scene.offset;
    // Contrast is judged on the encoded 8-bit colours, the picture as it would be shown, not on
    // the raw orbit results.
    grey = greyImage(encodeSrgb(colourImage(results, mapping, 1), 8, 1));
    return true;
}

// The default size is for ranking many candidates cheaply; chooseFinal asks for a larger one and
// looks only at grey.
Measure measure(const Scene &scene, int width = 64, int height = 48)
{
    Measure m;
    std::vector<OrbitResult> results;
    std::vector<double> g;
    if (!renderSmall(scene, width, height, results, g))
        return m;
    size_t mid = 0;
    // A pixel is left out if it escaped within two iterations, or never escaped and used up
    // maxiter. One that stopped without escaping after 40 of 200 iterations counts.
    for (const OrbitResult &r : results)
        if (!(r.escaped && r.iterations <= 2) && !(!r.escaped && r.iterations >= scene.params.maxiter))
            ++mid;
    m.mid = double(mid) / double(results.size());
    m.grey = deviation(g);
    // Mean step between horizontal and vertical neighbours, over the whole image and over its
    // two-pixel border.
    double all = 0.0, edge = 0.0;
    size_t allCount = 0, edgeCount = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double here = g[size_t(y * width + x)];
            double step = 0.0;
            if (x + 1 < width)
                step += std::fabs(g[size_t(y * width + x + 1)] - here);
            if (y + 1 < height)
                step += std::fabs(g[size_t((y + 1) * width + x)] - here);
            all += step;
            ++allCount;
            // At 64 x 48 this border holds 432 of the 3072 pixels.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) {
                edge += step;
                ++edgeCount;
            }
        }
    all /= double(allCount);
    edge /= double(edgeCount);
    // A border as busy as the whole image gives 1 / (1 + 1) = 0.5, a still one gives 1. The 1e-9
    // here and below keeps a one-colour image from dividing zero by zero.
    m.frame = 1.0 / (1.0 + edge / (all + 1e-9));
    // Each pixel adds up to two neighbour steps, hence the factor 2: grey 0.2 with a mean step of
    // 0.1 gives 1 - 0.1 / 0.4 = 0.75.
    m.smooth = std::clamp(1.0 - all / (2.0 * m.grey + 1e-9), 0.0, 1.0);
    // Contrast stops paying at a deviation of 0.25. The 0.3 terms keep a scene in the running when
    // mid or smooth is 0. With grey 0.2, mid 0.5, frame 0.5 and smooth 0.75 the score is 0.8 * 0.8
    // * 0.5 * 1.05 = 0.336.
    const double spread = std::min(m.grey, 0.25) / 0.25;
    m.score = spread * (0.3 + m.mid) * m.frame * (0.3 + m.smooth);
    // Nearly flat pictures fall far back but keep their order, so a best one remains even if all
    // are flat.
    if (m.grey < 0.04)
        m.score *= 0.01;
    return m;
}

Candidate tried(const Scene &scene)
{
    return {scene, measure(scene)};
}

// Leaves the list sorted best first. The stable sort lets the candidate tried earlier win a tie,
// so the order of the scan tables decides between equal scores.
void keepBest(std::vector<Candidate> &list, size_t count)
{
    std::stable_sort(list.begin(), list.end(), [](const Candidate &a, const Candidate &b) { return a.m.score > b.m.score; });
    if (list.size() > count)
        list.resize(count);
}

// A value rounded to a step of about a hundredth of scale, so presets stay readable.
double tidy(double v, double scale)
{
    // Dividing by an exact power of ten keeps 0.7 from becoming 0.7000000000000001.
    const double digits = 2.0 - std::floor(std::log10(scale));
    // A scale of 3 gives digits 2 and a step of 0.01; a scale of 0.7 gives digits 3 and a step of
    // 0.001. From 1000 on digits is negative, and the step becomes 10 or more. The logarithm needs
    // a scale above 0.
    return digits >= 0 ? std::round(v * std::pow(10.0, digits)) / std::pow(10.0, digits)
                       : std::round(v / std::pow(10.0, -digits)) * std::pow(10.0, -digits);
}

// Views and modes: Mandelbrot mode from a few starting z, Julia mode with a few constants.
std::vector<Candidate> scanModes(const Scene &base)
{
    // Modes 0 to 4 pick a row of z0s and modes 5 to 10 a row of constants, so the 11 in the loop
    // below is the sum of both table lengths and must change with them. With 4 centres and 3
    // widths this makes 132 renders.
    const double z0s[][2] = {{0, 0}, {0.5, 0}, {-0.5, 0}, {1, 0}, {0.3, 0.3}};
    const double constants[][2] = {{-0.75, 0.1}, {0.285, 0.01}, {-0.4, 0.6}, {-0.8, 0.156}, {0.4, 0.3}, {1, 0.5}};
    const double centres[][2] = {{-0.5, 0}, {0, 0}, {-1, 0}, {0.5, 0}};
    const double widths[] = {1.5, 3, 6};
    std::vector<Candidate> out;
    for (int mode = 0; mode < 11; ++mode)
        for (const auto &centre : centres)
            for (const double w : widths) {
                Scene s = base;
                s.view.julia = mode >= 5;
                if (s.view.julia) {
                    s.view.juliaX = constants[mode - 5][0];
                    s.view.juliaY = constants[mode - 5][1];
                } else {
                    s.view.z0x = z0s[mode][0];
                    s.view.z0y = z0s[mode][1];
                }
                s.view.centerX = centre[0];
                s.view.centerY = centre[1];
                s.view.viewWidth = w;
                out.push_back(tried(s));
            }
    keepBest(out, 4);
    return out;
}

// Iteration limit, bail-out and, where the library has them, the algebra and the third and
// fourth components.
std::vector<Candidate> scanParams(const std::vector<Candidate> &from, bool fourComponents)
{
    const int maxiters[] = {100, 200, 500};
    const double bailouts[] = {4, 100};
    const int algebras[] = {0, 2, 4};
    const double extras[][4] = {{0, 0, 0, 0}, {0.3, 0, 0, 0}, {0, 0, 0.3, 0}};
    // Without four components only the first row of algebras and extras is used, 6 renders per
    // candidate; with them it is 6 * 3 * 3 = 54.
    std::vector<Candidate> out;
    for (const Candidate &c : from)
        for (const int maxiter : maxiters)
            for (const double bailout : bailouts)
                for (int a = 0; a < (fourComponents ? 3 : 1); ++a)
                    for (int e = 0; e < (fourComponents ? 3 : 1); ++e) {
                        Scene s = c.scene;
                        s.params.maxiter = maxiter;
                        s.params.bailout = bailout;
                        s.params.algebraSelector = algebras[a];
                        s.params.z3 = extras[e][0];
                        s.params.c3 = extras[e][2];
                        out.push_back(tried(s));
                    }
    keepBest(out, 3);
    return out;
}

// Moves and zooms the best views a little, twice, for a view that frames the structure.
std::vector<Candidate> refineFrame(std::vector<Candidate> list)
{
    for (int round = 0; round < 2; ++round) {
        // Starting from the unmoved views means a round never loses its best score. Each view adds
        // 26 neighbours, so three views make 3 + 78 candidates.
        std::vector<Candidate> out = list;
        for (const Candidate &c : list)
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (const double zoom : {0.7, 1.0, 1.4}) {
                        if (dx == 0 && dy == 0 && zoom == 1.0)
                            continue;
                        Scene s = c.scene;
                        const double w = s.view.viewWidth;
                        // Rounding follows w, the width before the zoom. For w = 3 the zoom 0.7
                        // gives 2.1 and a sideways move is 0.5, a sixth of the view.
                        s.view.viewWidth = tidy(w * zoom, w);
                        s.view.centerX = tidy(s.view.centerX + dx * w / 6.0, w);
                        s.view.centerY = tidy(s.view.centerY + dy * w / 6.0, w);
                        out.push_back(tried(s));
                    }
        keepBest(out, 3);
        list = out;
    }
    return list;
}

// The dialog defaults of a coloring entry in the scene's parameters; false when it has no dialog.
bool applyDialogDefaults(Scene &scene)
{
    Library library;
    std::string error;
    if (!library.load(resolveLibrary(libraryOf(scene.coloring), pluginDir), error))
        return false;
    // The record is filled from the scene, then select works on it, and only then is the dialog's
    // slot read from it; these steps must stay in this order.
    Record record;
    writeParams(record, scene.params, fullLayout);
    library.entry(indexOf(scene.coloring)).select(record.data());
    const PluginDialogFn dialog = library.slotDialog(record.get<PluginWord>(fullLayout.dialogSlot));
    if (!dialog)
        return false;
    if (!applyDialogSettings(dialog, record.data(), {}, error, true)) {
        std::fprintf(stderr, "preset_search: %s: %s\n", scene.coloring.c_str(), error.c_str());
        return false;
    }
    // The parameters are read back only after the dialog step succeeded, so a failure leaves them
    // as they were.
    readDialogParams(record, scene.params, fullLayout);
    return true;
}

// automatic stands first, so it wins when another source scores the same.
const ColorSource sources[] = {ColorSource::automatic, ColorSource::mean,   ColorSource::value1,
                               ColorSource::value2,    ColorSource::value3, ColorSource::pair};

// The partner coloring and colour source that show a formula's view best.
std::vector<Candidate> scanColorings(const std::vector<Candidate> &from)
{
    // The stages before this one judged views through a single coloring. Three views with 5
    // partners and 6 sources make 90 renders.
    const char *partners[] = {"stalkset:1", "stalkset:9", "stalkdim:14", "stalkbubbles:15", "stalkbubbles:9"};
    std::vector<Candidate> out;
    for (const Candidate &c : from)
        for (const char *partner : partners)
            for (const ColorSource source : sources) {
                Scene s = c.scene;
                s.coloring = partner;
                s.source = source;
                out.push_back(tried(s));
            }
    keepBest(out, 8);
    return out;
}

// The first of the best that is not flat as a thumbnail.
Scene chooseFinal(const std::vector<Candidate> &best, const std::string &entry)
{
    // The list is sorted, so the first to pass is also the best scoring one. The larger render
    // catches views whose contrast came only from coarse sampling.
    for (const Candidate &c : best)
        if (measure(c.scene, 200, 150).grey >= 0.03)
            return c.scene;
    std::fprintf(stderr, "preset_search: %s: every candidate is flat\n", entry.c_str());
    // A scene is returned even then, because the position in the output array stands for the
    // entry. The list must not be empty.
    return best.front().scene;
}

// Each stage hands a short list to the next, so costs add up instead of multiplying: 132 + 24 +
// 156 + 90 = 402 small renders, or 594 with four components.
Scene searchFormula(const std::string &entry, bool fourComponents)
{
    Scene base;
    base.formula = entry;
    base.coloring = "stalkset:1";
    std::vector<Candidate> best = scanColorings(refineFrame(scanParams(scanModes(base), fourComponents)));
    return chooseFinal(best, entry);
}

std::vector<Scene> readPresets(const std::string &path)
{
    std::ifstream in(path);
    std::vector<Scene> out;
    // A file that is not there gives no presets and no message; main complains only when no file
    // gave any.
    if (!in)
        return out;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // sceneFromJson takes text, so each item is written out again. One refused scene drops the
    // presets of the whole file.
    for (const auto &item : nlohmann::ordered_json::parse(text)) {
        Scene scene;
        std::string error;
        if (!sceneFromJson(item.dump(), scene, error)) {
            std::fprintf(stderr, "preset_search: %s: %s\n", path.c_str(), error.c_str());
            return {};
        }
        out.push_back(scene);
    }
    return out;
}

// Keeps each partner's view and formula and varies only the coloring side. partners must not be
// empty, since chooseFinal falls back on the front of the list.
Scene searchColoring(const std::string &entry, const std::vector<Scene> &partners)
{
    std::vector<Candidate> out;
    for (const Scene &partner : partners) {
        Scene s = partner;
        s.coloring = entry;
        s.source = ColorSource::automatic;
        s.settings.clear();
        const bool dialog = applyDialogDefaults(s);
        // With no dialog to supply defaults, this width and the three below are tried, so a
        // partner costs 4 renders instead of 1.
        if (!dialog)
            s.params.width = 0.05;
        out.push_back(tried(s));
        if (!dialog)
            for (const double width : {0.01, 0.25, 1.0}) {
                s.params.width = width;
                out.push_back(tried(s));
            }
    }
    keepBest(out, 4);
    // The survivors stay in the list next to their variants, at most 4 + 24 candidates.
    std::vector<Candidate> coloured = out;
    for (const Candidate &c : out)
        for (const ColorSource source : sources) {
            Scene s = c.scene;
            s.source = source;
            coloured.push_back(tried(s));
        }
    keepBest(coloured, 8);
    return chooseFinal(coloured, entry);
}

// Every scene but the last gets a comma after its closing brace, so its last line "}" becomes "
// },". No scenes give a valid empty array.
std::string arrayOf(const std::vector<Scene> &scenes)
{
    std::string out = "[\n";
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string one = sceneToJson(scenes[i]);
        size_t start = 0;
        while (start < one.size()) {
            const size_t end = one.find('\n', start);
            // This relies on the newline that ends sceneToJson's text: the closing brace is the
            // line with nothing after its newline.
            const bool last = end + 1 >= one.size();
            out += "  " + one.substr(start, end - start) + (last && i + 1 < scenes.size() ? "," : "") + "\n";
            start = end + 1;
        }
    }
    return out + "]\n";
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: preset_search PLUGINS LIB OUT.json [PRESETS_DIR] [FIRST LAST]\n");
        return 2;
    }
    pluginDir = argv[1];
    const std::string lib = argv[2];
    Library library;
    std::string error;
    if (!library.load(resolveLibrary(lib, pluginDir), error)) {
        std::fprintf(stderr, "preset_search: %s\n", error.c_str());
        return 1;
    }
    const bool formula = libraryKind(library) == LibraryKind::formula;
    // The name is compared as typed, so a path to one of these libraries does not match and gets
    // the shorter scan.
    const bool fourComponents = lib == "fractal" || lib == "loxodrome" || lib == "catalogforms";
    std::vector<Scene> partners;
    if (!formula) {
        if (argc < 5) {
            std::fprintf(stderr, "preset_search: a coloring library needs PRESETS_DIR with the formula presets\n");
            return 2;
        }
        for (const char *name : {"newtonforms", "fractal", "loxodrome", "catalogforms"}) {
            const std::vector<Scene> all = readPresets(std::string(argv[4]) + "/" + name + ".presets.json");
            // Every fourth preset: a spread of formulas without trying all of them.
            for (size_t i = 0; i < all.size(); i += 4)
                partners.push_back(all[i]);
        }
        if (partners.empty()) {
            std::fprintf(stderr, "preset_search: no formula presets in %s\n", argv[4]);
            return 1;
        }
    }
    // The range counts only when both numbers are given, so PRESETS_DIR must stand before them
    // even for a formula library. LAST is inclusive and cut to the last entry; a FIRST beyond it
    // writes an empty array.
    const int first = argc >= 7 ? std::atoi(argv[5]) : 0;
    const int last = argc >= 7 ? std::min(std::atoi(argv[6]), library.total() - 1) : library.total() - 1;
    std::vector<Scene> presets;
    for (int i = first; i <= last; ++i) {
        const std::string entry = lib + ":" + std::to_string(i);
        Scene scene = formula ? searchFormula(entry, fourComponents) : searchColoring(entry, partners);
        // The trial renders were 4:3 as well, so the chosen framing holds at this size.
        scene.view.width = 640;
        scene.view.height = 480;
        presets.push_back(scene);
        std::fprintf(stderr, "%s\n", entry.c_str());
    }
    // Opened only after the whole search, so an earlier file of this name stays as it was until
    // then.
    std::ofstream out(argv[3]);
    out << arrayOf(presets);
    return out.good() ? 0 : 1;
}
