// From a render's results to the pixels of its picture.
#ifndef HOST_IMAGE_PICTURE_H
#define HOST_IMAGE_PICTURE_H

#include "host/image/colour.h"
#include "host/image/supersample.h"

namespace fhost {

class FlatTally;

// What happens to the samples after their colours: the inside painted, each pixel's aa x aa
// samples averaged, the light adjusted, and the encoding.
struct PictureSteps {
    int width = 0;                // pixels a row
    int aa = 1;                   // samples a side of a pixel
    int maxiter = 0;              // an orbit that ran this far without escaping is inside
    const Rgb *inside = nullptr;  // the inside's colour, or null to leave it as coloured
    double gamma = 1.0, brightness = 1.0;
    int depth = 8;
};

// Makes the tables a picture of mapping will use: a render calls it while its orbits run, on a
// thread that would otherwise wait.
void preparePicture(const ColorMapping &mapping);

// The picture's pixels at steps.depth; flat, when given, is joined with what the flat check
// needs of them.
// Band by band of output rows, each band coloured, painted, averaged, lit and encoded whole on
// one thread: no image of every sample in linear light is kept, and each band's work, and so
// the picture, is the same on any number of threads. The same values as the whole-image steps.
Pixels encodePicture(const std::vector<OrbitResult> &results, const ImageColours &colours, const PictureSteps &steps, int threads,
                     FlatTally *flat = nullptr);

}  // namespace fhost

#endif
