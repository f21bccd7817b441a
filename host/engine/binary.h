// A plug-in file's structure checked before the system loader maps it: a truncated or damaged
// library would otherwise kill the process (SIGBUS on a segment past the end of the file).
#ifndef HOST_ENGINE_BINARY_H
#define HOST_ENGINE_BINARY_H

#include <string>
#include <vector>

namespace fhost {

// Whether the file at path is a shared library of this platform whose headers, program
// segments and sections all lie inside the file; otherwise false and why, in words.
bool checkLibraryFile(const std::string &path, std::string &why);
// The same, keeping the file's bytes in file (empty on failure).
bool readLibraryFile(const std::string &path, std::vector<char> &file, std::string &why);

}  // namespace fhost

#endif
