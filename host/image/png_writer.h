// PNG output that never leaves a partial file behind.
#ifndef HOST_PNG_WRITER_H
#define HOST_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

namespace fhost {

// Writes 8-bit RGB pixels, rows top to bottom, to path, whole or not at all (writeFileAtomically).
// On failure returns false with a one-line error.
bool writePng(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb, std::string &error);

}  // namespace fhost

#endif
