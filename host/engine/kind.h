// Whether a loaded library is a formula or a coloring library. The contract does not say, so
// the library itself is asked, never its file name: a renamed copy is the same kind.
#ifndef HOST_ENGINE_KIND_H
#define HOST_ENGINE_KIND_H

#include "host/engine/loader.h"

#include <string>

namespace fhost {

enum class LibraryKind { formula, coloring };

// The Windows extensions .fll and .rll name the kind; the suite's eleven libraries are known by
// their entry tables; any other library is a coloring when its first entry's select fills a
// coloring slot, or when its iterate leaves z as it was.
LibraryKind libraryKind(const Library &library);

const char *kindName(LibraryKind kind);

// The name of the suite's library this is, known by its entry table, so that a renamed copy
// finds the presets of its original; any other library's own name.
std::string suiteName(const Library &library);

}  // namespace fhost

#endif
