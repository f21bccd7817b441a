// libFuzzer entry for fhost's file readers: each input is written into a folder of this run's
// own, removed at exit.
#include "tests/fuzz/host_input.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

std::filesystem::path folder;

void removeFolder() { std::filesystem::remove_all(folder); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = std::filesystem::temp_directory_path() / ("host-input-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::readHostInput(folder.string(), data, size);
    return 0;
}
