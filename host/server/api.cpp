/*
 * Answers the server's requests: each reply function checks the query and body it is given and
 * returns a Reply holding JSON or, for a render, a PNG. Render and orbit requests bring a scene
 * and share readSceneRequest; the two dialog replies share loadColoring and startingParams, open
 * the coloring's dialog on a record and report its fields or the values it stored. The library,
 * dialog and orbit replies hold libraryCalls while they run library code, and renderReply does not
 * take it. Errors go out through errorReply as JSON with a status, or through fail.
 */
#include "host/server/api.h"

#include "host/cli/scene_run.h"
#include "host/dialog/session.h"
#include "host/dialog/terminal.h"
#include "host/engine/kind.h"
#include "host/engine/layout.h"
#include "host/image/flatness.h"
#include "host/image/palette_file.h"
#include "host/image/png_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

namespace fhost {

namespace {

using Json = nlohmann::ordered_json;

// The dialog and orbit routes call the libraries loaded once by name (the same module for every
// request), whose module storage must not see two calls at once; renders use private copies.
std::mutex libraryCalls;

// Entry names and descriptions are 8-bit texts: each byte becomes the code point of the same
// number, so the text arrives as the library gives it, trailing blanks and line breaks kept.
std::string utf8(const char *text)
{
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        if (*p < 0x80) {
            out += char(*p);
        } else {
            // Two bytes cover 0x80 to 0xff: 0xe9 gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9.
            // Without this, dump would throw on a byte that is not valid UTF-8.
            out += char(0xc0 | (*p >> 6));
            out += char(0x80 | (*p & 0x3f));
        }
    }
    return out;
}

Reply jsonReply(const Json &j)
{
    Reply r;
    r.body = j.dump();
    return r;
}

// An absent key and an empty value give the same empty text; where the difference matters,
// startingParams asks query.count.
std::string queryValue(const Query &query, const std::string &key)
{
    const auto at = query.find(key);
    return at == query.end() ? std::string() : at->second;
}

// LIB:ENTRY with LIB a plain name of the plugins folder: a request never names a path.
bool plainEntry(const std::string &text)
{
    // Splits at the first colon, so a second one lands among the digits and is refused, as are an
    // empty side, a dot or a slash: stalkset:13 passes, ../stalkset:1 and stalkset: do not.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || text.size() > 80)
        return false;
    auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    return std::all_of(text.begin(), text.begin() + long(colon), isName) && std::all_of(text.begin() + long(colon) + 1, text.end(), isDigit);
}

// The coloring a dialog route names, loaded; fails (400) for anything else.
void loadColoring(const Query &query, const std::string &pluginDir, EntryChoice &choice)
{
    const std::string text = queryValue(query, "coloring");
    // The form is checked before loading, because loading a library can already run its code; the
    // kind is asked once it is loaded.
    if (!plainEntry(text))
        fail("coloring: '" + shown(text) + "' is not LIB:ENTRY with LIB a library of the plugins folder");
    loadEntry("coloring", text, pluginDir, choice);
    if (libraryKind(choice.library) != LibraryKind::coloring)
        fail("coloring: " + shown(text) + " is not a coloring library");
}

// The record fields a dialog edits, under the scene's keys.
const struct {
    // Shared by startingParams and dialogApplyReply, so the keys read from a query and the keys in
    // the answer stay the same. intParam is an int and is handled beside the loops.
    const char *key;
    double OrbitParams::*real;
} dialogReals[] = {{"width", &OrbitParams::width},
                   {"magnify", &OrbitParams::magnify},
                   {"param2", &OrbitParams::param2},
                   {"param3", &OrbitParams::param3},
                   {"modeCode", &OrbitParams::modeCode}};

// The entry's starting record: its preset's, with the fields the query gives over it.
OrbitParams startingParams(const Query &query, const std::string &pluginDir)
{
    OrbitParams params = presetStart("", queryValue(query, "coloring"), pluginDir).params;
    // A field missing from the query keeps the preset's value; one given with an empty value still
    // goes to parseReal.
    for (const auto &field : dialogReals)
        if (query.count(field.key))
            params.*field.real = parseReal(field.key, queryValue(query, field.key));
    if (query.count("intParam"))
        params.intParam = int(parseInt("intParam", queryValue(query, "intParam"), INT32_MIN, INT32_MAX));
    return params;
}

// Lists the inputs in the order of s.inputs(), which dialogReply relies on when it adds the
// defaults by position.
Json dialogFields(DialogSession &s)
{
    Json fields = Json::array();
    for (const DialogInput &in : s.inputs()) {
        Json choices = Json::array();
        for (const std::string &c : s.choices(in.id))
            choices.push_back(utf8(c.c_str()));
        fields.push_back({{"label", utf8(in.label.c_str())},
                          {"kind", in.combo ? "combo" : "edit"},
                          {"choices", choices},
                          {"value", utf8(s.text(in.id).c_str())},
                          {"hint", utf8(in.hint.c_str())},
                          {"limit", in.textLimit}});
    }
    return fields;
}

bool parseCount(const std::string &text, long lo, long hi, int &out)
{
    // Digits only, so signs and blanks are refused, and at most five, so strtol cannot overflow.
    // out is set even when the range test then fails: 20000 is stored before false is returned for
    // a limit of 16384.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    out = int(v);
    return v >= lo && v <= hi;
}

// The scene of a render or orbit request, at the query's size.
Reply readSceneRequest(const Query &query, const std::string &body, Scene &scene)
{
    // Returns an empty Reply on success; callers test the body, which an error reply never leaves
    // empty. The query's size replaces the scene's own, so the scene may have been saved at
    // another size.
    int width = 0, height = 0;
    std::string error;
    if (!parseSize(queryValue(query, "width"), queryValue(query, "height"), width, height, error))
        return errorReply(400, error);
    if (!sceneFromJson(body, scene, error))
        return errorReply(400, "scene: " + error);
    if (scene.view.julia && (scene.view.z0x != 0 || scene.view.z0y != 0))
        return errorReply(400, "scene: in Julia mode the pixel is the starting z, so z0 must be 0,0");
    scene.view.width = width;
    scene.view.height = height;
    return {};
}

}  // namespace

