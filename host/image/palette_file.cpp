/*
 * Finds a palette by name or path and reads it from a colour map or a gradient file. findPalette
 * tries the built-in names first, then has paletteFile turn the text into a path and
 * readPaletteFile parse it. The first line of the file picks the format, and the parsers fill a
 * palette that reaches the caller only when the whole file was accepted. Failures return false
 * with a message in error.
 */
#include "host/image/palette_file.h"

#include "host/util/files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fhost {

namespace {

// A palette file is a few kilobytes; anything past this is not one.
constexpr size_t maxPaletteBytes = size_t(1) << 20;
constexpr int maxMapLines = 256;
constexpr int maxSegments = 4096;

const char *const paletteSuffixes[] = {".map", ".ggr"};

bool hasPaletteSuffix(const std::string &path)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    return std::find(std::begin(paletteSuffixes), std::end(paletteSuffixes), ext) != std::end(paletteSuffixes);
}

// The file's lines without their line ends (CR LF or LF); trailing empty lines dropped.
bool readLines(const std::string &path, std::vector<std::string> &lines, std::string &error)
{
    std::string text;
    if (!readSmallFile(path, maxPaletteBytes, "a palette", text, error))
        return false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // Both formats are checked by their number of lines, so blank ones at the end must not count;
    // blank ones further up stay and are refused by the parsers.
    while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string::npos)
        lines.pop_back();
    return true;
}

// Takes a line counted from 0 and shows it counted from 1. The result is false so that callers can
// return the call itself.
bool lineError(const std::string &path, size_t line, const std::string &reason, std::string &error)
{
    error = path + ": line " + std::to_string(line + 1) + ": " + reason;
    return false;
}

// A whole token as a number: no trailing letters, nothing out of range.
bool parseNumber(const std::string &token, double &value)
{
    char *end = nullptr;
    // strtod also accepts inf and nan and turns 1e999 into infinity; isfinite refuses all three.
    // value is written even when the answer is false.
    value = std::strtod(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size() && std::isfinite(value);
}

bool readMap(const std::string &path, const std::vector<std::string> &lines, Palette &palette, std::string &error)
{
    if (lines.empty())
        return lineError(path, 0, "no colour: a colour map has 1 to 256 lines of three integers 0..255", error);
    if (lines.size() > size_t(maxMapLines))
        return lineError(path, size_t(maxMapLines), "more than 256 colours", error);
    for (size_t n = 0; n < lines.size(); ++n) {
        std::istringstream words(lines[n]);
        int channel[3];
        for (int &c : channel) {
            std::string token;
            words >> token;
            // The order matters: at most three digits are left by the time stoi runs, so it cannot
            // throw. 007 passes, 0255 and -1 do not. Too few words give an empty token; words
            // after the third are ignored.
            if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos || token.size() > 3 || std::stoi(token) > 255)
                return lineError(path, n, "expected three integers 0..255 (red, green, blue), found '" + lines[n].substr(0, 40) + "'", error);
            c = std::stoi(token);
        }
        palette.stops.push_back({channel[0] / 255.0, channel[1] / 255.0, channel[2] / 255.0});
    }
    return true;
}

// A segment line: left middle right, the two RGBA colours, the blending and colouring types,
// and in newer files the two end points' colour types (foreground and background taken as
// black and white, the usual defaults). Alpha is not used: the image has none.
bool readSegment(const std::string &line, Segment &s, std::string &reason)
{
    std::istringstream words(line);
    std::vector<double> v;
    for (std::string token; words >> token;) {
        double x;
        if (!parseNumber(token, x)) {
            reason = std::string("'").append(token, 0, 20).append("' is not a number");
            return false;
        }
        v.push_back(x);
    }
    if (v.size() != 13 && v.size() != 15) {
        reason = "a segment has 13 or 15 numbers, this line " + std::to_string(v.size());
        return false;
    }
    s.left = v[0], s.middle = v[1], s.right = v[2];
    if (!(0.0 <= s.left && s.left <= s.middle && s.middle <= s.right && s.right <= 1.0)) {
        reason = "positions must rise from left through middle to right within 0..1";
        return false;
    }
    s.from = {v[3], v[4], v[5]};
    s.to = {v[7], v[8], v[9]};
    auto whole = [](double x, int top) { return x == std::floor(x) && x >= 0 && x <= top; };
    // The first two ranges match the enumerators of Blend (0 to 5) and Blending (0 to 2), which
    // the casts below rely on; a new enumerator needs its bound raised here.
    if (!whole(v[11], 5) || !whole(v[12], 2) || (v.size() == 15 && (!whole(v[13], 4) || !whole(v[14], 4)))) {
        reason = "blending type 0..5, colouring type 0..2 and end point types 0..4 expected";
        return false;
    }
    s.blend = Blend(int(v[11]));
    s.blending = Blending(int(v[12]));
    if (v.size() == 15) {
        const Srgb foreground{0.0, 0.0, 0.0}, background{1.0, 1.0, 1.0};
        // Type 0 keeps the colour read from the line, 1 and 2 replace it with black, 3 and 4 with
        // white. The pairs hold pointers, so the write reaches s.
        for (auto [type, colour] : {std::pair{v[13], &s.from}, std::pair{v[14], &s.to}})
            if (type != 0.0)
                *colour = type <= 2.0 ? foreground : background;
    }
    return true;
}

