/*
 * Writes output through a temporary file that a rename puts in place, and vets paths before they
 * are read or written. writeFileAtomically checks the target, resolves its links, registers the
 * temporary in a fixed table, lets the caller's callback fill it, then renames or removes it and
 * frees the slot. The signal handler reads the same table through runCleanup, so a path has to
 * stay registered until its file has been renamed or removed. Functions that can fail return false
 * and leave the message in error.
 */
#include "host/util/files.h"

#include "host/util/progress.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <direct.h>
#define FHOST_PID _getpid()
// Defined as zero here, so that the one open call in writeFileAtomically compiles on both systems.
#define O_NOFOLLOW 0
#define O_CLOEXEC 0
#define O_BINARY_FLAG O_BINARY
#else
#include <unistd.h>
#define FHOST_PID getpid()
#define O_BINARY_FLAG 0
#endif

namespace fhost {

namespace fs = std::filesystem;

namespace {

// Fixed storage that a signal handler can read without allocating.
constexpr int cleanupSlots = 64;
constexpr size_t cleanupPathMax = 4096;
char cleanupPaths[cleanupSlots][cleanupPathMax];
// Says a slot is claimed, not that its path is complete; runCleanup goes by the mark in the path's
// last byte instead.
std::atomic<bool> cleanupUsed[cleanupSlots];

void cleanupAndReraise(int sig)
{
    runCleanup();
    // With this handler still installed, the raised signal would come back here instead of ending
    // the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

std::string reason(int err) { return std::strerror(err); }

// What path names once symbolic links at it are followed, also to a file not there yet.
fs::path followLink(fs::path path)
{
    std::error_code ec;
    // The hop limit ends a cycle of links.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        const fs::path to = fs::read_symlink(path, ec);
        if (ec)
            break;
        // A relative link counts from the folder holding it: out/a.png linking to b.png becomes
        // out/b.png.
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

}  // namespace

bool isStandardOutput(const std::string &path) { return path == "-"; }

bool isStandardInput(const std::string &path) { return path == "-"; }

bool checkOutputTarget(const std::string &path, std::string &error)
{
    if (isStandardOutput(path))
        return true;
    std::error_code ec;
    // status follows links, so a dangling link counts as absent and passes; writeFileAtomically
    // then creates the file it points to.
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st) || fs::is_regular_file(st))
        return true;
    error = path + ": is " + (fs::is_directory(st) ? "a folder" : "not a regular file (a device, FIFO or socket)") +
            ", not replaced";
    return false;
}

bool checkBinaryOutputTarget(const std::string &path, std::string &error)
{
    if (isStandardOutput(path) && isTerminal(stdout)) {
        error = "-o -: standard output is a terminal; redirect it to a file or a pipe";
        return false;
    }
    return checkOutputTarget(path, error);
}

bool sameFile(const std::string &a, const std::string &b)
{
    std::error_code ec;
    // Two existing files are compared by identity, which also matches hard links. Otherwise the
    // spellings are compared, made absolute and normalized, so out/../a.png equals a.png if out is
    // a plain folder.
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec), cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return ca == cb;
}

bool writeFileAtomically(const std::string &path, const std::function<bool(std::FILE *)> &write, std::string &error)
{
    if (isStandardOutput(path)) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        // No temporary here: bytes already sent stay sent if write fails later. The flush brings a
        // full disk or closed pipe into the result.
        if (write(stdout) && std::fflush(stdout) == 0)
            return true;
        error = "standard output: cannot be written (" + reason(errno) + ")";
        return false;
    }
    if (!checkOutputTarget(path, error))
        return false;
    // Renaming onto a link would replace the link itself, so its target is resolved first.
    const fs::path target = followLink(path);
    struct stat existing;
    const bool keepMode = ::stat(target.string().c_str(), &existing) == 0;
    // The temporary goes in the target's own folder because a rename cannot cross file systems. A
    // bare name such as a.png has no parent and uses the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // A short name of our own: it fits any folder whose target name fits, and O_EXCL with
    // O_NOFOLLOW never opens what someone else put there.
    static std::atomic<unsigned> serial{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = (folder / (".fhost-" + std::to_string(FHOST_PID) + "-" + std::to_string(serial++) + ".tmp")).string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_BINARY_FLAG, 0666);
        // Only a taken name is worth another serial number; a missing folder or denied access
        // would fail again.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = path + ": cannot be written (" + reason(errno) + ")";
        return false;
    }
    // A slot of -1 does not stop the write; a signal would then leave this temporary behind.
    const int slot = trackTemporary(temp);
