// One fuzz input played against one loaded plug-in library, shared by the libFuzzer target and
// the corpus replay.
#ifndef FUZZ_BODY_H
#define FUZZ_BODY_H

#include "host/engine/loader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Loads every library of the list; a library that fails to load ends the process with its
// error, since fuzzing a partial set would hide the missing one.
std::vector<fhost::Library> loadLibraries(const std::vector<std::string> &paths);

// The plug-in files of a plugins folder, sorted by name.
std::vector<std::string> pluginFiles(const std::string &folder);

// Plays the input against libs[forced], or against the library its first byte picks when
// forced is negative. A write outside the record, or a call sequence that the host code here
// cannot follow, ends the process with a message naming the library, the entry and the call.
void runInput(const std::vector<fhost::Library> &libs, int forced, const uint8_t *data, size_t size);

}  // namespace fuzz

#endif
