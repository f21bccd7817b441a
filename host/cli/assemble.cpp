// fhost assemble -o OUT.png STRIP...: the strips of a split render joined into its image.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/scene/strip.h"
#include "host/util/files.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace fhost {

namespace {

struct AssembleOptions {
    std::vector<std::string> strips;
    std::string output;
};

// Checks the output target before reading any strip, copies each strip into one image-sized buffer
// and writes the image only when none is absent. The code after each fail relies on it not
// returning.
int assemble(const AssembleOptions &o)
{
    if (o.output.empty() || o.strips.empty())
        fail("assemble needs -o OUT.png and the strip files: fhost assemble -o OUT.png STRIP...");
    std::string error;
    if (!checkBinaryOutputTarget(o.output, error))
        fail(error);
    for (const std::string &path : o.strips)
        if (sameFile(path, o.output))
            fail("-o and a strip name the same file '" + shown(path) + "'");
    Strip first;
    // Indexed by strip number: the path that supplied the strip, empty until it has come. The
    // vector itself being empty is how the loop recognises the first file.
    std::vector<std::string> seen;
    std::vector<OrbitResult> results;
    for (const std::string &path : o.strips) {
        Strip s;
        if (!readStrip(path, s, error))
            fail(error);
        if (seen.empty()) {
            // The first file given, whatever its strip number, sets the scene and sizes the others
            // must match.
            first = s;
            first.results.clear();
            seen.assign(size_t(s.count), std::string());
            results.resize(size_t(s.width) * size_t(s.height));
        } else if (s.scene != first.scene || s.count != first.count || s.width != first.width || s.height != first.height) {
            fail(shown(path) + ": a strip of another render (its scene or split differs from " + shown(o.strips.front()) + "'s)");
        }
        if (!seen[size_t(s.index)].empty())
            fail(shown(path) + ": strip " + std::to_string(s.index) + " is given twice (also " + shown(seen[size_t(s.index)]) + ")");
        // The rows are worked out again from the strip number and compared with the header, so the
        // copy below lands where this strip belongs.
        int firstRow, rows;
        stripRows(s.index, s.count, s.height, firstRow, rows);
        if (firstRow != s.firstRow || rows != s.rows)
            fail(shown(path) + ": a damaged strip header (rows do not match strip " + std::to_string(s.index) + ")");
        seen[size_t(s.index)] = path;
        // Rows lie one after another: with a width of 100 and a first row of 50, the strip starts
        // at element 5000.
        std::copy(s.results.begin(), s.results.end(), results.begin() + long(size_t(firstRow) * size_t(s.width)));
    }
    std::string missing;
    int absent = 0;
    // absent counts every gap, but only 20 numbers are listed: 25 gaps give 20 numbers and then ",
    // ...".
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].empty() && ++absent <= 20)
            missing += (missing.empty() ? "" : ", ") + std::to_string(i);
    if (absent)
        fail(std::string(absent == 1 ? "strip " : "strips ") + missing + (absent > 20 ? ", ..." : "") + " of " + std::to_string(seen.size()) +
             (absent == 1 ? " is missing" : " are missing"));
    Scene scene;
    if (!sceneFromJson(first.scene, scene, error))
        fail(shown(o.strips.front()) + ": its scene: " + error);
    const std::string blocks = resolutionWarning(scene);
    if (!blocks.empty())
        say("warning: " + blocks);
    return writeImage(scene, results, o.output, 0, nullptr, first.scene);
}

}  // namespace

Command addAssembleCommand(CLI::App &app, const Globals &)
{
    CLI::App *command = addCommand(app, "assemble", "join the strips of fhost render --tile into the image: fhost assemble -o OUT.png STRIP...");
    command->footer("The strips may come in any order; every one of them is needed, each once.");
    // Shared because parsing fills the options after this function has returned; the copies in the
    // two lambdas keep the vector bound by add_option alive.
    auto o = std::make_shared<AssembleOptions>();
    command->add_option("STRIP", o->strips, "the strip files, all N of one render")->type_name("");
    addValue(*command, "-o", "OUT.png", "the image (required; - for standard output)", [o](const std::string &v) { o->output = v; });
    return {command, [o] { return assemble(*o); }};
}

}  // namespace fhost
