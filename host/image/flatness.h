// A flat image is never silent: why every pixel came out alike, and what to try instead.
#ifndef HOST_IMAGE_FLATNESS_H
#define HOST_IMAGE_FLATNESS_H

#include "host/engine/orbit.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fhost {

// The grey of rgb (rows of 8-bit RGB) varies by less than 2 % in standard deviation. Both look
// at the pixels on up to threads threads (0: every core).
bool isFlat(std::span<const uint8_t> rgb, int threads = 0);

// One line saying what the orbits did to give a flat image, with a suggestion; "" for an image
// with structure. maxiter is the render's iteration limit.
std::string flatImageReason(const std::vector<OrbitResult> &results, std::span<const uint8_t> rgb, int maxiter, int threads = 0);

}  // namespace fhost

#endif
