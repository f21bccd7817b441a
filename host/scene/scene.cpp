/*
 * Saves a Scene as one JSON object and reads it back from a file, from standard input or from the
 * text inside a PNG image. A table maps most keys to a kind of value and to the members behind it,
 * and writing and reading both walk it; version, fhost, colorSource and map are handled by hand.
 * Every way of reading ends in sceneFromJson, which checks syntax, version, fields, unknown keys,
 * ranges and library names in turn. It fills a separate Scene and assigns it last, so a refused
 * document leaves the caller's scene unchanged.
 */
#include "host/scene/scene.h"

#include "host/image/png_text.h"
#include "host/util/files.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fhost {

namespace {

using Json = nlohmann::ordered_json;

// The parser's reason without its exception tag: "[json.exception.parse_error.101] parse error ..."
std::string jsonReason(const std::exception &e)
{
    const std::string what = e.what();
    // Without a tag the whole message is kept; otherwise the two characters "] " are skipped along
    // with it.
    const size_t tag = what.find("] ");
    return tag == std::string::npos ? what : what.substr(tag + 2);
}

enum class Kind { text, real, integer, realPair, intPair, optionalRealPair, textList, stops, segments };

// One key of the scene file and where its value lives. Pairs use both accessors.
struct Field {
    const char *key;
    Kind kind;
    // readField and writeField cast these untyped pointers by kind alone, so a row's kind must
    // match the type of its member; the compiler cannot check that.
    void *(*first)(Scene &);
    void *(*second)(Scene &);
    bool later = false;  // added after the first scenes were saved: may be missing, keeping the default
};

#define AT(expr) [](Scene &s) -> void * { return &s.expr; }

// The keys are written in this order, since the JSON type keeps the order of insertion. A new key
// needs true in the last column, or scenes saved before it are refused for missing it.
const Field fields[] = {
    {"formula", Kind::text, AT(formula), nullptr},
    {"coloring", Kind::text, AT(coloring), nullptr},
    {"size", Kind::intPair, AT(view.width), AT(view.height)},
    {"center", Kind::realPair, AT(view.centerX), AT(view.centerY)},
    {"viewWidth", Kind::real, AT(view.viewWidth), nullptr},
    {"julia", Kind::optionalRealPair, AT(view.juliaX), AT(view.juliaY)},
    {"z0", Kind::realPair, AT(view.z0x), AT(view.z0y), true},
    {"maxiter", Kind::integer, AT(params.maxiter), nullptr},
    {"bailout", Kind::real, AT(params.bailout), nullptr},
    {"width", Kind::real, AT(params.width), nullptr},
    {"magnify", Kind::real, AT(params.magnify), nullptr},
    {"param2", Kind::real, AT(params.param2), nullptr},
    {"param3", Kind::real, AT(params.param3), nullptr},
    {"modeCode", Kind::real, AT(params.modeCode), nullptr},
    {"intParam", Kind::integer, AT(params.intParam), nullptr},
    {"algebra", Kind::integer, AT(params.algebraSelector), nullptr},
    {"z34", Kind::realPair, AT(params.z3), AT(params.z4)},
    {"c34", Kind::realPair, AT(params.c3), AT(params.c4)},
    {"derivativeOffset", Kind::real, AT(params.derivativeOffset), nullptr},
    {"hostPair", Kind::realPair, AT(params.hostPair[0]), AT(params.hostPair[1])},
    {"palette", Kind::text, AT(palette), nullptr},
    {"density", Kind::real, AT(density), nullptr},
    {"offset", Kind::real, AT(offset), nullptr},
    {"settings", Kind::textList, AT(settings), nullptr},
    {"aa", Kind::integer, AT(aa), nullptr, true},
    {"inside", Kind::text, AT(inside), nullptr, true},
    {"gamma", Kind::real, AT(gamma), nullptr, true},
    {"brightness", Kind::real, AT(brightness), nullptr, true},
    {"cycle", Kind::text, AT(cycle), nullptr, true},
    {"depth", Kind::integer, AT(depth), nullptr, true},
    // A file palette's colours, written only for one: a scene never names a palette file.
    {"paletteStops", Kind::stops, AT(filePalette.stops), nullptr, true},
    {"paletteSegments", Kind::segments, AT(filePalette.segments), nullptr, true},
};

#undef AT

// Has to list every key sceneToJson writes outside the table; one left out here would make fhost
// refuse its own scenes.
bool knownKey(const std::string &key)
{
    for (const Field &f : fields)
        if (key == f.key)
            return true;
    return key == "colorSource" || key == "map" || key == "version" || key == "fhost";
}

// An integral value is written as an integer, so that 10000 reads as 10000 rather than 10000.0;
// any other value in the shortest form that reads back to the same double.
Json real(double v)
{
    // Below this bound the conversion to a 64-bit integer is exact. Negative zero stays a double,
    // since an integer would lose its sign.
    if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0 && !(v == 0.0 && std::signbit(v)))
        return Json(int64_t(v));
    return Json(v);
}

