// Replays the inputs of fhost's file readers, each once:
//   host_input_replay CORPUS   (a folder of inputs or one input file)
#include "tests/fuzz/corpus.h"
#include "tests/fuzz/host_input.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: host_input_replay CORPUS\n");
        return 2;
    }
    const std::vector<std::filesystem::path> inputs = fuzz::corpusFiles("host_input_replay", argv[1]);
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("host-input-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (const auto &input : inputs) {
        const std::vector<uint8_t> data = fuzz::readInput("host_input_replay", input);
        // Printed before the read, so when a check aborts, the last name shown is the failing
        // input.
        std::fprintf(stderr, "%s\n", input.filename().string().c_str());
        fuzz::readHostInput(folder.string(), data.data(), data.size());
    }
    // An abort skips this line, and the folder then stays behind with the failing input in it.
    std::filesystem::remove_all(folder);
    std::printf("host_input_replay: %zu inputs, no fault\n", inputs.size());
    return 0;
}
