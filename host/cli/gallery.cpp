// fhost gallery LIB -o DIR: one thumbnail per entry of a library, each rendered with a default
// partner, on one HTML page.
#include "host/cli/commands.h"

#include "host/cli/scene_run.h"
#include "host/engine/kind.h"
#include "host/util/files.h"
#include "host/util/progress.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fhost {

namespace {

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
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~')
            out += c;
        else
            out += std::string("%") + hex[u >> 4] + hex[u & 15];
    }
    return out;
}

struct GalleryOptions {
    std::vector<std::string> lib;
    std::string partner, folder;
    Scene base;
    RunOptions run;
};

std::string pageHead(const std::string &title, int thumbnailWidth)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>" + htmlEscape(title) +
           "</title>\n<style>body{font-family:sans-serif;background:#111;color:#ddd}figure{display:inline-block;"
           "vertical-align:top;width:" + std::to_string(thumbnailWidth) + "px;margin:8px}pre.entry{white-space:pre-wrap;word-break:break-all;"
           "margin:4px 0}p.description{font-size:small;margin:0}</style>\n"
           "<script>addEventListener('load',function(){var ok=0,bad=0;for(const i of document.images)"
           "(i.complete&&i.naturalWidth>0)?ok++:bad++;document.body.dataset.loaded=ok;document.body.dataset.broken=bad;})"
           "</script></head>\n<body><h1>" + htmlEscape(title) + "</h1>\n";
}

int gallery(GalleryOptions &o, const Globals &globals)
{
    if (o.lib.size() != 1)
        fail("gallery needs a library: fhost gallery LIB -o DIR");
    if (o.folder.empty())
        fail("gallery needs -o DIR");
    Library library;
    loadLibrary(o.lib[0], globals.pluginDir, library);
    const bool formula = libraryKind(library) == LibraryKind::formula;
    const std::string partner = !o.partner.empty() ? o.partner : formula ? "stalkset:1" : "newtonforms:0";
    std::error_code ec;
    std::filesystem::create_directories(o.folder, ec);
    if (ec)
        fail(shown(o.folder) + ": cannot be created (" + ec.message() + ")");

    const View &thumb = o.base.view;
    std::string html = pageHead(library.name(), thumb.width);
    for (int i = 0; i < library.total(); ++i) {
        Scene scene = o.base;
        const std::string self = o.lib[0] + ":" + std::to_string(i);
        scene.formula = formula ? self : partner;
        scene.coloring = formula ? partner : self;
        if (!formula)
            applySettings(scene, globals.pluginDir, true);
        const std::string image = library.name() + "-" + std::to_string(i) + ".png";
        const int status = renderScene(scene, (std::filesystem::path(o.folder) / image).string(), o.run, globals.pluginDir);
        if (status != 0)
            return status;
        char index[16];
        std::snprintf(index, sizeof index, "%3d", i);
        html += "<figure><img src=\"" + htmlEscape(urlEncode(image)) + "\" width=\"" + std::to_string(thumb.width) + "\" height=\"" +
                std::to_string(thumb.height) + "\" alt=\"entry " + std::to_string(i) + "\"><figcaption><pre class=\"entry\">" +
                index + "  &quot;" + htmlEscape(library.entry(i).name) + "&quot;</pre><p class=\"description\">" +
                htmlEscape(library.entry(i).description) + "</p></figcaption></figure>\n";
        if (isTerminal(stderr))
            std::fprintf(stderr, "\r%d of %d entries", i + 1, library.total());
    }
    if (isTerminal(stderr))
        std::fprintf(stderr, "\n");
    html += "</body></html>\n";
    const std::string page = (std::filesystem::path(o.folder) / "index.html").string();
    std::string error;
    if (!writeTextFile(page, html, error))
        return runFailed(error);
    std::printf("%s\n", page.c_str());
    return 0;
}

}  // namespace

Command addGalleryCommand(CLI::App &app, const Globals &globals)
{
    CLI::App *command = addCommand(app, "gallery", "every entry of a library on one HTML page: fhost gallery LIB -o DIR");
    auto o = std::make_shared<GalleryOptions>();
    o->base.view.width = 200;
    o->base.view.height = 150;
    o->base.params.maxiter = 100;
    o->run.quiet = true;
    command->add_option("LIB", o->lib, "a library name from the plugins folder, or a path")->type_name("");
    addValue(*command, "-o", "DIR", "folder for index.html and the images (required)", [o](const std::string &v) { o->folder = v; });
    addValue(*command, "--partner", "LIB:ENTRY", "the entry each one is rendered with (stalkset:1 or newtonforms:0)",
             [o](const std::string &v) { o->partner = v; });
    addSize(*command, "thumbnail size (200x150)", 4096, o->base.view);
    addMaxiter(*command, "iteration limit (100)", o->base.params.maxiter);
    addThreads(*command, o->run.threads);
    return {command, [o, &globals] { return gallery(*o, globals); }};
}

}  // namespace fhost
