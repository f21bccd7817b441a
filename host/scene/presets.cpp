/*
 * Finds the starting scene of a library's entry in the presets file beside the library. The entry
 * number is the position in the file's array, and the scene found there passes the same checks as
 * a scene file.
 */
#include "host/scene/presets.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace fhost {

namespace {

// A presets file holds one scene per entry: a few hundred of them at most.
constexpr size_t maxPresetsBytes = size_t(4) << 20;

}  // namespace

std::string presetsPath(const std::string &folder, const std::string &libraryName)
{
    return (std::filesystem::path(folder) / (libraryName + ".presets.json")).string();
}

bool findPreset(const std::string &folder, const std::string &libraryName, int entry, Scene &preset, std::string &error)
{
    // Cleared first, because an empty error with a false result tells the caller that there is no
    // presets file.
    error.clear();
    const std::string path = presetsPath(folder, libraryName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // Checked before the file is read into memory. If the size cannot be found, file_size returns
    // the largest value and the file is refused here too.
    if (std::filesystem::file_size(path, ec) > maxPresetsBytes) {
        error = path + ": larger than a presets file can be (4 MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    nlohmann::ordered_json all;
    try {
        all = nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::ordered_json::exception &e) {
        error = path + ": not JSON (" + e.what() + ")";
        return false;
    }
    if (!all.is_array() || entry < 0 || size_t(entry) >= all.size()) {
        error = path + ": no preset for entry " + std::to_string(entry);
        return false;
    }
    if (!sceneFromJson(all[size_t(entry)].dump(), preset, error)) {
        error = path + ": entry " + std::to_string(entry) + ": " + error;
        return false;
    }
    return true;
}

}  // namespace fhost
