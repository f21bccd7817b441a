// Replays fuzz inputs against every library given, each input once per library:
//   fuzz_replay CORPUS LIB...   (CORPUS: a folder of inputs or one input file)
// With no LIB, every plug-in in the plugins folder of this build.
#include "tests/fuzz/fuzz_body.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay CORPUS [LIB...]\n");
        return 2;
    }
    std::vector<std::string> paths(argv + 2, argv + argc);
    if (paths.empty())
        paths = fuzz::pluginFiles(fhost::defaultPluginDir());
    const std::vector<fhost::Library> libs = fuzz::loadLibraries(paths);

    std::vector<std::filesystem::path> inputs;
    std::error_code ec;
    if (std::filesystem::is_directory(argv[1], ec)) {
        for (const auto &e : std::filesystem::directory_iterator(argv[1], ec))
            if (e.is_regular_file(ec))
                inputs.push_back(e.path());
        std::sort(inputs.begin(), inputs.end());
    } else {
        inputs.push_back(argv[1]);
    }
    for (const auto &input : inputs) {
        std::ifstream file(input, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", input.string().c_str());
            return 2;
        }
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        std::fprintf(stderr, "%s\n", input.filename().string().c_str());
        for (size_t i = 0; i < libs.size(); ++i)
            fuzz::runInput(libs, int(i), data.data(), data.size());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs in %s\n", argv[1]);
        return 2;
    }
    std::printf("fuzz_replay: %zu inputs, each on %zu libraries, no fault\n", inputs.size(), libs.size());
    return 0;
}