Reply errorReply(int status, const std::string &message, const std::string &field)
{
    Json j = {{"error", message}};
    if (!field.empty())
        j["field"] = field;
    Reply r = jsonReply(j);
    r.status = status;
    return r;
}

bool parseSize(const std::string &w, const std::string &h, int &width, int &height, std::string &error)
{
    if (!parseCount(w, 1, 16384, width) || !parseCount(h, 1, 16384, height)) {
        error = "width and height must be whole numbers from 1 to 16384, not '" + shown(w) + "' and '" + shown(h) + "'";
        return false;
    }
    // The limit on each side alone would allow 16384 x 16384, 268435456 pixels. 16384 x 1024 is
    // exactly the limit and passes.
    if (int64_t(width) * int64_t(height) > 16777216) {
        error = "width x height " + w + "x" + h + " is more than 16777216 pixels";
        return false;
    }
    return true;
}

Reply librariesReply(const std::string &pluginDir)
{
    std::vector<std::string> files;
    std::string error;
    if (!pluginFilesIn(pluginDir, files, error))
        return errorReply(500, "the plugins folder: " + error);
    std::lock_guard<std::mutex> lock(libraryCalls);
    Json libraries = Json::array();
    for (const std::string &file : files) {
        EntryChoice choice;
        // A file that does not load is left out of the list instead of failing the whole reply.
        if (!choice.library.load(file, error))
            continue;
        const bool coloring = libraryKind(choice.library) == LibraryKind::coloring;
        Json entries = Json::array();
        for (int i = 0; i < choice.library.total(); ++i) {
            choice.entry = i;
            Record record;
            // A formula library is never asked for a dialog, because && stops at coloring. The
            // record is new for each entry, so nothing carries over from the one before.
            const bool dialog = coloring && selectForDialog(choice, OrbitParams{}, record) != nullptr;
            entries.push_back({{"index", i},
                               {"name", utf8(choice.library.entry(i).name)},
                               {"description", utf8(choice.library.entry(i).description)},
                               {"hasDialog", dialog}});
        }
        libraries.push_back({{"name", choice.library.name()}, {"kind", coloring ? "coloring" : "formula"}, {"entries", entries}});
    }
    return jsonReply(libraries);
}

