// Scenes: everything that reproduces an image, saved as JSON and read back.
#ifndef HOST_SCENE_H
#define HOST_SCENE_H

#include "host/image/colour.h"
#include "host/engine/render.h"

#include <string>
#include <vector>

namespace fhost {

struct Scene {
    std::string formula;   // LIB:ENTRY as given on the command line
    std::string coloring;
    View view;
    OrbitParams params;    // the record parameters after any dialog settings
    std::string palette = "ember";
    ColorSource source = ColorSource::automatic;
    double density = 0.0, offset = 0.0;
    std::vector<std::string> settings;  // dialog settings "LABEL=TEXT", applied in order
};

std::string sceneToJson(const Scene &scene);
// Every key sceneToJson writes must be present with a value of its type; an error names the key.
bool sceneFromJson(const std::string &document, Scene &scene, std::string &error);

bool readScene(const std::string &path, Scene &scene, std::string &error);
// Written whole or not at all (writeTextFile).
bool writeScene(const std::string &path, const Scene &scene, std::string &error);

}  // namespace fhost

#endif
