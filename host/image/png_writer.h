// PNG output that never leaves a partial file behind.
#ifndef HOST_PNG_WRITER_H
#define HOST_PNG_WRITER_H

#include "host/image/work.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <span>
#include <vector>

namespace fhost {

// The zlib level of the written PNG. Measured on a detailed 1024x768 image: level 4 deflates in
// two thirds of the default's (6) time for a file 1 % larger; below 4 the files grow faster
// than the time falls.
constexpr int pngLevel = 4;

// Writes RGB pixels of depth 8 or 16 bits a channel (16: big-endian, two bytes), rows top to
// bottom, to path, whole or not at all (writeFileAtomically).
// Encodes on up to threads threads (0: every core); the file is the same for any count. times,
// when given, receives the time taken. A scene (JSON), when given, goes into an iTXt chunk under
// "fhost scene" before the pixels. On failure returns false with a one-line error.
bool writePng(const std::string &path, int width, int height, int depth, std::span<const uint8_t> rgb, std::string &error,
              int threads = 0, ImageTimes *times = nullptr, const std::string &scene = {});

// The bytes writePng writes, onto an open stream; false when the stream refuses them.
bool writePngStream(std::FILE *f, int width, int height, int depth, std::span<const uint8_t> rgb, int threads = 0,
                    const std::string &scene = {});

}  // namespace fhost

#endif
