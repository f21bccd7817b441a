// A flat image is never silent: why every pixel came out alike, and what to try instead.
#ifndef HOST_IMAGE_FLATNESS_H
#define HOST_IMAGE_FLATNESS_H

#include "host/engine/orbit.h"

#include <cstdint>
#include <span>
#include <string>

namespace fhost {

// What the flat check needs of an image, counted stretch by stretch where the picture is made
// (the pixels and samples are then at hand) and joined in image order: whole-number sums and
// all-alike flags, so the answer is the same however the image was cut.
class FlatTally {
public:
    // A stretch: its pixels in 8-bit RGB and the results of their samples.
    void count(std::span<const uint8_t> rgb, std::span<const OrbitResult> samples, int maxiter);
    // The stretch that follows this one.
    void join(const FlatTally &next);
    // One line saying what the orbits did to give a flat image, with a suggestion; "" for an
    // image with structure. A flat image is one whose grey varies by less than 2 % in standard
    // deviation; maxiter is the render's iteration limit.
    std::string reason(int maxiter) const;

private:
    uint64_t pixels_ = 0, grey_ = 0, squares_ = 0;
    size_t samples_ = 0;
    bool stayed_ = true, leftAtOnce_ = true, notANumber_ = true, constant_ = true;
    OrbitResult first_;  // the first sample, once samples_ > 0
};

}  // namespace fhost

#endif
