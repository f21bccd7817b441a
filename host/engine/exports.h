// Reading the exported symbol names of a library file, ELF or PE, without loading it.
#ifndef HOST_EXPORTS_H
#define HOST_EXPORTS_H

#include <string>
#include <vector>

namespace fhost {

// The names a shared object (.dynsym, defined global symbols) or a DLL (export name table)
// exports, sorted. On failure returns false with a one-line reason.
bool readExportNames(const std::string &path, std::vector<std::string> &names, std::string &error);

}  // namespace fhost

#endif
