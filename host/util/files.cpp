#include "host/util/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fhost {

bool writeFileAtomically(const std::string &path, const std::function<bool(std::FILE *)> &write, const char *failure,
                         std::string &error)
{
    const std::string temp = path + ".partial";
    std::FILE *f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = write(f);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        error = path + ": " + failure;
        return false;
    }
    return true;
}

bool writeTextFile(const std::string &path, const std::string &text, std::string &error)
{
    return writeFileAtomically(
        path, [&](std::FILE *f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }, "cannot be written", error);
}

}  // namespace fhost
