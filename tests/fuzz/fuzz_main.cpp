// libFuzzer entry. The libraries: FUZZ_PLUGINS (paths or library names, separated by ':'), else
// every plug-in in the plugins folder of this build.
#include "tests/fuzz/fuzz_body.h"

#include <cstdlib>
#include <sstream>

namespace {

std::vector<fhost::Library> libs;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::vector<std::string> paths;
    if (const char *list = std::getenv("FUZZ_PLUGINS")) {
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ':');)
            if (!item.empty())
                paths.push_back(fhost::resolveLibrary(item, fhost::defaultPluginDir()));
    } else {
        paths = fuzz::pluginFiles(fhost::defaultPluginDir());
    }
    libs = fuzz::loadLibraries(paths);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::runInput(libs, libs.size() == 1 ? 0 : -1, data, size);
    return 0;
}
