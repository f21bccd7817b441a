// One fuzz input read by fhost's readers of the files a user may be handed: scenes (JSON, or
// inside a PNG), palettes (.map, .ggr) and strips. Shared by the libFuzzer target and the
// corpus replay.
#ifndef FUZZ_HOST_INPUT_H
#define FUZZ_HOST_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Byte 0 picks the reader (modulo 4: a scene file, a .map palette, a .ggr palette, a strip); the
// rest is the file, written into folder and read as fhost reads it. An error must be one line,
// and what a reader accepts must hold: a scene saves and reads back to itself, a palette makes
// its colour tables, a strip holds a result for each of its pixels. A broken promise ends the
// process with a message saying which.
void readHostInput(const std::string &folder, const uint8_t *data, size_t size);

}  // namespace fuzz

#endif
