// Supersampling: n x n samples of every pixel, averaged in linear light after colour mapping.
#ifndef HOST_IMAGE_SUPERSAMPLE_H
#define HOST_IMAGE_SUPERSAMPLE_H

#include <cstdint>
#include <vector>

namespace fhost {

// The largest number of samples a side of a pixel takes.
constexpr int maxSamplesPerSide = 8;

// rgb (8-bit RGB rows of width x height samples, both multiples of n) reduced to one pixel per
// n x n block: each channel decoded from sRGB, averaged, encoded again and rounded.
std::vector<uint8_t> boxReduce(const std::vector<uint8_t> &rgb, int width, int height, int n);

}  // namespace fhost

#endif
