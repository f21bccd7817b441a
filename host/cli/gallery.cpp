// fhost gallery LIB -o DIR: one thumbnail per entry of a library, each rendered with a default
// partner, on one HTML page.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/engine/kind.h"
#include "host/util/files.h"
#include "host/util/progress.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fhost {

namespace {

// One pass over the bytes, so the ampersand of an inserted entity is not escaped again. Dropping
// the carriage return makes a CR LF pair a single break. Both kinds of quote are covered, so the
// result also fits inside an attribute, and other bytes pass unchanged, to be read in the charset
// pageHead declares.
std::string htmlEscape(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r': break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out;
}

// A file name as a relative URL: everything but unreserved characters percent-encoded.
std::string urlEncode(const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        // A negative char would be invalid for isalnum and would index outside hex. As unsigned,
        // byte 0xE9 gives 14 and 9, written %E9.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~')
            out += c;
        else
            out += std::string("%") + hex[u >> 4] + hex[u & 15];
    }
    return out;
}

// Filled by the option callbacks during parsing, then read by gallery. lib is a vector so that
// gallery itself can word the error for none or several. An empty partner leaves the choice to the
// preset or the plain default, and large keeps View's own initial size unless --large is given.
struct GalleryOptions {
    std::vector<std::string> lib;
    std::string partner, folder;
    View thumb, large;
    int maxiter = 0;  // 0: each preset's own
    bool noPreset = false, noLarge = false;
    RunOptions run;
};