Reply palettesReply(const std::string &pluginDir)
{
    Json palettes = Json::array();
    for (const std::string &name : paletteNames(pluginDir)) {
        Scene scene;
        bool builtin = false;
        std::string error;
        if (!findPalette(name, pluginDir, scene.filePalette, builtin, error))
            continue;  // a shipped file that does not read is left out, as --palette would refuse it
        scene.palette = name;
        // Takes the keys from the scene writer itself, so the page gets the palette just as a
        // saved scene holds it. scene.palette must be set first, since it is one of the keys; a
        // key the writer left out stays out.
        const Json written = Json::parse(sceneToJson(scene));
        Json keys = Json::object();
        for (const char *key : {"palette", "paletteStops", "paletteSegments"})
            if (written.contains(key))
                keys[key] = written[key];
        palettes.push_back({{"name", utf8(name.c_str())}, {"scene", keys}});
    }
    return jsonReply(palettes);
}

Reply presetReply(const std::string &pluginDir, const Query &query)
{
    const std::string formula = queryValue(query, "formula"), coloring = queryValue(query, "coloring");
    // One of the two may be empty, but what is given must be a plain entry before presetStart sees
    // it.
    for (const std::string *entry : {&formula, &coloring})
        if (!entry->empty() && !plainEntry(*entry))
            return errorReply(400, "'" + shown(*entry) + "' is not LIB:ENTRY with LIB a library of the plugins folder");
    if (formula.empty() && coloring.empty())
        return errorReply(400, "preset needs formula=LIB:ENTRY or coloring=LIB:ENTRY");
    const Scene start = presetStart(formula, coloring, pluginDir);
    Reply r;
    r.body = sceneToJson(plainScene(start, pluginDir));
    return r;
}

namespace {

Reply noDialog(const Query &query) { return errorReply(404, shown(queryValue(query, "coloring")) + " has no parameter dialog"); }

}  // namespace

Reply dialogReply(const std::string &pluginDir, const Query &query)
{
    EntryChoice coloring;
    loadColoring(query, pluginDir, coloring);
    std::lock_guard<std::mutex> lock(libraryCalls);
    Record record;
    const PluginDialogFn dialog = selectForDialog(coloring, startingParams(query, pluginDir), record);
    if (!dialog)
        return noDialog(query);
    Json shown = Json::object();
    // The answers are collected inside the callback, where the session is at hand. The current
    // texts must be read before Default is pressed, which can change them.
    driveDialog(dialog, record.data(), [&](DialogSession &s) {
        shown["caption"] = utf8(s.caption().c_str());
        shown["fields"] = dialogFields(s);
        // Each field's text after Default, so the page's Default shows what the dialog's does.
        s.press(1000);
        size_t k = 0;
        for (const DialogInput &in : s.inputs())
            shown["fields"][k++]["default"] = utf8(s.text(in.id).c_str());
    });
    // Without a run of the callback, shown is still empty.
    if (!shown.contains("fields"))
        return errorReply(500, "the parameter dialog could not be shown");
    return jsonReply(shown);
}

Reply dialogApplyReply(const std::string &pluginDir, const Query &query, const std::string &body)
{
    EntryChoice coloring;
    loadColoring(query, pluginDir, coloring);
    Json typed;
    try {
        typed = Json::parse(body);
    } catch (const std::exception &e) {
        return errorReply(400, std::string("the body is not JSON: ") + e.what());
    }
    if (!typed.is_object())
        return errorReply(400, "the body must be an object {\"LABEL\": \"typed text\", ...}");
    std::vector<std::string> settings;
    // ordered_json keeps the body's order, so the settings are handed on as the page lists them.
    // "Magnify:" with the text "2.5" becomes "Magnify:=2.5", the form a scene's settings have.
    for (const auto &[label, text] : typed.items()) {
        if (!text.is_string())
            return errorReply(400, "the text typed into '" + shown(label) + "' must be a string", label);
        settings.push_back(label + "=" + text.get<std::string>());
    }
    const OrbitParams start = startingParams(query, pluginDir);
    std::lock_guard<std::mutex> lock(libraryCalls);
    Record record;
    const PluginDialogFn dialog = selectForDialog(coloring, start, record);
    if (!dialog)
        return noDialog(query);
    std::string error, field;
    if (!applyDialogSettings(dialog, record.data(), settings, error, true, &field))
        return errorReply(422, error, field);
    // Begins as a copy of start, so whatever readDialogParams does not write keeps its starting
    // value.
    OrbitParams stored = start;
    readDialogParams(record, stored, fullLayout);
    Json values = Json::object();
    for (const auto &f : dialogReals)
        values[f.key] = stored.*f.real;
    values["intParam"] = stored.intParam;
    return jsonReply(values);
}

