// Output files that appear whole or not at all.
#ifndef HOST_FILES_H
#define HOST_FILES_H

#include <cstdio>
#include <functional>
#include <string>

namespace fhost {

// Runs write on a temporary file beside path, then renames it over path. When write fails (returns
// false), or flushing, closing or renaming does, the temporary file is removed, nothing is left
// at path, and error is "path: failure" (or the system's reason when the file cannot be opened).
bool writeFileAtomically(const std::string &path, const std::function<bool(std::FILE *)> &write, const char *failure,
                         std::string &error);

bool writeTextFile(const std::string &path, const std::string &text, std::string &error);

}  // namespace fhost

#endif
