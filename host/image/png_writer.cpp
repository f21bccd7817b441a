#include "host/image/png_writer.h"

#include "host/image/png_text.h"
#include "host/util/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

namespace fhost {

namespace {

// In 16-bit lanes, twice as many to a vector as ints: |p - a| = |b - c|, |p - b| = |a - c| and
// |p - c| = |a + b - 2c| all lie within -510..510.
uint8_t paeth(int16_t a, int16_t b, int16_t c)
{
    const int16_t pa = int16_t(std::abs(int16_t(b - c))), pb = int16_t(std::abs(int16_t(a - c))),
                  pc = int16_t(std::abs(int16_t(a + b - 2 * c)));
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

template <int type> int predicted(int a, int b, int c)
{
    if constexpr (type == 0)
        return 0;
    else if constexpr (type == 1)
        return a;
    else if constexpr (type == 2)
        return b;
    else if constexpr (type == 3)
        return (a + b) / 2;
    else
        return paeth(a, b, c);
}

inline uint32_t magnitude(uint8_t v) { return v < 128 ? v : 256u - v; }

// One filter type over a row: the sum of signed byte magnitudes it leaves, and with write the
// filtered row into out (type byte first). Plain loops over unaliased rows, one for each type
// and pixel size and the first pixel apart, so that the compiler vectorises them.
template <int type, size_t bpp, bool write>
uint32_t filterWith(const uint8_t *__restrict row, const uint8_t *__restrict prev, size_t size, uint8_t *__restrict out)
{
    if constexpr (write)
        out[0] = uint8_t(type);
    uint32_t cost = 0;
    const size_t first = std::min(bpp, size);
    for (size_t i = 0; i < first; ++i) {
        const uint8_t v = uint8_t(row[i] - predicted<type>(0, prev[i], 0));
        if constexpr (write)
            out[i + 1] = v;
        cost += magnitude(v);
    }
    for (size_t i = first; i < size; ++i) {
        const uint8_t v = uint8_t(row[i] - predicted<type>(row[i - bpp], prev[i], prev[i - bpp]));
        if constexpr (write)
            out[i + 1] = v;
        cost += magnitude(v);
    }
    return cost;
}

// One row filtered the way that leaves the smallest sum of signed byte magnitudes, libpng's
// default choice (the first type of the least sum); out holds the filter type and then the row.
// prev is a row of zeros on the top row. The sums are counted first and the row written once.
template <size_t bpp> void filterRow(const uint8_t *row, const uint8_t *prev, size_t size, uint8_t *out)
{
    using Filter = uint32_t (*)(const uint8_t *, const uint8_t *, size_t, uint8_t *);
    static constexpr Filter counted[5] = {filterWith<0, bpp, false>, filterWith<1, bpp, false>, filterWith<2, bpp, false>,
                                          filterWith<3, bpp, false>, filterWith<4, bpp, false>};
    static constexpr Filter written[5] = {filterWith<0, bpp, true>, filterWith<1, bpp, true>, filterWith<2, bpp, true>,
                                          filterWith<3, bpp, true>, filterWith<4, bpp, true>};
    // A sum of 0 is the least there is: no later type can take its place (flat rows, under Up).
    size_t best = 0;
    uint32_t least = counted[0](row, prev, size, nullptr);
    for (size_t type = 1; type < 5 && least > 0; ++type) {
        const uint32_t cost = counted[type](row, prev, size, nullptr);
        if (cost < least)
            best = type, least = cost;
    }
    written[best](row, prev, size, out);
}

// A band of rows filtered and compressed alone: a raw deflate stream that ends in a sync flush
// (byte-aligned, not final) unless it is the last, so the bands joined are one zlib stream.
struct Band {
    std::vector<uint8_t> deflated;
    uLong adler = 1;
    size_t size = 0;
    bool ok = false;
};

void compressBand(std::span<const uint8_t> rgb, size_t rowSize, size_t bpp, size_t first, size_t end, bool last, Band &band)
{
    std::vector<uint8_t> filtered((end - first) * (rowSize + 1));
    const std::vector<uint8_t> zeros(first == 0 ? rowSize : 0);
    for (size_t y = first; y < end; ++y)
        (bpp == 6 ? filterRow<6> : filterRow<3>)(rgb.data() + y * rowSize, y ? rgb.data() + (y - 1) * rowSize : zeros.data(),
                                                 rowSize, filtered.data() + (y - first) * (rowSize + 1));
    z_stream z{};
    if (deflateInit2(&z, pngLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    band.deflated.resize(deflateBound(&z, uLong(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = band.deflated.data();
    z.avail_out = uInt(band.deflated.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = z.avail_out > 0 && (last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0);
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
    band.adler = adler32(1, filtered.data(), uInt(filtered.size()));
    band.size = filtered.size();
}

void putBigEndian(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

bool writeChunk(std::FILE *f, const char *type, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> head, tail;
    putBigEndian(head, uint32_t(data.size()));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    if (!data.empty())  // zlib answers a null buffer with the initial value, not the running one
        crc = crc32(crc, data.data(), uInt(data.size()));
    putBigEndian(tail, uint32_t(crc));
    return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
           (data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size()) && std::fwrite(tail.data(), 1, 4, f) == 4;
}

bool encode(std::FILE *f, int width, int height, int depth, std::span<const uint8_t> rgb, int threads,
            const std::vector<uint8_t> &text)
{
    const size_t bpp = depth == 16 ? 6 : 3, rowSize = size_t(width) * bpp, rows = size_t(height);
    if (width <= 0 || height <= 0 || rgb.size() != rowSize * rows)
        return false;
    // Bands of about 64 KB: enough for deflate's 32 KB window to matter little (0.5 % larger
    // files than 128 KB bands), small enough to keep every core busy on a 1024x768 image.
    const size_t bandRows = std::max<size_t>(1, (size_t(1) << 16) / (rowSize + 1));
    std::vector<Band> bands((rows + bandRows - 1) / bandRows);
    forEachPart(bands.size(), threads, [&](size_t i) {
        compressBand(rgb, rowSize, bpp, i * bandRows, std::min(rows, (i + 1) * bandRows), i + 1 == bands.size(), bands[i]);
    });
    uLong adler = 1;
    for (const Band &b : bands) {
        if (!b.ok)
            return false;
        adler = adler32_combine(adler, b.adler, z_off_t(b.size));
    }
    // Every band is an IDAT chunk of its own; the zlib header opens the first, the checksum closes the last.
    bands.front().deflated.insert(bands.front().deflated.begin(), {0x78, 0x9c});
    putBigEndian(bands.back().deflated, uint32_t(adler));
    std::vector<uint8_t> header;
    putBigEndian(header, uint32_t(width));
    putBigEndian(header, uint32_t(height));
    header.insert(header.end(), {uint8_t(depth), 2, 0, 0, 0});  // bits a channel, RGB, deflate, adaptive filters, not interlaced
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    bool ok = std::fwrite(signature, 1, 8, f) == 8 && writeChunk(f, "IHDR", header) &&
              (text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size());
    for (const Band &b : bands)
        ok = ok && writeChunk(f, "IDAT", b.deflated);
    return ok && writeChunk(f, "IEND", {});
}

}  // namespace

bool writePngStream(std::FILE *f, int width, int height, int depth, std::span<const uint8_t> rgb, int threads,
                    const std::string &scene)
{
    return encode(f, width, height, depth, rgb, threads, scene.empty() ? std::vector<uint8_t>() : textChunk(sceneKeyword, scene));
}

bool writePng(const std::string &path, int width, int height, int depth, std::span<const uint8_t> rgb, std::string &error,
              int threads, ImageTimes *times, const std::string &scene)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ok =
        writeFileAtomically(path, [&](std::FILE *f) { return writePngStream(f, width, height, depth, rgb, threads, scene); }, error);
    if (times)
        times->encodeSeconds = secondsSince(start);
    return ok;
}

}  // namespace fhost