// A word for the shell: quoted unless it is plainly safe.
std::string shellWord(const std::string &word)
{
    // An empty word counts as not plain, so it becomes a pair of quotes instead of vanishing from
    // the command.
    bool plain = !word.empty();
    for (const char c : word)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_.,:/=+", c));
    if (plain)
        return word;
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Entry i's scene: render's own start, the preset (with --partner over the preset's partner),
// or with --no-preset the bare defaults.
Scene entryScene(const GalleryOptions &o, bool formula, const std::string &self, const Globals &globals)
{
    Scene scene;
    if (o.noPreset) {
        // The entry takes the side its library's kind dictates; the partner takes the other, with
        // the plain default when none was given.
        scene.formula = formula ? self : !o.partner.empty() ? o.partner : plainFormula;
        scene.coloring = formula ? (!o.partner.empty() ? o.partner : plainColoring) : self;
    } else {
        scene = formula ? presetStart(self, o.partner, globals.pluginDir) : presetStart(o.partner, self, globals.pluginDir);
    }
    if (o.maxiter > 0)
        scene.params.maxiter = o.maxiter;
    return scene;
}

// The command that renders entry i's larger image from the gallery's folder.
std::string largeCommand(const GalleryOptions &o, bool formula, const std::string &self, const std::string &image,
                         const Globals &globals)
{
    // Must stay in step with entryScene: an option that changes the scene there has to appear here
    // too, or the printed command renders a different image. For entry 3 of a formula library demo
    // with no other options it reads fhost render --formula demo:3 --size 640x480 -o
    // demo-3-large.png, given a large size of 640x480.
    std::string line = "fhost";
    // The folder is made absolute because the command is run from the gallery's folder, where a
    // relative path would point elsewhere.
    if (globals.pluginDir != defaultPluginDir())
        line += " --plugins " + shellWord(std::filesystem::absolute(globals.pluginDir).string());
    line += std::string(" render ") + (formula ? "--formula " : "--coloring ") + shellWord(self);
    if (!o.partner.empty())
        line += std::string(formula ? " --coloring " : " --formula ") + shellWord(o.partner);
    if (o.noPreset)
        line += " --no-preset";
    if (o.maxiter > 0)
        line += " --maxiter " + std::to_string(o.maxiter);
    return line + " --size " + std::to_string(o.large.width) + "x" + std::to_string(o.large.height) + " -o " + shellWord(image);
}

// Leaves the body open; gallery appends the figures and the closing tags. Once the page has
// loaded, the script counts images that decoded and those that did not, and stores the totals in
// the body's data-loaded and data-broken attributes.
std::string pageHead(const std::string &title, int thumbnailWidth)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>" + htmlEscape(title) +
           "</title>\n<style>body{font-family:sans-serif;background:#111;color:#ddd}figure{display:inline-block;"
           "vertical-align:top;width:" + std::to_string(thumbnailWidth) + "px;margin:8px}pre.entry{white-space:pre-wrap;"
           "overflow-wrap:break-word;margin:4px 0}p.description,p.view{font-size:small;margin:0;overflow-wrap:break-word}"
           "code.command{display:block;font-size:x-small;color:#9c9;user-select:all;overflow-wrap:anywhere;margin-top:4px}</style>\n"
           "<script>addEventListener('load',function(){var ok=0,bad=0;for(const i of document.images)"
           "(i.complete&&i.naturalWidth>0)?ok++:bad++;document.body.dataset.loaded=ok;document.body.dataset.broken=bad;})"
           "</script></head>\n<body><h1>" + htmlEscape(title) + "</h1>\n";
}

// Arguments are checked and the library is loaded before the folder is made, so a mistyped library
// name leaves no empty folder behind. The page is built in memory while the entries render and is
// written last.
int gallery(GalleryOptions &o, const Globals &globals)
{
    if (o.lib.size() != 1)
        fail(std::string(o.lib.empty() ? "gallery needs a library" : "gallery takes one library") + ": fhost gallery LIB -o DIR");
    if (o.folder.empty())
        fail("gallery needs -o DIR");
    Library library;
    loadLibrary(o.lib[0], globals.pluginDir, library);
    // Every kind other than formula is handled as a coloring from here on.
    const bool formula = libraryKind(library) == LibraryKind::formula;
    std::error_code ec;
    if (std::filesystem::exists(o.folder, ec) && !std::filesystem::is_directory(o.folder, ec))
        fail(shown(o.folder) + ": is a file, not a folder (-o DIR is the gallery's folder)");
    // Missing parent folders are created too, and a folder that already exists is no error. The
    // call resets ec, so nothing left from the checks above is reported.
    std::filesystem::create_directories(o.folder, ec);
    if (ec)
        fail(shown(o.folder) + ": cannot be created (" + ec.message() + ")");

    // A library given as a relative path is named from the gallery's folder in its commands.
    const bool isPath = o.lib[0].find_first_of("/\\.") != std::string::npos;
    // A bare name stays as it is, to be looked up in the plugins folder. Run from /work,
    // libs/demo.dll becomes /work/libs/demo.dll.
    const std::string lib = isPath ? std::filesystem::absolute(o.lib[0]).string() : o.lib[0];
    std::string html = pageHead(library.name(), o.thumb.width);
    for (int i = 0; i < library.total(); ++i) {
        const std::string self = lib + ":" + std::to_string(i);
        Scene scene = entryScene(o, formula, self, globals);
        // Image names come from the loaded library's name rather than the argument, which may be a
        // whole path.
        const std::string stem = library.name() + "-" + std::to_string(i);
        const std::string image = stem + ".png", largeImage = stem + "-large.png";
        // Copied before rendering, so the caption quotes the view the scene started with.
        const View preset = scene.view;
        scene.view.width = o.thumb.width;
        scene.view.height = o.thumb.height;
        int status = renderScene(scene, (std::filesystem::path(o.folder) / image).string(), o.run, globals.pluginDir);
        // The larger image reuses the scene with only its pixel size changed, and is tried only
        // once the thumbnail has succeeded.
        if (status == 0 && !o.noLarge) {
            scene.view.width = o.large.width;
            scene.view.height = o.large.height;
            status = renderScene(scene, (std::filesystem::path(o.folder) / largeImage).string(), o.run, globals.pluginDir);
        }
        // The first failed render ends the run before index.html is written; images already
        // finished stay in the folder.
        if (status != 0)
            return status;
        char index[16];
        std::snprintf(index, sizeof index, "%3d", i);
        char view[160];
        // The forced sign joins the two parts of the centre: -0.5 and 0.25 print as -0.5+0.25i.
        std::snprintf(view, sizeof view, "centre %.6g%+.6gi, width %.6g%s", preset.centerX, preset.centerY, preset.viewWidth,
                      preset.julia ? ", Julia mode" : "");
        // URL encoding has to come first: done the other way round, the & and ; of an HTML entity
        // would be percent-encoded into the file name.
        const std::string thumbnail = "<img src=\"" + htmlEscape(urlEncode(image)) + "\" width=\"" + std::to_string(o.thumb.width) +
                                      "\" height=\"" + std::to_string(o.thumb.height) + "\" alt=\"entry " + std::to_string(i) + "\">";
        // Without larger images the thumbnail carries no link, as its target would not exist. The
        // caption names the partner actually used, read from the opposite side of the scene.
        html += "<figure>" + (o.noLarge ? thumbnail : "<a href=\"" + htmlEscape(urlEncode(largeImage)) + "\">" + thumbnail + "</a>") +
                "<figcaption><pre class=\"entry\">" + index + "  &quot;" + htmlEscape(library.entry(i).name) +
                "&quot;</pre><p class=\"description\">" + htmlEscape(library.entry(i).description) + "</p><p class=\"view\">with " +
                htmlEscape(formula ? scene.coloring : scene.formula) + "; " + view + "</p><code class=\"command\">" +
                htmlEscape(largeCommand(o, formula, self, largeImage, globals)) + "</code></figcaption></figure>\n";
        // The carriage return makes each count overwrite the last; output that is not a terminal
        // gets no counter.
        if (isTerminal(stderr))
            std::fprintf(stderr, "\r%d of %d entries", i + 1, library.total());
    }
    if (isTerminal(stderr))
        std::fprintf(stderr, "\n");
    html += "</body></html>\n";
    const std::string page = (std::filesystem::path(o.folder) / "index.html").string();
    std::string error;
    // By now every image the page refers to has been rendered. A failed write is a failed run,
    // status 1, not a usage error.
    if (!writeTextFile(page, html, error))
        return runFailed(error);
    std::printf("%s\n", page.c_str());
    return 0;
}

}  // namespace

