// Work in linear light: supersampling (n x n samples of a pixel averaged after colour mapping),
// the final image's gamma and brightness, and the sRGB bytes a PNG holds.
#ifndef HOST_IMAGE_SUPERSAMPLE_H
#define HOST_IMAGE_SUPERSAMPLE_H

#include "host/image/colour.h"

#include <cstdint>
#include <span>
#include <vector>

namespace fhost {

// The largest number of samples a side of a pixel takes.
constexpr int maxSamplesPerSide = 8;

// image (rows of width x height samples, both multiples of n) reduced to one pixel per n x n
// block, each channel the mean of the block's.
LinearImage boxReduce(LinearImage image, int width, int height, int n);

// The final image's light: each channel times brightness, clipped to 1, then raised to 1/gamma.
void adjustLight(LinearImage &image, double gamma, double brightness);

// Encoded channels, as a PNG stores them; made by loops that write every byte.
using Pixels = FilledLaterVector<uint8_t>;

// The image encoded as sRGB, 8 bits a channel, or 16 bits big-endian as a PNG stores them;
// on up to threads threads with the same bytes for any count.
Pixels encodeSrgb(const LinearImage &image, int depth, int threads = 0);
// The same for channels alone on this thread, into out (depth / 8 bytes a channel).
void encodeSrgbInto(std::span<const float> channels, int depth, uint8_t *out);
// Makes the 8-bit encoder's table now rather than at its first use, which every thread of the
// picture step would wait for (a fifth of a millisecond).
void prepareSrgbEncoding();

}  // namespace fhost

#endif
