/*
 * Turns a Scene into JSON text and back, and saves and loads that text as a file. One table ties
 * each key to a kind of value and to the members holding it; writing and reading both walk this
 * table, so a new plain value needs only a new row. The colour source is the one key handled
 * outside it. Reading fills a fresh Scene, checks its ranges and hands it over only when
 * everything has passed, so a failed read leaves the caller's scene unchanged.
 */
#include "host/scene.h"

#include "host/files.h"
#include "host/json.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fhost {

namespace {

enum class Kind { text, real, integer, realPair, intPair, optionalRealPair, textList };

// One key of the scene file and where its value lives. Pairs use both accessors.
struct Field {
    const char *key;
    Kind kind;
    // The pointers are untyped, and readField and writeField cast them by kind alone. A row whose
    // kind does not match its member's type still compiles, but then reads and writes memory as
    // the wrong type. The second accessor is null for kinds with a single value.
    void *(*first)(Scene &);
    void *(*second)(Scene &);
};

// A lambda without captures converts to a plain function pointer, which is what the table stores.
#define AT(expr) [](Scene &s) -> void * { return &s.expr; }

const Field fields[] = {
    {"formula", Kind::text, AT(formula), nullptr},
    {"coloring", Kind::text, AT(coloring), nullptr},
    {"size", Kind::intPair, AT(view.width), AT(view.height)},
    {"center", Kind::realPair, AT(view.centerX), AT(view.centerY)},
    {"viewWidth", Kind::real, AT(view.viewWidth), nullptr},
    {"julia", Kind::optionalRealPair, AT(view.juliaX), AT(view.juliaY)},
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
};

#undef AT

// With 17 significant digits any finite double reads back as the same value, at the price of texts
// such as 0.10000000000000001 for 0.1.
std::string real(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Built by appending: g++ 12 warns falsely (-Wrestrict) on "literal" + std::string temporaries.
std::string pairText(const std::string &a, const std::string &b)
{
    std::string out = "[";
    out.append(a).append(", ").append(b).append("]");
    return out;
}

bool readReal(const Json &j, double &out)
{
    if (j.kind != Json::Kind::number || !std::isfinite(j.number))
        return false;
    out = j.number;
    return true;
}

// Takes 3.0 as 3 but refuses 3.5. The bound is tested before the cast, since converting a double
// outside int's range is undefined; it is symmetric, so -2147483648 is refused as well.
bool readInt(const Json &j, int &out)
{
    if (j.kind != Json::Kind::number || j.number != std::floor(j.number) || std::fabs(j.number) > 2147483647.0)
        return false;
    out = int(j.number);
    return true;
}

// On false the scene may be half changed, for example when only the second item of a pair is no
// number. sceneFromJson reads into a scene of its own and drops it then.
bool readField(const Field &f, const Json &j, Scene &s)
{
    void *a = f.first(s);
    void *b = f.second ? f.second(s) : nullptr;
    const bool pair = j.kind == Json::Kind::array && j.items.size() == 2;
    switch (f.kind) {
    case Kind::text:
        if (j.kind != Json::Kind::string)
            return false;
        *static_cast<std::string *>(a) = j.text;
        return true;
    case Kind::real: return readReal(j, *static_cast<double *>(a));
    case Kind::integer: return readInt(j, *static_cast<int *>(a));
    case Kind::realPair: return pair && readReal(j.items[0], *static_cast<double *>(a)) && readReal(j.items[1], *static_cast<double *>(b));
    case Kind::intPair: return pair && readInt(j.items[0], *static_cast<int *>(a)) && readInt(j.items[1], *static_cast<int *>(b));
    case Kind::optionalRealPair:
        // null means Mandelbrot mode and leaves the constants at their defaults; anything else
        // turns Julia mode on and must be a pair of numbers.
        s.view.julia = j.kind != Json::Kind::null;
        return !s.view.julia || (pair && readReal(j.items[0], *static_cast<double *>(a)) && readReal(j.items[1], *static_cast<double *>(b)));
    case Kind::textList:
        if (j.kind != Json::Kind::array)
            return false;
        static_cast<std::vector<std::string> *>(a)->clear();
        for (const Json &item : j.items) {
            if (item.kind != Json::Kind::string)
                return false;
            static_cast<std::vector<std::string> *>(a)->push_back(item.text);
        }
        return true;
    }
    return false;
}

std::string writeField(const Field &f, Scene &s)
{
    void *a = f.first(s);
    void *b = f.second ? f.second(s) : nullptr;
    switch (f.kind) {
    case Kind::text: return jsonQuote(*static_cast<std::string *>(a));
    case Kind::real: return real(*static_cast<double *>(a));
    case Kind::integer: return std::to_string(*static_cast<int *>(a));
    case Kind::realPair: return pairText(real(*static_cast<double *>(a)), real(*static_cast<double *>(b)));
    case Kind::intPair: return pairText(std::to_string(*static_cast<int *>(a)), std::to_string(*static_cast<int *>(b)));
    case Kind::optionalRealPair:
        // The constants are not saved while Julia mode is off, so they do not survive a round trip
        // then.
        return s.view.julia ? pairText(real(*static_cast<double *>(a)), real(*static_cast<double *>(b))) : "null";
    case Kind::textList: {
        std::string out = "[";
        // The text starts as "[", one character long, so only the items after the first get a
        // comma before them.
        for (const std::string &t : *static_cast<std::vector<std::string> *>(a))
            out.append(out.size() > 1 ? ", " : "").append(jsonQuote(t));
        return out.append("]");
    }
    }
    return "null";
}

}  // namespace

std::string sceneToJson(const Scene &scene)
{
    // The accessors take a Scene that is not const, so writing works on a copy.
    Scene s = scene;
    std::string out = "{\n";
    for (const Field &f : fields)
        out.append("  ").append(jsonQuote(f.key)).append(": ").append(writeField(f, s)).append(",\n");
    // This key closes the object, which is why every field above can end in a comma.
    return out.append("  \"colorSource\": ").append(jsonQuote(colorSourceName(scene.source))).append("\n}\n");
}

bool sceneFromJson(const std::string &document, Scene &scene, std::string &error)
{
    Json root;
    if (!parseJson(document, root, error))
        return false;
    if (root.kind != Json::Kind::object) {
        error = "a scene is a JSON object";
        return false;
    }
    Scene s;
    // Each key of the table is required. Keys outside it are passed over without an error.
    for (const Field &f : fields) {
        const Json *j = root.find(f.key);
        if (!j) {
            error = std::string("missing key \"").append(f.key).append("\"");
            return false;
        }
        if (!readField(f, *j, s)) {
            error = std::string("key \"").append(f.key).append("\" has a value of the wrong kind");
            return false;
        }
    }
    // The ranges the command line enforces, so a scene cannot ask for what an option would refuse.
    const struct {
        const char *key;
        bool ok;
    } ranges[] = {
        {"size", s.view.width >= 1 && s.view.width <= 16384 && s.view.height >= 1 && s.view.height <= 16384},
        {"viewWidth", s.view.viewWidth > 0},
        {"maxiter", s.params.maxiter >= 1 && s.params.maxiter <= 100000000},
        {"palette", findPalette(s.palette) != nullptr},
    };
    // The first row that fails names the key in the message, so the order of the rows decides
    // which of several bad values is reported.
    for (const auto &range : ranges)
        if (!range.ok) {
            error = std::string("key \"").append(range.key).append("\" is out of range");
            return false;
        }
    const Json *source = root.find("colorSource");
    if (!source || source->kind != Json::Kind::string || !parseColorSource(source->text, s.source)) {
        error = "key \"colorSource\" is missing or not auto, mean, 1, 2, 3 or 1+2";
        return false;
    }
    scene = s;
    return true;
}

bool readScene(const std::string &path, Scene &scene, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!sceneFromJson(text.str(), scene, error)) {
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