Reply renderReply(const std::string &pluginDir, const Query &query, const std::string &body, const std::atomic<bool> *cancel)
{
    Scene scene;
    Reply bad = readSceneRequest(query, body, scene);
    if (!bad.body.empty())
        return bad;
    // A preview: the same view at a quarter of the width and height, one sample a pixel.
    if (queryValue(query, "preview") == "1") {
        // 1000 x 600 becomes 250 x 150, a sixteenth of the pixels; max keeps a side under 4 pixels
        // from becoming 0.
        scene.view.width = std::max(1, scene.view.width / 4);
        scene.view.height = std::max(1, scene.view.height / 4);
        scene.aa = 1;
    }
    RunOptions run;
    run.quiet = true;
    run.cancel = cancel;
    std::string error;
    run.error = &error;
    std::vector<OrbitResult> results;
    // Counts sample rows, not pixel rows: 600 pixels high with aa 3 is 1800 rows. A failure with
    // the cancel flag set is answered with 409, any other with the run's error text. cancel may be
    // null.
    if (renderRows(scene, run, pluginDir, 0, scene.sampleView().height, results) != 0)
        return cancel && cancel->load() ? errorReply(409, "cancelled: a newer view replaced this one") : errorReply(500, error);
    const Picture picture = sceneImage(scene, results, 0, nullptr);
    char *bytes = nullptr;
    size_t size = 0;
    std::FILE *png = open_memstream(&bytes, &size);
    if (!png)
        return errorReply(500, "no memory for the image");
    const bool ok = writePngStream(png, scene.view.width, scene.view.height, scene.depth, picture.pixels, 0, sceneToJson(plainScene(scene, pluginDir)));
    // open_memstream sets bytes and size only at a flush or close, so fclose comes before the
    // copy, and the buffer must be freed here. ok is tested after that, so a failed encoding does
    // not leak it.
    std::fclose(png);
    Reply r;
    r.type = "image/png";
    r.body.assign(bytes, size);
    std::free(bytes);
    if (!ok)
        return errorReply(500, "the image could not be encoded");
    r.flat = picture.flat;
    r.blocks = resolutionWarning(scene);
    return r;
}

Reply orbitReply(const std::string &pluginDir, const Query &query, const std::string &body)
{
    Scene scene;
    Reply bad = readSceneRequest(query, body, scene);
    if (!bad.body.empty())
        return bad;
    // The bounds are the query's size, which readSceneRequest has already put into the view.
    const int column = int(parseInt("x", queryValue(query, "x"), 0, scene.view.width - 1));
    const int row = int(parseInt("y", queryValue(query, "y"), 0, scene.view.height - 1));
    EntryChoice formula, coloring;
    loadEntry("formula", scene.formula, pluginDir, formula);
    loadEntry("coloring", scene.coloring, pluginDir, coloring);
    if (libraryKind(formula.library) != LibraryKind::formula || libraryKind(coloring.library) != LibraryKind::coloring)
        return errorReply(400, "scene: the formula and the coloring must be a formula and a coloring library");
    std::lock_guard<std::mutex> lock(libraryCalls);
    OrbitDriver driver(formula.library, formula.entry, coloring.library, coloring.entry);
    driver.params = scene.params;
    // Julia mode is taken from the view, whatever flag the scene's parameters hold; the parameters
    // are in place before select and begin are called.
    driver.params.juliaFlag = scene.view.julia ? 1 : 0;
    driver.select();
    driver.begin(pixelInput(scene.view, column, row));
    // A drawn orbit of more points than this is a filled blot; the count says how long it ran.
    constexpr size_t maxPoints = 5000;
    Json points = Json::array();
    auto z = [&] {
        // z lies in the record as two doubles at bytes 0 and 8. JSON has no infinity or NaN, which
        // an escaping orbit can reach, so those become 0.
        const double x = driver.record.get<double>(0), y = driver.record.get<double>(8);
        points.push_back({std::isfinite(x) ? x : 0.0, std::isfinite(y) ? y : 0.0});
    };
    // The starting point goes in before any step, so a list under the cap has one point more than
    // the calls to step.
    z();
    bool going = driver.canStep();
    while (going) {
        going = driver.step();
        if (points.size() < maxPoints)
            z();
    }
    const OrbitResult result = driver.finish();
    driver.release();
    return jsonReply({{"points", points}, {"iterations", result.iterations}, {"escaped", result.escaped}});
}

}  // namespace fhost
