// Scenes: everything that reproduces an image, saved as JSON and read back.
#ifndef HOST_SCENE_H
#define HOST_SCENE_H

#include "host/image/colour.h"
#include "host/engine/render.h"

#include <string>
#include <vector>

namespace fhost {

struct Scene {
    std::string formula;   // LIB:ENTRY; saved and read with LIB a plain library name
    std::string coloring;
    View view;
    OrbitParams params;    // the record parameters after any dialog settings
    std::string palette = "ember";  // a built-in palette, or the name of the file palette below
    Palette filePalette;             // a palette read from a file, its colours kept in the scene
    ColorSource source = ColorSource::automatic;
    ValueMap map = ValueMap::linear;
    double density = 0.0, offset = 0.0;
    std::vector<std::string> settings;  // dialog settings "LABEL=TEXT", applied in order
    int aa = 1;                         // samples per side of a pixel
    std::string inside = "palette";     // the colour of orbits that reached maxiter: "palette" or "#rrggbb"
    double gamma = 1.0, brightness = 1.0;
    std::string cycle = "repeat";       // how density cycles the palette: "repeat" or "mirror"
    int depth = 8;                      // bits a channel of the PNG: 8 or 16

    // The view of every sample: aa times the pixels on each side over the same part of the plane.
    View sampleView() const
    {
        View v = view;
        v.width *= aa;
        v.height *= aa;
        return v;
    }
};

// The scene file's format: a newer one is refused rather than half understood.
constexpr int sceneVersion = 1;
// The suite's version (project() in the top-level CMakeLists.txt): what fhost --version prints,
// written into every saved scene as "fhost", which a reader accepts and ignores.
constexpr const char *suiteVersion = FHOST_VERSION;
// A scene is a few kilobytes; anything past this is not one.
constexpr size_t maxSceneBytes = size_t(1) << 20;

std::string sceneToJson(const Scene &scene);
// Strict JSON; every key sceneToJson writes must be present with a value of its type (version
// and fhost may be missing: scenes written before them), no key unknown or repeated; an error
// names the key.
bool sceneFromJson(const std::string &document, Scene &scene, std::string &error);

// A scene file, the scene inside a PNG fhost wrote, or with "-" a scene's JSON on standard input.
bool readScene(const std::string &path, Scene &scene, std::string &error);
// Written whole or not at all (writeTextFile).
bool writeScene(const std::string &path, const Scene &scene, std::string &error);

}  // namespace fhost

#endif
