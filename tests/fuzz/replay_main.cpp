// Replays fuzz inputs against every library given, each input once per library:
//   fuzz_replay CORPUS LIB...   (CORPUS: a folder of inputs or one input file)
// With no LIB, every plug-in in the plugins folder of this build.
#include "tests/fuzz/corpus.h"
#include "tests/fuzz/fuzz_body.h"

#include <cstdio>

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
    const std::vector<std::filesystem::path> inputs = fuzz::corpusFiles("fuzz_replay", argv[1]);
    for (const auto &input : inputs) {
        const std::vector<uint8_t> data = fuzz::readInput("fuzz_replay", input);
        std::fprintf(stderr, "%s\n", input.filename().string().c_str());
        for (size_t i = 0; i < libs.size(); ++i)
            fuzz::runInput(libs, int(i), data.data(), data.size());
    }
    std::printf("fuzz_replay: %zu inputs, each on %zu libraries, no fault\n", inputs.size(), libs.size());
    return 0;
}
