/*
 * Opens plug-in libraries through the system loader, validates their exported entry table, and
 * finds library files by name or folder. A load looks up Info and Total and tests each entry, and
 * stores the handle and table pointer only when all of that passes. The table lies in the module's
 * own memory, so pointers into it are valid only until unload, which load, move assignment and the
 * destructor all call.
 */
#include "host/engine/loader.h"

#include "contract/plugin_slots.h"
#include "host/engine/binary.h"
#include "host/util/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fhost {

namespace {

#if defined(_WIN32)
void *openLibrary(const std::string &path, std::string &why)
{
    // A full path: a bare name would send the system's search through its own folders.
    HMODULE h = LoadLibraryA(std::filesystem::absolute(path).string().c_str());
    if (!h) {
        const DWORD e = GetLastError();
        why = e == ERROR_BAD_EXE_FORMAT ? "cannot be loaded: not a 32-bit Windows library (error 193)"
                                        : "cannot be loaded (error " + std::to_string(e) + ")";
    }
    return reinterpret_cast<void *>(h);
}
void *findSymbol(void *handle, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void *handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
const char *const pluginExtensions[] = {".dll", ".rll", ".fll"};
#else
void *openLibrary(const std::string &path, std::string &why)
{
    // A name without a slash would send dlopen through the system's library path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved function fail here instead of at a later call, and RTLD_LOCAL
    // keeps one plug-in's Info and Total from resolving references in libraries loaded after it.
    void *h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *e = dlerror();
        why = std::string("cannot be loaded: ") + (e ? e : "unknown error");
    }
    return h;
}
void *findSymbol(void *handle, const char *name) { return dlsym(handle, name); }
void closeLibrary(void *handle) { dlclose(handle); }
const char *const pluginExtensions[] = {".so"};
#endif

// The terminating zero must lie within the first 65536 bytes, so the longest accepted text has
// 65535 characters; null is refused too.
bool textWithin(const char *text)
{
    return text && memchr(text, '\0', maxTextLength) != nullptr;
}

}  // namespace

// The member initializers have already run, so the assignment's unload finds a null handle and
// closes nothing.
Library::Library(Library &&other) noexcept { *this = std::move(other); }

Library &Library::operator=(Library &&other) noexcept
{
    if (this != &other) {
        unload();
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        // Emptying the source leaves one owner of the handle; otherwise both destructors would
        // close it.
        handle_ = std::exchange(other.handle_, nullptr);
        info_ = std::exchange(other.info_, nullptr);
        total_ = std::exchange(other.total_, 0);
    }
    return *this;
}

Library::~Library() { unload(); }

void Library::unload()
{
    if (handle_)
        closeLibrary(handle_);
    handle_ = nullptr;
    info_ = nullptr;
    total_ = 0;
}

bool Library::load(const std::string &path, std::string &error, const std::string &name, bool checked)
{
    unload();
    // A checked load skips both file tests: a private copy arrives as a /proc/self/fd path, and
    // its bytes were checked when they were read from the original.
    if (!checked && !isInputFile(path, "plug-in file", error))
        return false;
    std::string why;
    if (!checked && !checkLibraryFile(path, why)) {
        error = path + ": cannot be loaded: " + why;
        return false;
    }
    void *h = openLibrary(path, why);
    if (!h) {
        error = path + ": " + why;
        return false;
    }
    // The handle is not yet in handle_, so unload would miss it: a rejection after opening has to
    // close h itself.
    auto fail = [&](const std::string &what) {
        closeLibrary(h);
        error = path + ": " + what;
        return false;
    };
    auto *info = static_cast<const InfoEntry *>(findSymbol(h, "Info"));
    auto *total = static_cast<const int32_t *>(findSymbol(h, "Total"));
    if (!info || !total)
        return fail("not a plug-in (no exported Info and Total)");
    if (*total <= 0 || *total > maxEntries)
        return fail("Total is " + std::to_string(*total) + ", allowed 1.." + std::to_string(maxEntries));
    // One bad entry rejects the whole library, so after a successful load callers can use an
    // entry's callbacks and texts without null tests.
    for (int i = 0; i < *total; ++i) {
        const InfoEntry &e = info[i];
        const char *missing = !e.select ? "select" : !e.start ? "start" : !e.iterate ? "iterate" : !e.name ? "name" : !e.description ? "description" : nullptr;
        if (missing)
            return fail("entry " + std::to_string(i) + ": " + missing + " is null");
        if (!textWithin(e.name) || !textWithin(e.description))
            return fail("entry " + std::to_string(i) + ": name or description longer than " + std::to_string(maxTextLength) + " bytes");
    }
    handle_ = h;
    info_ = info;
    total_ = *total;
    path_ = path;
    name_ = name.empty() ? std::filesystem::path(path).stem().string() : name;
    return true;
}

// The word is decoded together with this library's own Info, so pass it to the library whose
// select wrote it.
PluginEntryFn Library::slotEntry(PluginWord slot) const
{
    return reinterpret_cast<PluginEntryFn>(pluginSlotDecode(info_, slot));
}

PluginDialogFn Library::slotDialog(PluginWord slot) const
{
    return reinterpret_cast<PluginDialogFn>(pluginSlotDecode(info_, slot));
}

// Outside Windows, the name fractal with the folder plugins gives plugins/fractal.so if that is a
// regular file, else an empty string. A path such as ./fractal.so comes back as given, whether it
// exists or not.
std::string resolveLibrary(const std::string &lib, const std::string &pluginDir)
{
    // A name with a folder or a suffix is a path from the working folder; a plain name is looked
    // up in the plugins folder only.
    std::error_code ec;
    if (lib.find_first_of("/\\.") != std::string::npos)
        return lib;
    for (const char *ext : pluginExtensions) {
        std::filesystem::path candidate = std::filesystem::path(pluginDir) / (lib + ext);
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}

bool isPluginFile(const std::string &path)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    for (const char *known : pluginExtensions)
        if (ext == known)
            return true;
    return false;
}

bool pluginFilesIn(const std::string &folder, std::vector<std::string> &files, std::string &error)
{
    std::error_code ec;
    files.clear();
    for (const auto &item : std::filesystem::directory_iterator(folder, ec))
        if (item.is_regular_file(ec) && isPluginFile(item.path().string()))
            files.push_back(item.path().string());
    if (ec) {
        error = folder + ": cannot be read (" + ec.message() + ")";
        return false;
    }
    // Directory iteration has no specified order; sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    return true;
}

std::string defaultPluginDir()
{
    if (const char *named = std::getenv("FHOST_PLUGINS"); named && *named)
        return named;
    std::error_code ec;
#if defined(_WIN32)
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A return equal to the buffer size means the path was cut short, so an empty path is used
    // instead.
    std::filesystem::path exe(std::string(buf, n < sizeof buf ? n : 0));
#else
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
#endif
    // An installed tree (FHOST_PLUGIN_INSTALL_DIR, from the build) is tried first: a build tree
    // has no such folder.
    const std::filesystem::path prefix = exe.parent_path().parent_path();
    // For /opt/x/bin/fhost the prefix is /opt/x: the two parent steps drop the file name and its
    // folder.
    const std::filesystem::path installed = prefix / FHOST_PLUGIN_INSTALL_DIR;
    if (std::filesystem::is_directory(installed, ec))
        return installed.string();
    return (prefix / "plugins").string();
}

}  // namespace fhost
