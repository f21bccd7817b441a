// Loading plug-in libraries through their exported Info and Total, checked once.
#ifndef HOST_LOADER_H
#define HOST_LOADER_H

#include "contract/plugin_contract.h"

#include <string>
#include <vector>

namespace fhost {

// A loaded plug-in library. Move-only; unloads on destruction.
class Library {
public:
    Library() = default;
    Library(Library &&other) noexcept;
    Library &operator=(Library &&other) noexcept;
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    ~Library();

    // Loads the file at path. On failure returns false and sets error to one line naming the
    // file and the problem; the library stays unloaded. name() is the file's stem unless a
    // name is given (a private copy keeps the name of its original). checked: the caller has
    // checked the file's bytes itself (a private copy made from bytes it checked).
    bool load(const std::string &path, std::string &error, const std::string &name = {}, bool checked = false);

    const std::string &path() const { return path_; }
    const std::string &name() const { return name_; }  // file name without directory and extension
    int total() const { return total_; }
    const InfoEntry *info() const { return info_; }
    const InfoEntry &entry(int index) const { return info_[index]; }

    // Callbacks written by select into a record slot; null for an empty slot.
    PluginEntryFn slotEntry(PluginWord slot) const;
    PluginDialogFn slotDialog(PluginWord slot) const;

private:
    void unload();

    std::string path_;
    std::string name_;
    void *handle_ = nullptr;
    const InfoEntry *info_ = nullptr;
    int total_ = 0;
};

// The largest Total a host accepts, and the longest name or description it reads.
constexpr int maxEntries = 4096;
constexpr size_t maxTextLength = 65536;

// LIB given on a command line: a path when it holds a '/', '\\' or '.' (from the working folder),
// otherwise a library name looked up as <pluginDir>/<name><ext> for the plug-in extensions.
std::string resolveLibrary(const std::string &lib, const std::string &pluginDir);

// Whether the file name has one of the platform's plug-in extensions.
bool isPluginFile(const std::string &path);

// The plug-in files of a folder (regular files with a plug-in extension), sorted by name; false
// with "folder: cannot be read (reason)".
bool pluginFilesIn(const std::string &folder, std::vector<std::string> &files, std::string &error);

// The plugins folder when none is given: $FHOST_PLUGINS when set and not empty, else the one
// beside this executable: <exe dir>/../lib/fhost/plugins in an installed tree, wherever it was
// installed or moved, and <exe dir>/../plugins in the build tree.
std::string defaultPluginDir();

}  // namespace fhost

#endif
