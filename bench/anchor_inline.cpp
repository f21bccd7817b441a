// The anchor job as a whole process with nothing else in it: the yardstick of `fhost render`.
// Rows are handed out to the threads one at a time; each pixel's count is kept and histogrammed,
// the escaped counts between the 2nd and 98th percentile are stretched over a palette (interior
// black), and the image is written as an 8-bit RGB PNG (filter none, libdeflate level 1).
// Usage: anchor_inline THREADS OUT.png
#include "bench/anchor_job.h"

#include <libdeflate.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Histogram = std::array<uint32_t, anchor::maxiter + 1>;

void onThreads(int threads, const std::function<void(int)> &work)
{
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work, t);
    for (auto &t : pool)
        t.join();
}

// The escaped count below which the given share of escaped pixels lies.
int percentile(const Histogram &h, double share)
{
    uint64_t escaped = 0;
    for (int n = 0; n < anchor::maxiter; ++n)
        escaped += h[size_t(n)];
    uint64_t seen = 0;
    for (int n = 0; n < anchor::maxiter; ++n) {
        seen += h[size_t(n)];
        if (double(seen) >= share * double(escaped))
            return n;
    }
    return anchor::maxiter - 1;
}

// Every count's colour: black inside, a dark-red-yellow-white ramp between lo and hi outside.
std::vector<std::array<uint8_t, 3>> colours(int lo, int hi)
{
    static const double stops[][3] = {{0, 0, 0}, {128, 16, 0}, {255, 128, 0}, {255, 240, 160}};
    std::vector<std::array<uint8_t, 3>> lut(anchor::maxiter + 1);
    for (int n = 0; n < anchor::maxiter; ++n) {
        double t = hi > lo ? double(n - lo) / double(hi - lo) : 0.0;
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        const double at = t * 3.0;
        const int i = at >= 3.0 ? 2 : int(at);
        const double f = at - i;
        for (int c = 0; c < 3; ++c)
            lut[size_t(n)][size_t(c)] = uint8_t(stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f + 0.5);
    }
    lut[anchor::maxiter] = {0, 0, 0};
    return lut;
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t> &out, const char *type, const uint8_t *data, size_t size)
{
    put32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, uint32_t(libdeflate_crc32(0, out.data() + start, out.size() - start)));
}

std::vector<uint8_t> png(const std::vector<uint8_t> &filtered)
{
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(1);
    std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    packed.resize(libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(compressor);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, anchor::width);
    put32(header, anchor::height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", packed.data(), packed.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: anchor_inline THREADS OUT.png\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    std::vector<uint16_t> counts(size_t(anchor::width) * anchor::height);
    std::vector<Histogram> histograms(size_t(threads), Histogram{});
    std::atomic<int> nextRow{0};
    onThreads(threads, [&](int t) {
        Histogram &h = histograms[size_t(t)];
        for (int y; (y = nextRow.fetch_add(1)) < anchor::height;) {
            uint16_t *row = counts.data() + size_t(y) * anchor::width;
            anchor::row(y, row);
            for (int x = 0; x < anchor::width; ++x)
                ++h[row[x]];
        }
    });
    Histogram all{};
    for (const Histogram &h : histograms)
        for (size_t n = 0; n < all.size(); ++n)
            all[n] += h[n];
    const auto lut = colours(percentile(all, 0.02), percentile(all, 0.98));

    const size_t stride = 1 + 3 * size_t(anchor::width);
    std::vector<uint8_t> filtered(stride * anchor::height);
    nextRow = 0;
    onThreads(threads, [&](int) {
        for (int y; (y = nextRow.fetch_add(1)) < anchor::height;) {
            uint8_t *out = filtered.data() + size_t(y) * stride;
            *out++ = 0;
            for (int x = 0; x < anchor::width; ++x, out += 3) {
                const auto &rgb = lut[counts[size_t(y) * anchor::width + size_t(x)]];
                out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
            }
        }
    });

    const std::vector<uint8_t> file = png(filtered);
    std::FILE *f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "anchor_inline: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
