// Presets: for every entry of a library the scene that shows its character, kept beside the
// plug-in as <library>.presets.json (an array of scenes in entry order).
#ifndef HOST_SCENE_PRESETS_H
#define HOST_SCENE_PRESETS_H

#include "host/scene/scene.h"

#include <string>

namespace fhost {

// The presets file of a library in folder.
std::string presetsPath(const std::string &folder, const std::string &libraryName);

// Entry's preset from folder; false (and error "" when there is simply no presets file there,
// otherwise the reason) when there is none.
bool findPreset(const std::string &folder, const std::string &libraryName, int entry, Scene &preset, std::string &error);

}  // namespace fhost

#endif
