/*
 * Writes a strip as one binary file and reads it back: a 36-byte header, the scene's JSON, 40
 * bytes a pixel and an 8-byte checksum. writeStrip and readStrip go through put and take in the
 * same field order, so a change to one needs the same change in the other. The numbers are copied
 * in the machine's own byte order. stripRows is separate arithmetic that divides an image's rows
 * among the strips.
 */
#include "host/scene/strip.h"

#include "host/scene/scene.h"
#include "host/util/files.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fhost {

namespace {

const char magic[8] = {'F', 'H', 'S', 'T', 'R', 'I', 'P', '1'};
constexpr size_t headerBytes = sizeof magic + 7 * 4;  // magic, six numbers, the scene's length
constexpr size_t resultBytes = 40;                    // iterations, escaped, 3 zero bytes, 4 doubles
constexpr uint32_t maxStripPixels = uint32_t(1) << 26;

// FNV-1a of the first size bytes.
uint64_t checksum(const std::string &bytes, size_t size)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return h;
}

template <class T> void put(std::string &out, T v)
{
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}

// Reads at the cursor and moves it on without checking for the end, so readStrip settles the sizes
// first. memcpy, because the scene's length can leave the values unaligned.
template <class T> T take(const std::string &in, size_t &at)
{
    T v;
    std::memcpy(&v, in.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

}  // namespace

void stripRows(int index, int count, int height, int &firstRow, int &rows)
{
    // Each strip starts where the one before ends, so no row is lost or doubled: 10 rows over 3
    // strips start at 0, 3 and 6 and hold 3, 3 and 4. With more strips than rows some hold none.
    // The product is taken in 64 bits, so it cannot overflow.
    firstRow = int(int64_t(index) * height / count);
    rows = int(int64_t(index + 1) * height / count) - firstRow;
}

bool writeStrip(const std::string &path, const Strip &strip, std::string &error)
{
    std::string out(magic, sizeof magic);
    for (int v : {strip.index, strip.count, strip.width, strip.height, strip.firstRow, strip.rows})
        put(out, uint32_t(v));
    put(out, uint32_t(strip.scene.size()));
    out += strip.scene;
    for (const OrbitResult &r : strip.results) {
        put(out, int32_t(r.iterations));
        put(out, uint32_t(r.escaped ? 1 : 0));
        for (double v : {r.colorMean, r.color1, r.color2, r.color3})
            put(out, v);
    }
    put(out, checksum(out, out.size()));
    return writeTextFile(path, out, error);
}

bool readStrip(const std::string &path, Strip &strip, std::string &error)
{
    if (!isInputFile(path, "strip file", error))
        return false;
    // The header first: any other file, however large, is refused without being read whole.
    std::error_code ec;
    const uint64_t fileSize = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    std::string bytes(headerBytes, '\0');
    in.read(bytes.data(), std::streamsize(headerBytes));
    if (ec || size_t(in.gcount()) < headerBytes || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        error = path + ": not a strip file (fhost render --tile writes them)";
        return false;
    }
    size_t at = sizeof magic;
    uint32_t v[7];
    for (uint32_t &x : v)
        x = take<uint32_t>(bytes, at);
    // Filled apart from strip, which changes only on success.
    Strip s;
    s.index = int(v[0]), s.count = int(v[1]), s.width = int(v[2]), s.height = int(v[3]), s.firstRow = int(v[4]), s.rows = int(v[5]);
    const uint64_t pixels = uint64_t(v[2]) * v[5];
    // Bounds the sizes before memory is taken for them; the product and the sum are in 64 bits, so
    // large header values cannot wrap round and pass.
    if (v[1] == 0 || v[0] >= v[1] || v[2] == 0 || v[5] == 0 || pixels > maxStripPixels || v[6] > maxSceneBytes ||
        uint64_t(v[4]) + v[5] > v[3]) {
        error = path + ": a damaged strip header";
        return false;
    }
    // For 10 x 2 pixels and a scene of 1000 bytes: 36 + 1000 + 800 + 8 = 1844. The file must have
    // exactly this size before bytes grows to it.
    const uint64_t size = headerBytes + v[6] + pixels * resultBytes + 8;
    if (fileSize != size) {
        error = path + (fileSize < size ? ": truncated (" : ": longer than its header says (") + std::to_string(fileSize) + " of " +
                std::to_string(size) + " bytes)";
        return false;
    }
    bytes.resize(size_t(size));
    in.read(bytes.data() + headerBytes, std::streamsize(size - headerBytes));
    if (uint64_t(in.gcount()) != size - headerBytes) {
        error = path + ": cannot be read";
        return false;
    }
    const size_t end = size_t(size - 8);
    // A second cursor for the stored sum, since at must stay at byte 36, where the scene begins.
    size_t stored = end;
    if (checksum(bytes, end) != take<uint64_t>(bytes, stored)) {
        error = path + ": damaged (its checksum does not match)";
        return false;
    }
    s.scene = bytes.substr(at, v[6]);
    at += v[6];
    s.results.resize(size_t(pixels));
    for (OrbitResult &r : s.results) {
        r.iterations = take<int32_t>(bytes, at);
        r.escaped = take<uint32_t>(bytes, at) != 0;
        r.colorMean = take<double>(bytes, at);
        r.color1 = take<double>(bytes, at);
        r.color2 = take<double>(bytes, at);
        r.color3 = take<double>(bytes, at);
    }
    strip = std::move(s);
    return true;
}

}  // namespace fhost
