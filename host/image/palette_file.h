// Palettes from files, in the formats fractal programs exchange: colour maps (.map) and GIMP
// gradients (.ggr), and the folder of them that ships beside the plug-ins.
#ifndef HOST_IMAGE_PALETTE_FILE_H
#define HOST_IMAGE_PALETTE_FILE_H

#include "host/image/palette.h"

#include <string>
#include <vector>

namespace fhost {

// A gradient when the first line says "GIMP Gradient", else a colour map: 1 to 256 lines whose
// first three integers (0..255) are a colour, the rest of a line a comment. The palette takes
// the file's stem as its name. On failure false, with "FILE: line N: reason" in error.
bool readPaletteFile(const std::string &path, Palette &palette, std::string &error);

// Every name --palette finds: the built-ins, then the palettes shipped with the host
// (<pluginDir>/palettes/NAME.map or NAME.ggr, sorted) whose names no built-in takes.
std::vector<std::string> paletteNames(const std::string &pluginDir);

// The file --palette reads for text: a path as given (anything with a folder or a .map/.ggr
// suffix) or a shipped palette's; empty for a built-in or a name that none has.
std::string paletteFile(const std::string &text, const std::string &pluginDir);

// What --palette names: a built-in (builtin set, palette untouched), a shipped palette by name,
// or a file by its path (anything with a folder or a .map/.ggr suffix).
bool findPalette(const std::string &text, const std::string &pluginDir, Palette &palette, bool &builtin, std::string &error);

}  // namespace fhost

#endif