// Accepts integers too, which it must, because real writes 3.0 as 3.
bool readReal(const Json &j, double &out)
{
    if (!j.is_number())
        return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// The value must be written as an integer: 10 is taken, while 10.0 parses as a floating point
// number and is refused.
bool readInt(const Json &j, int &out)
{
    if (!j.is_number_integer() || j.get<int64_t>() < INT32_MIN || j.get<int64_t>() > INT32_MAX)
        return false;
    out = int(j.get<int64_t>());
    return true;
}

// The size is tested before the items are touched. On false the first member may already be
// changed, which does no harm because the caller drops its scene.
bool readPair(const Json &j, bool (*read)(const Json &, double &), void *a, void *b)
{
    return j.is_array() && j.size() == 2 && read(j[0], *static_cast<double *>(a)) && read(j[1], *static_cast<double *>(b));
}

bool readIntPair(const Json &j, void *a, void *b)
{
    return j.is_array() && j.size() == 2 && readInt(j[0], *static_cast<int *>(a)) && readInt(j[1], *static_cast<int *>(b));
}

// A stop as "#rrggbb": the files' colours are 8-bit, so the text is exact.
Json writeStop(const Srgb &c)
{
    // Room for "#", six digits and the closing zero. Rounding undoes the division in readStops:
    // 128 is stored as 128 / 255, and 255 times that rounds back to 128, written as 80.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", unsigned(std::lround(c.r * 255)), unsigned(std::lround(c.g * 255)),
                  unsigned(std::lround(c.b * 255)));
    return hex;
}

// Takes 1 to 256 colours. An empty list is refused, and sceneToJson leaves the key out instead of
// writing one.
bool readStops(const Json &j, std::vector<Srgb> &stops)
{
    stops.clear();
    if (!j.is_array() || j.empty() || j.size() > 256)
        return false;
    for (const Json &item : j) {
        Rgb c;
        // The length is tested as well, so only the seven characters of the "#rrggbb" form can
        // pass.
        if (!item.is_string() || item.get<std::string>().size() != 7 || !parseColour(item.get<std::string>(), c))
            return false;
        stops.push_back({c.r / 255.0, c.g / 255.0, c.b / 255.0});
    }
    return true;
}

// A segment as [left, middle, right, r, g, b, r, g, b, blend, blending].
Json writeSegment(const Segment &g)
{
    return Json::array({real(g.left), real(g.middle), real(g.right), real(g.from.r), real(g.from.g), real(g.from.b), real(g.to.r),
                        real(g.to.g), real(g.to.b), int(g.blend), int(g.blending)});
}

