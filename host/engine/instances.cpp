#include "host/engine/instances.h"

#include "host/engine/binary.h"

#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include "host/util/files.h"

#include <atomic>
#include <chrono>
#include <process.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace fhost {

namespace fs = std::filesystem;

InstanceSet::~InstanceSet() { clear(); }

#if defined(_WIN32)
// Windows cannot load a DLL from memory: private copies are files in a folder of this process's
// own under TMPDIR, removed when the set is, and by the signal cleanup when a signal ends the run.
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
    for (int slot : tracked_)
        untrackTemporary(slot);
    tracked_.clear();
    folder_.clear();
}

bool InstanceSet::makeCopy(const std::string &path, int index, std::string &file, std::string &error)
{
    std::error_code ec;
    if (folder_.empty()) {
        static std::atomic<unsigned> serial{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = (fs::temp_directory_path(ec) /
                   ("fhost-" + std::to_string(_getpid()) + "-" + std::to_string(stamp) + "-" + std::to_string(serial++))).string();
        if (ec || !fs::create_directory(folder_, ec)) {
            error = "cannot create a folder for private copies of " + path + " (" + ec.message() + ")";
            folder_.clear();
            return false;
        }
        tracked_.push_back(trackTemporary(folder_));
    }
    file = (fs::path(folder_) / (fs::path(path).stem().string() + "-" + std::to_string(index) + fs::path(path).extension().string())).string();
    if (!fs::copy_file(path, file, fs::copy_options::overwrite_existing, ec)) {
        error = "cannot copy " + path + " for a private instance (" + ec.message() + ")";
        return false;
    }
    copies_.push_back(file);
    tracked_.push_back(trackTemporary(file));
    return true;
}
#else
// Natively a private copy is an anonymous memory file loaded through its /proc/self/fd path:
// nothing is written to disk and nothing can outlive the process, even when it is killed. The
// descriptor stays open while the copy is loaded, so its path is never reused for another.
void InstanceSet::clear()
{
    instances_.clear();
    for (int fd : descriptors_)
        ::close(fd);
    descriptors_.clear();
}

bool InstanceSet::makeCopy(const std::string &path, int index, std::string &file, std::string &error)
{
    // Read and checked once: every copy holds exactly these bytes, whatever became of the file.
    std::string why;
    if (image_.empty() && !readLibraryFile(path, image_, why)) {
        error = path + ": cannot be loaded for a private instance: " + why;
        return false;
    }
    const std::string name = fs::path(path).stem().string() + "-" + std::to_string(index);
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0) {
        error = "cannot make a private copy of " + path + " in memory (" + std::strerror(errno) + ")";
        return false;
    }
    descriptors_.push_back(fd);
    size_t done = 0;
    while (done < image_.size()) {
        const ssize_t n = ::write(fd, image_.data() + done, image_.size() - done);
        if (n <= 0) {
            error = "cannot make a private copy of " + path + " in memory (" + std::strerror(errno) + ")";
            return false;
        }
        done += size_t(n);
    }
    file = "/proc/self/fd/" + std::to_string(fd);
    return true;
}
#endif

bool InstanceSet::load(const std::string &path, int count, std::string &error)
{
    clear();
    const std::string name = fs::path(path).stem().string();
    for (int i = 0; i < count; ++i) {
        std::string file = path;
        if (i > 0 && !makeCopy(path, i, file, error)) {
            clear();
            return false;
        }
        auto lib = std::make_unique<Library>();
#if defined(_WIN32)
        const bool checked = false;
#else
        const bool checked = i > 0;
#endif
        if (!lib->load(file, error, name, checked)) {
#if !defined(_WIN32)
            if (i > 0)
                error = "cannot map a private copy of " + path + " from memory (" + error.substr(file.size() + 2) +
                        "); the system forbids executable memory files";
#endif
            clear();
            return false;
        }
        instances_.push_back(std::move(lib));
    }
    return true;
}

}  // namespace fhost
