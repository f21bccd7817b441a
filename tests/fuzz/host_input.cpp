/*
 * Turns one byte string into a file, hands it to the reader its first byte selects, and checks
 * whatever that reader accepts. Rejection is a normal result, of which only the error text is
 * examined. Scenes, including the one a strip carries, go through checkScene, and palettes through
 * makeTables; a failed check ends in broken, whose abort makes libFuzzer report the input.
 */
#include "tests/fuzz/host_input.h"

#include "host/image/palette.h"
#include "host/image/palette_file.h"
#include "host/scene/scene.h"
#include "host/scene/strip.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

namespace {

[[noreturn]] void broken(const char *promise, const std::string &detail)
{
    // The detail can hold a whole saved scene, so at most 2000 bytes of it are printed.
    std::fprintf(stderr, "host input: %s: %.2000s\n", promise, detail.c_str());
    std::abort();
}

// A palette read makes its colour tables, cycling and not.
void makeTables(const fhost::Palette &palette)
{
    fhost::paletteTableFor(palette, false);
    fhost::paletteTableFor(palette, true);
}

// What is read is what a later save writes and a later run reads again.
void checkScene(const fhost::Scene &scene)
{
    const std::string saved = fhost::sceneToJson(scene);
    fhost::Scene again;
    std::string error;
    if (!fhost::sceneFromJson(saved, again, error))
        broken("a scene that was read does not read back once saved", error + "\n" + saved);
    // The first save is the reference, not the input, whose formatting may differ.
    if (fhost::sceneToJson(again) != saved)
        broken("a scene saved, read and saved again differs", saved);
    if (!scene.filePalette.stops.empty() || !scene.filePalette.segments.empty())
        makeTables(scene.filePalette);
}

}  // namespace

void readHostInput(const std::string &folder, const uint8_t *data, size_t size)
{
    static const char *const suffixes[] = {".json", ".map", ".ggr", ".strip"};
    // An empty input has no selector byte and runs as an empty .json file; a first byte of 6 gives
    // 6 % 4 = 2, a .ggr palette.
    const int kind = size ? data[0] % 4 : 0;
    const std::string path = folder + "/input" + suffixes[kind];
    {
        // The path is reused, so trunc drops what a longer earlier input left; the block closes
        // the file before a reader opens it.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (size > 1)
            file.write(reinterpret_cast<const char *>(data + 1), std::streamsize(size - 1));
        if (!file)
            broken("the input could not be written", path);
    }
    std::string error;
    if (kind == 0) {
        fhost::Scene scene;
        if (fhost::readScene(path, scene, error))
            checkScene(scene);
    } else if (kind == 3) {
        fhost::Strip strip;
        if (fhost::readStrip(path, strip, error)) {
            if (strip.results.size() != size_t(strip.width) * size_t(strip.rows))
                broken("a strip read holds another count of results than its pixels", path);
            fhost::Scene scene;
            if (fhost::sceneFromJson(strip.scene, scene, error))
                checkScene(scene);
        }
    } else {
        fhost::Palette palette;
        if (fhost::readPaletteFile(path, palette, error))
            makeTables(palette);
    }
    // For a strip, the error may come from its embedded scene, whose rejection is no fault in
    // itself.
    if (error.find('\n') != std::string::npos)
        broken("an error of more than one line", error);
}

}  // namespace fuzz