// Takes 1 to 4096 segments of 11 items: nine reals, then two integers for the enums. The list is
// filled as the items pass, so it is incomplete on false.
bool readSegments(const Json &j, std::vector<Segment> &segments)
{
    segments.clear();
    if (!j.is_array() || j.empty() || j.size() > 4096)
        return false;
    for (const Json &item : j) {
        double v[9];
        int blend, blending;
        // Both integers are checked against the enums' limits before they are cast. An enumerator
        // placed after step or hsvClockwise would be refused until the limit here moves with it.
        if (!item.is_array() || item.size() != 11 || !readInt(item[9], blend) || !readInt(item[10], blending) || blend < 0 ||
            blend > int(Blend::step) || blending < 0 || blending > int(Blending::hsvClockwise))
            return false;
        for (size_t k = 0; k < 9; ++k)
            if (!readReal(item[k], v[k]))
                return false;
        // Positions must rise within 0..1, and segments must come in order of their left ends.
        // After a segment starting at 0.4, one starting at 0.3 is refused, while a gap between two
        // segments is allowed.
        if (!(0.0 <= v[0] && v[0] <= v[1] && v[1] <= v[2] && v[2] <= 1.0) || (!segments.empty() && v[0] < segments.back().left))
            return false;
        segments.push_back({v[0], v[1], v[2], {v[3], v[4], v[5]}, {v[6], v[7], v[8]}, Blend(blend), Blending(blending)});
    }
    return true;
}

bool readField(const Field &f, const Json &j, Scene &s)
{
    void *a = f.first(s);
    void *b = f.second ? f.second(s) : nullptr;
    switch (f.kind) {
    case Kind::text:
        if (!j.is_string())
            return false;
        *static_cast<std::string *>(a) = j.get<std::string>();
        return true;
    case Kind::real: return readReal(j, *static_cast<double *>(a));
    case Kind::integer: return readInt(j, *static_cast<int *>(a));
    case Kind::realPair: return readPair(j, readReal, a, b);
    case Kind::intPair: return readIntPair(j, a, b);
    case Kind::optionalRealPair:
        // null means Mandelbrot mode and needs no pair; any other value turns Julia mode on and
        // must hold both constants.
        s.view.julia = !j.is_null();
        return !s.view.julia || readPair(j, readReal, a, b);
    case Kind::textList: {
        auto &list = *static_cast<std::vector<std::string> *>(a);
        list.clear();
        if (!j.is_array())
            return false;
        for (const Json &item : j) {
            if (!item.is_string())
                return false;
            list.push_back(item.get<std::string>());
        }
        return true;
    }
    case Kind::stops: return readStops(j, *static_cast<std::vector<Srgb> *>(a));
    case Kind::segments: return readSegments(j, *static_cast<std::vector<Segment> *>(a));
    }
    return false;
}

Json writeField(const Field &f, Scene &s)
{
    void *a = f.first(s);
    void *b = f.second ? f.second(s) : nullptr;
    switch (f.kind) {
    case Kind::text: return *static_cast<std::string *>(a);
    case Kind::real: return real(*static_cast<double *>(a));
    case Kind::integer: return *static_cast<int *>(a);
    case Kind::realPair: return Json::array({real(*static_cast<double *>(a)), real(*static_cast<double *>(b))});
    case Kind::intPair: return Json::array({*static_cast<int *>(a), *static_cast<int *>(b)});
    case Kind::optionalRealPair:
        // Outside Julia mode the constants are left out and a JSON null takes their place, which
        // readField understands.
        return s.view.julia ? Json::array({real(*static_cast<double *>(a)), real(*static_cast<double *>(b))}) : Json();
    case Kind::textList: return *static_cast<std::vector<std::string> *>(a);
    case Kind::stops: {
        Json list = Json::array();
        for (const Srgb &c : *static_cast<std::vector<Srgb> *>(a))
            list.push_back(writeStop(c));
        return list;
    }
    case Kind::segments: {
        Json list = Json::array();
        for (const Segment &g : *static_cast<std::vector<Segment> *>(a))
            list.push_back(writeSegment(g));
        return list;
    }
    }
    return Json();
}

}  // namespace

std::string sceneToJson(const Scene &scene)
{
    // The accessors need a Scene that is not const, hence the copy.
    Scene s = scene;
    Json doc = Json::object();
    doc["version"] = sceneVersion;
    doc["fhost"] = suiteVersion;  // which fhost wrote it; not read back
    for (const Field &f : fields) {
        const Json value = writeField(f, s);
        // Without a file palette both lists are empty and their keys are left out. Reading needs
        // that, since readStops and readSegments refuse empty lists.
        if (!((f.kind == Kind::stops || f.kind == Kind::segments) && value.empty()))
            doc[f.key] = value;
    }
    doc["colorSource"] = colorSourceName(scene.source);
    doc["map"] = valueMapName(scene.map);
    // One key per line, each value on its line: readable and easy to compare.
    std::string out = "{\n";
    // dump without an indent keeps even a list of segments on one line. The text ends in a newline
    // after the brace, which the preset search relies on when it joins scenes into an array.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        out.append("  ").append(Json(it.key()).dump()).append(": ").append(it.value().dump()).append(std::next(it) == doc.end() ? "\n" : ",\n");
    return out.append("}\n");
}

