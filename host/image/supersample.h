// Work in linear light: supersampling (n x n samples of a pixel averaged after colour mapping)
// and the final image's gamma and brightness.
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

// The final image's light: each channel in linear light times brightness, then raised to
// 1/gamma; gamma 1 and brightness 1 leave every byte as it is.
void adjustLight(std::vector<uint8_t> &rgb, double gamma, double brightness);

}  // namespace fhost

#endif
