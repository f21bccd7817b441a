#include "host/engine/instances.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#define FHOST_PID _getpid()
#else
#include <unistd.h>
#define FHOST_PID getpid()
#endif

namespace fhost {

namespace fs = std::filesystem;

InstanceSet::~InstanceSet() { clear(); }

void InstanceSet::clear()
{
    // Unload first: a loaded DLL cannot be deleted on Windows.
    instances_.clear();
    std::error_code ec;
    for (const std::string &copy : copies_)
        fs::remove(copy, ec);
    copies_.clear();
    if (!folder_.empty())
        fs::remove(folder_, ec);
    folder_.clear();
}

bool InstanceSet::load(const std::string &path, int count, std::string &error)
{
    clear();
    const std::string name = fs::path(path).stem().string();
    for (int i = 0; i < count; ++i) {
        std::string file = path;
        if (i > 0) {
            std::error_code ec;
            if (folder_.empty()) {
                static std::atomic<unsigned> serial{0};
                const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
                folder_ = (fs::temp_directory_path(ec) / ("fhost-" + std::to_string(FHOST_PID) + "-" + std::to_string(stamp) + "-" +
                                                          std::to_string(serial++))).string();
                if (ec || !fs::create_directory(folder_, ec)) {
                    error = "cannot create a folder for private copies of " + path + " (" + ec.message() + ")";
                    folder_.clear();
                    clear();
                    return false;
                }
            }
            file = (fs::path(folder_) / (name + "-" + std::to_string(i) + fs::path(path).extension().string())).string();
            if (!fs::copy_file(path, file, fs::copy_options::overwrite_existing, ec)) {
                error = "cannot copy " + path + " for a private instance (" + ec.message() + ")";
                clear();
                return false;
            }
            copies_.push_back(file);
        }
        auto lib = std::make_unique<Library>();
        if (!lib->load(file, error, name)) {
            clear();
            return false;
        }
        instances_.push_back(std::move(lib));
    }
    return true;
}

}  // namespace fhost