bool readGradient(const std::string &path, const std::vector<std::string> &lines, Palette &palette, std::string &error)
{
    size_t n = 1;
    if (n < lines.size() && lines[n].rfind("Name:", 0) == 0)
        ++n;
    double count = 0;
    if (n >= lines.size() || !parseNumber(lines[n], count) || count != std::floor(count) || count < 1 || count > maxSegments)
        return lineError(path, std::min(n, lines.size()), "expected the number of segments (1 to 4096)", error);
    const size_t first = n + 1;
    if (lines.size() != first + size_t(count))
        return lineError(path, std::min(lines.size(), first + size_t(count)),
                         "the gradient has " + std::to_string(size_t(count)) + " segments, the file " +
                             std::to_string(lines.size() > first ? lines.size() - first : 0) + " lines of them",
                         error);
    for (size_t i = first; i < lines.size(); ++i) {
        Segment s;
        std::string reason;
        if (!readSegment(lines[i], s, reason))
            return lineError(path, i, reason, error);
        // segmentsAt searches from the front and depends on this order. Only left ends are
        // compared, so gaps and overlaps are let through.
        if (!palette.segments.empty() && s.left < palette.segments.back().left)
            return lineError(path, i, "segments must be in order of position", error);
        palette.segments.push_back(s);
    }
    return true;
}

}  // namespace

bool readPaletteFile(const std::string &path, Palette &palette, std::string &error)
{
    std::vector<std::string> lines;
    if (!readLines(path, lines, error))
        return false;
    // Filled aside and moved over at the end, so palette keeps its old value when reading fails.
    // An empty file goes to readMap, which reports it.
    Palette read;
    read.name = std::filesystem::path(path).stem().string();
    const bool gradient = !lines.empty() && lines[0] == "GIMP Gradient";
    if (!(gradient ? readGradient(path, lines, read, error) : readMap(path, lines, read, error)))
        return false;
    palette = std::move(read);
    return true;
}

std::vector<std::string> paletteNames(const std::string &pluginDir)
{
    std::vector<std::string> shipped;
    std::error_code ec;
    // With ec, a missing directory gives an empty loop instead of an exception, leaving just the
    // built-in names. Files named like a built-in palette are left out, since findPalette resolves
    // that name to the built-in one.
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(pluginDir) / "palettes", ec))
        if (entry.is_regular_file(ec) && hasPaletteSuffix(entry.path().string()) && !findBuiltinPalette(entry.path().stem().string()))
            shipped.push_back(entry.path().stem().string());
    std::sort(shipped.begin(), shipped.end());
    // unique removes only equal neighbours, hence the sort first; fire.map and fire.ggr yield one
    // name.
    shipped.erase(std::unique(shipped.begin(), shipped.end()), shipped.end());
    std::vector<std::string> names;
    for (const Palette &p : builtinPalettes())
        names.push_back(p.name);
    names.insert(names.end(), shipped.begin(), shipped.end());
    return names;
}

// Gives an empty string for no text, a built-in name or a name without a file. Text with a slash
// or a palette suffix is returned as a path without checking that it exists; a bare name is tried
// in the palettes directory as .map, then as .ggr.
std::string paletteFile(const std::string &text, const std::string &pluginDir)
{
    if (text.empty() || findBuiltinPalette(text))
        return "";
    if (text.find_first_of("/\\") != std::string::npos || hasPaletteSuffix(text))
        return text;
    for (const char *suffix : paletteSuffixes) {
        const std::filesystem::path shipped = std::filesystem::path(pluginDir) / "palettes" / (text + suffix);
        std::error_code ec;
        if (std::filesystem::is_regular_file(shipped, ec))
            return shipped.string();
    }
    return "";
}

bool findPalette(const std::string &text, const std::string &pluginDir, Palette &palette, bool &builtin, std::string &error)
{
    // A built-in palette is only flagged: palette stays untouched, and the caller has to fetch the
    // built-in one by name.
    builtin = findBuiltinPalette(text) != nullptr;
    if (builtin)
        return true;
    const std::string file = paletteFile(text, pluginDir);
    if (!file.empty())
        return readPaletteFile(file, palette, error);
    error = "unknown palette '" + text + "' (fhost render --palette help)";
    return false;
}

}  // namespace fhost