// addSize, addMaxiter and addThreads keep plain references into the shared options, so the
// returned run function holds the pointer that keeps them alive. globals is held by reference and
// read only when the command runs, after --plugins has been parsed.
Command addGalleryCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "gallery", "every entry of a library on one HTML page: fhost gallery LIB -o DIR");
    auto o = std::make_shared<GalleryOptions>();
    o->thumb.width = 200;
    o->thumb.height = 150;
    o->run.quiet = true;
    command->add_option("LIB", o->lib, "a library name from the plugins folder, or a path")->type_name("");
    addValue(*command, "-o", "DIR", "folder for index.html and the images (required)", [o](const std::string &v) { o->folder = v; });
    addValue(*command, "--partner", "LIB:ENTRY", "the entry each one is rendered with (each preset's own)",
             [o](const std::string &v) { o->partner = v; });
    addSize(*command, "thumbnail size (200x150)", 4096, o->thumb);
    addValue(*command, "--large", "WxH", "size of the larger image each thumbnail links to (640x480)", [o](const std::string &v) {
        const size_t x = v.find('x');
        if (x == std::string::npos)
            fail("--large: '" + shown(v) + "' should be WxH");
        // 800x600 gives 800 and 600, while 800x leaves an empty height that parseInt refuses.
        o->large.width = int(parseInt("--large", v.substr(0, x), 1, 16384));
        o->large.height = int(parseInt("--large", v.substr(x + 1), 1, 16384));
    });
    command->add_flag("--no-large", o->noLarge, "no larger images: the page shows the command that renders each");
    addMaxiter(*command, "iteration limit (each preset's own)", o->maxiter);
    command->add_flag("--no-preset", o->noPreset, "the bare defaults with the partner, as render --no-preset");
    addThreads(*command, o->run.threads);
    return {command, [o, &globals] { return gallery(*o, globals); }};
}

}  // namespace fhost