bool sceneFromJson(const std::string &document, Scene &scene, std::string &error)
{
    // A scene is one flat object: anything nested deeper is refused as soon as it is seen, and a
    // key given twice is refused rather than one of its values silently chosen.
    std::set<std::string> seen;
    // The deepest valid value is a number in a segment: object, list, segment, so depth 3 and
    // within the limit. Keys are collected at depth 1 only, the level of the scene's own keys.
    // Throwing stops the parser at once, and std::length_error is not one of the library's
    // exceptions, so it has its own catch below.
    const auto strict = [&seen](int depth, Json::parse_event_t event, Json &parsed) {
        if (depth > 4)
            throw std::length_error("nested too deeply");
        if (event == Json::parse_event_t::key && depth == 1 && !seen.insert(parsed.get<std::string>()).second)
            throw std::length_error("duplicate key \"" + parsed.get<std::string>() + "\"");
        return true;
    };
    Json root;
    try {
        root = Json::parse(document, strict);
    } catch (const Json::exception &e) {
        error = jsonReason(e);
        return false;
    } catch (const std::length_error &e) {
        error = e.what();
        return false;
    }
    if (!root.is_object()) {
        error = "a scene is a JSON object";
        return false;
    }
    const auto version = root.find("version");
    // A scene without a version is accepted; one that has it must give an integer of at least 1.
    if (version != root.end() && (!version->is_number_integer() || version->get<int64_t>() < 1)) {
        error = "key \"version\" has a value of the wrong kind";
        return false;
    }
    // Tested before the fields, so a scene from a newer fhost is refused for its version and not
    // for some key this one does not know.
    if (version != root.end() && version->get<int64_t>() > sceneVersion) {
        error = "the scene is of format version " + std::to_string(version->get<int64_t>()) + ", newer than this fhost reads (" +
                std::to_string(sceneVersion) + ")";
        return false;
    }
    if (const auto writer = root.find("fhost"); writer != root.end() && !writer->is_string()) {
        error = "key \"fhost\" has a value of the wrong kind";
        return false;
    }
    // Starts with the defaults, which is what a missing later key keeps.
    Scene s;
    for (const Field &f : fields) {
        const auto j = root.find(f.key);
        if (j == root.end() && f.later)
            continue;
        if (j == root.end()) {
            error = std::string("missing key \"").append(f.key).append("\"");
            return false;
        }
        if (!readField(f, *j, s)) {
            error = std::string("key \"").append(f.key).append("\" has a value of the wrong kind");
            return false;
        }
    }
    // Without this a misspelt optional key, say "gama", would be ignored and the default used in
    // silence. The name is cut to 200 characters to keep the message short.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!knownKey(it.key())) {
            error = "unknown key \"" + it.key().substr(0, 200) + "\"";
            return false;
        }
    // Only whether the colour parses matters here; the value itself is not used.
    Rgb insideColour;
    // The ranges the command line enforces, so a scene cannot ask for what an option would refuse.
    const struct {
        const char *key;
        bool ok;
    } ranges[] = {
        {"size", s.view.width >= 1 && s.view.width <= 16384 && s.view.height >= 1 && s.view.height <= 16384},
        {"viewWidth", s.view.viewWidth > 0},
        {"maxiter", s.params.maxiter >= 1 && s.params.maxiter <= 100000000},
        {"aa", s.aa >= 1 && s.aa <= 8},
        {"inside", s.inside == "palette" || parseColour(s.inside, insideColour)},
        {"gamma", s.gamma > 0},
        {"brightness", s.brightness >= 0},
        {"cycle", s.cycle == "repeat" || s.cycle == "mirror"},
        {"depth", s.depth == 8 || s.depth == 16},
        {"palette", findBuiltinPalette(s.palette) != nullptr || !s.filePalette.stops.empty() || !s.filePalette.segments.empty()},
        {"paletteSegments", s.filePalette.stops.empty() || s.filePalette.segments.empty()},
    };
    // Rows are tried in order and the first failure is reported. An unknown palette name passes if
    // the scene brings its own colours, but stops and segments together are refused.
    for (const auto &range : ranges)
        if (!range.ok) {
            error = std::string("key \"").append(range.key).append("\" is out of range");
            return false;
        }
    // Scenes are shared: a library in one is a name from the plugins folder, never a path.
    for (const char *key : {"formula", "coloring"}) {
        const std::string &entry = key[0] == 'f' ? s.formula : s.coloring;
        // The part before the last colon: "fractal:3" gives "fractal", while "../fractal:3" is
        // refused for its dots and slash. The zero byte is searched for apart, because a C string
        // of forbidden characters cannot contain one.
        const std::string lib = entry.substr(0, entry.rfind(':'));
        if (lib.empty() || lib.find_first_of("/\\.") != std::string::npos || lib.find('\0') != std::string::npos) {
            error = std::string("key \"") + key + "\" must name a library of the plugins folder, not a path";
            return false;
        }
    }
    const auto source = root.find("colorSource");
    if (source == root.end() || !source->is_string() || !parseColorSource(source->get<std::string>(), s.source)) {
        error = "key \"colorSource\" is missing or not auto, mean, 1, 2, 3 or 1+2";
        return false;
    }
    // Scenes from before the value maps are linear.
    const auto map = root.find("map");
    // A missing key leaves the default map in place, but a present one must name a known map.
    if (map != root.end() && (!map->is_string() || !parseValueMap(map->get<std::string>(), s.map))) {
        error = "key \"map\" is not linear, log or histogram";
        return false;
    }
    // The palette's name is saved once, under "palette", so a file palette gets it back from
    // there.
    if (!s.filePalette.stops.empty() || !s.filePalette.segments.empty())
        s.filePalette.name = s.palette;
    scene = s;
    return true;
}

