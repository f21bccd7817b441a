// Separately loaded instances of one plug-in file. Loading the same path twice yields the same
// module and so the same module state; every instance beyond the first is therefore loaded
// from a private copy of the file.
#ifndef HOST_INSTANCES_H
#define HOST_INSTANCES_H

#include "host/engine/loader.h"

#include <memory>
#include <string>
#include <vector>

namespace fhost {

class InstanceSet {
public:
    InstanceSet() = default;
    InstanceSet(const InstanceSet &) = delete;
    InstanceSet &operator=(const InstanceSet &) = delete;
    ~InstanceSet();

    // Loads count instances of the library at path. On failure returns false with a one-line
    // error; copies made so far are removed.
    bool load(const std::string &path, int count, std::string &error);

    size_t size() const { return instances_.size(); }
    const Library &operator[](size_t i) const { return *instances_[i]; }

private:
    void clear();
    // A private copy of path for instance index; file is what to load.
    bool makeCopy(const std::string &path, int index, std::string &file, std::string &error);

    std::vector<std::unique_ptr<Library>> instances_;
#if defined(_WIN32)
    std::vector<std::string> copies_;
    std::vector<int> tracked_;
    std::string folder_;
#else
    std::vector<int> descriptors_;
    std::vector<char> image_;
#endif
};

}  // namespace fhost

#endif
