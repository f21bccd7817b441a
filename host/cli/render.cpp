// fhost render: one image of a formula entry with a coloring entry.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"

#include <cstdint>
#include <memory>

namespace fhost {

namespace {

struct RenderOptions {
    Scene scene;
    std::string output, sceneOut;
    RunOptions run;
};

int renderCommand(RenderOptions &o, const Globals &globals)
{
    Scene &scene = o.scene;
    if (scene.formula.empty() || scene.coloring.empty() || o.output.empty())
        fail("render needs --formula, --coloring and -o (see fhost render --help)");
    applySettings(scene, globals.pluginDir);
    if (!o.sceneOut.empty()) {
        std::string error;
        if (!writeScene(o.sceneOut, scene, error))
            return runFailed(error);
    }
    return renderScene(scene, o.output, o.run, globals.pluginDir);
}

// Every option of render. --scene comes first: option values are applied in this order once the
// line is parsed, so the other options change the scene wherever they stand.
void addRenderOptions(CLI::App &c, RenderOptions &o)
{
    Scene &scene = o.scene;
    View &view = scene.view;
    OrbitParams &params = scene.params;
    addValue(c, "--scene", "FILE", "start from a saved scene; the other options change it", [&](const std::string &v) {
        std::string error;
        if (!readScene(v, scene, error))
            fail(error);
    });
    addValue(c, "--formula", "LIB:ENTRY", "formula entry (required)", [&](const std::string &v) { scene.formula = v; });
    addValue(c, "--coloring", "LIB:ENTRY", "coloring entry (required)", [&](const std::string &v) { scene.coloring = v; });
    addValue(c, "-o", "FILE.png", "output image (required)", [&](const std::string &v) { o.output = v; });
    addValue(c, "--save-scene", "FILE", "save everything that reproduces this image as JSON", [&](const std::string &v) { o.sceneOut = v; });
    c.add_option_function<std::vector<std::string>>(
         "--set", [&](const std::vector<std::string> &v) { scene.settings.insert(scene.settings.end(), v.begin(), v.end()); },
         "a coloring parameter typed into its dialog, the others at the dialog's defaults (repeatable)")
        ->type_name("LABEL=TEXT")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    addSize(c, "image size in pixels (640x480)", 16384, view);
    addValue(c, "--center", "X,Y", "centre of the view (-0.5,0)", [&](const std::string &v) { parseRealPair("--center", v, view.centerX, view.centerY); });
    addValue(c, "--view-width", "W", "width of the view in the plane (3)", [&](const std::string &v) {
        view.viewWidth = parseReal("--view-width", v);
        if (!(view.viewWidth > 0))
            fail("--view-width: " + v + " must be above 0");
    });
    addValue(c, "--julia", "X,Y", "Julia mode with this constant c", [&](const std::string &v) {
        view.julia = true;
        parseRealPair("--julia", v, view.juliaX, view.juliaY);
    });
    addMaxiter(c, "iteration limit (200)", params.maxiter);
    addValue(c, "--bailout", "B", "escape when |z|^2 exceeds B (4)", [&](const std::string &v) { params.bailout = parseReal("--bailout", v); });
    addValue(c, "--width", "W", "first real parameter: stalk or trap width, epsilon (0.05)", [&](const std::string &v) { params.width = parseReal("--width", v); });
    addValue(c, "--magnify", "M", "magnify parameter (1)", [&](const std::string &v) { params.magnify = parseReal("--magnify", v); });
    addValue(c, "--param2", "P", "second real parameter (0)", [&](const std::string &v) { params.param2 = parseReal("--param2", v); });
    addValue(c, "--param3", "P", "third real parameter (0)", [&](const std::string &v) { params.param3 = parseReal("--param3", v); });
    addValue(c, "--mode-code", "M", "packed mode code (0)", [&](const std::string &v) { params.modeCode = parseReal("--mode-code", v); });
    addValue(c, "--int-param", "N", "integer parameter: skip or frequency (0)",
             [&](const std::string &v) { params.intParam = int(parseInt("--int-param", v, INT32_MIN, INT32_MAX)); });
    addValue(c, "--algebra", "N", "four-component algebra: 2 quaternion, 4 alternate, other default (0)",
             [&](const std::string &v) { params.algebraSelector = int(parseInt("--algebra", v, INT32_MIN, INT32_MAX)); });
    addValue(c, "--z34", "Z,W", "third and fourth components of the starting z (0,0)", [&](const std::string &v) { parseRealPair("--z34", v, params.z3, params.z4); });
    addValue(c, "--c34", "Z,W", "third and fourth components of c (0,0)", [&](const std::string &v) { parseRealPair("--c34", v, params.c3, params.c4); });
    addValue(c, "--derivative-offset", "D", "added by the Halley steps (0)",
             [&](const std::string &v) { params.derivativeOffset = parseReal("--derivative-offset", v); });
    addValue(c, "--palette", "NAME", "ember, ocean, gray or rainbow (ember)", [&](const std::string &v) {
        if (!findPalette(v))
            fail("--palette: unknown palette '" + v + "'");
        scene.palette = v;
    });
    addValue(c, "--color-source", "S", "mapped result: auto, mean, 1, 2, 3, or 1+2 as two axes (auto: the mean unless it is flat)",
             [&](const std::string &v) {
                 if (!parseColorSource(v, scene.source))
                     fail("--color-source: '" + v + "' is not auto, mean, 1, 2, 3 or 1+2");
             });
    addValue(c, "--density", "D", "palette cycles per unit of the value; 0 stretches the image's range (0)",
             [&](const std::string &v) { scene.density = parseReal("--density", v); });
    addValue(c, "--offset", "O", "palette offset in cycles (0)", [&](const std::string &v) { scene.offset = parseReal("--offset", v); });
    addThreads(c, o.run.threads);
    addValue(c, "--lanes", "K", "orbits each thread advances in turn (1)", [&](const std::string &v) { o.run.lanes = int(parseInt("--lanes", v, 1, maxLanes)); });
    c.add_flag("--stats", o.run.stats, "print pixels, iterations, time and speed");
    c.add_flag("--quiet", o.run.quiet, "no progress bar");
}

}  // namespace

Command addRenderCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "render", "render an image: fhost render --formula LIB:ENTRY --coloring LIB:ENTRY -o FILE.png");
    auto o = std::make_shared<RenderOptions>();
    addRenderOptions(*command, *o);
    return {command, [o, &globals] { return renderCommand(*o, globals); }};
}

}  // namespace fhost