namespace {

// A scene piped in, as --save-scene - writes it: JSON only, since an image is read by its chunks.
bool readSceneFromInput(Scene &scene, std::string &error)
{
    // One byte more than allowed is asked for, so an input that is too long shows itself by
    // filling the buffer. A shorter one ends early, and gcount tells how much really came.
    std::string text(maxSceneBytes + 1, '\0');
    std::cin.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(std::cin.gcount()));
    // Each failing branch sets its own message and falls through to the false at the end; only the
    // last branch returns true.
    if (text.size() > maxSceneBytes)
        error = "standard input: larger than a scene can be (1 MiB)";
    else if (text.compare(0, 4, "\x89PNG") == 0)
        error = "standard input: an image; give --scene the image's file name";
    else if (!sceneFromJson(text, scene, error))
        error = "standard input: " + error;
    else
        return true;
    return false;
}

}  // namespace

bool readScene(const std::string &path, Scene &scene, std::string &error)
{
    // Comes first, because this path stands for a stream and must not be opened or probed as a
    // file.
    if (isStandardInput(path))
        return readSceneFromInput(scene, error);
    // An image fhost wrote carries its scene.
    if (isPngFile(path)) {
        std::string text;
        // The size limit for a scene file applies to the embedded text as well. Errors of the two
        // file readers are passed on as they are, while those of sceneFromJson get the path put in
        // front.
        if (!readPngText(path, sceneKeyword, maxSceneBytes, text, error))
            return false;
        if (!sceneFromJson(text, scene, error)) {
            error = path + ": its scene: " + error;
            return false;
        }
        return true;
    }
    std::string text;
    if (!readSmallFile(path, maxSceneBytes, "a scene", text, error))
        return false;
    if (!sceneFromJson(text, scene, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool writeScene(const std::string &path, const Scene &scene, std::string &error)
{
    return writeTextFile(path, sceneToJson(scene), error);
}

}  // namespace fhost