#if !defined(_WIN32)
    // Unlike the mode given to open, fchmod is not narrowed by the umask. A new target keeps what
    // open gave it.
    if (keepMode)
        ::fchmod(fd, existing.st_mode & 07777);
#endif
    std::FILE *f = ::fdopen(fd, "wb");
    bool ok = f && write(f);
    // Saved at once, since the flush and close below may change errno.
    int err = errno;
    // ok is tested last so that the flush runs even after a failed write; ferror catches an
    // earlier stream error that the flush does not report.
    ok = f && std::fflush(f) == 0 && !std::ferror(f) && ok;
    if (!ok && errno != 0)
        err = errno;
    // fclose closes fd as well, so fd is closed directly only when fdopen failed. Closing can
    // reveal a delayed write error and therefore comes before the rename.
    if (f ? std::fclose(f) != 0 : ::close(fd) != 0) {
        err = errno;
        ok = false;
    }
#if defined(_WIN32)
    if (ok && keepMode)
        ::chmod(temp.c_str(), existing.st_mode & (S_IREAD | S_IWRITE));
#endif
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        if (ec) {
            err = ec.value();
            ok = false;
        }
    }
    // Reusing ec is fine here: a rename error is already in err.
    if (!ok)
        fs::remove(temp, ec);
    // Last, so a signal before this point still finds the temporary. If it was just renamed,
    // unlink merely finds no such name.
    untrackTemporary(slot);
    if (!ok)
        error = path + ": cannot be written (" + (err ? reason(err) : std::string("the encoder failed")) + ")";
    return ok;
}

bool writeTextFile(const std::string &path, const std::string &text, std::string &error)
{
    // A short write counts as failure; empty text compares 0 with 0 and yields an empty file.
    return writeFileAtomically(path, [&](std::FILE *f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); }, error);
}

void installSignalCleanup()
{
    std::signal(SIGINT, cleanupAndReraise);
    std::signal(SIGTERM, cleanupAndReraise);
#if !defined(_WIN32)
    std::signal(SIGHUP, cleanupAndReraise);
#endif
}

int trackTemporary(const std::string &path)
{
    if (path.size() >= cleanupPathMax)
        return -1;
    for (int i = 0; i < cleanupSlots; ++i) {
        bool expected = false;
        // The exchange lets just one thread win a free slot; the load before it skips taken ones
        // cheaply.
        if (!cleanupUsed[i].load() && cleanupUsed[i].compare_exchange_strong(expected, true)) {
            std::memcpy(cleanupPaths[i], path.c_str(), path.size() + 1);
            // Keeps the compiler from setting the mark before the path is copied, as a handler may
            // interrupt between the two.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            cleanupPaths[i][cleanupPathMax - 1] = 1;  // marks the slot as filled
            return i;
        }
    }
    return -1;
}

void untrackTemporary(int slot)
{
    if (slot < 0)
        return;
    // The mark goes before the claim. Reversed, another thread could fill the slot and have its
    // mark wiped here.
    cleanupPaths[slot][cleanupPathMax - 1] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cleanupUsed[slot].store(false);
}

// Uses plain system calls on fixed storage, as it may run inside a signal handler.
void runCleanup()
{
    // Files first, then the folders that held them (rmdir fails on a file, unlink on a folder).
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < cleanupSlots; ++i)
            if (cleanupPaths[i][cleanupPathMax - 1] == 1)
                pass == 0 ? (void)::unlink(cleanupPaths[i]) : (void)::rmdir(cleanupPaths[i]);
}

bool isInputFile(const std::string &path, const char *kind, std::string &error)
{
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::is_regular_file(status))
        return true;
    error = path + (std::filesystem::exists(status) ? ": not a regular file" : std::string(": no such ") + kind);
    return false;
}

bool readSmallFile(const std::string &path, size_t maxBytes, const char *what, std::string &text, std::string &error)
{
    if (!isInputFile(path, "file", error))
        return false;
    std::error_code ec;
    // The shift gives whole MiB: 1048576 >> 20 is 1.
    const std::string tooLarge = path + ": larger than " + what + " can be (" + std::to_string(maxBytes >> 20) + " MiB)";
    // Checked before reading, so an oversized file is not loaded.
    if (std::filesystem::file_size(path, ec) > maxBytes) {
        error = tooLarge;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open sets the fail state without end of file.
    if (!in && !in.eof()) {
        error = path + ": cannot be read";
        return false;
    }
    // The file may have grown since its size was read.
    if (text.size() > maxBytes) {
        error = tooLarge;
        return false;
    }
    return true;
}

}  // namespace fhost
