/*
 * Lists the names a library exports by parsing its bytes, without loading it. readExportNames
 * reads the file into an Image, picks the ELF or PE parser by the leading magic number, and sorts
 * what the parser appended. Image keeps a bad flag that is never cleared, so the parsers can chain
 * reads, stop their loops on it and report it in their result.
 */
#include "host/engine/exports.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fhost {

namespace {

// Bounds-checked little-endian reads from the file image; out of range reads give 0 and
// mark the image bad, so a truncated or hostile file cannot make the reader overrun.
class Image {
public:
    explicit Image(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}
    // T must be trivially copyable. A failed read returns zero, so a caller must look at bad
    // before trusting a zero.
    template <class T> T at(uint64_t offset)
    {
        T v{};
        if (offset > b_.size() || sizeof v > b_.size() - offset) {
            bad = true;
            return v;
        }
        std::memcpy(&v, b_.data() + offset, sizeof v);
        return v;
    }
    // Reads up to the terminating NUL. Reaching the end of the file without one marks the image
    // bad, while a name cut at 4096 characters does not.
    std::string text(uint64_t offset)
    {
        std::string s;
        for (; offset < b_.size() && b_[offset] && s.size() < 4096; ++offset)
            s += char(b_[offset]);
        if (offset >= b_.size())
            bad = true;
        return s;
    }
    size_t size() const { return b_.size(); }
    bool bad = false;

private:
    std::vector<uint8_t> b_;
};

bool elfExports(Image &f, std::vector<std::string> &names)
{
    if (f.at<uint8_t>(4) != 2)  // 64-bit objects only: the native plug-ins
        return false;
    // The ELF header holds the section table's offset at 0x28, the entry size at 0x3a and the
    // count at 0x3c.
    const uint64_t sectionTable = f.at<uint64_t>(0x28);
    const uint16_t entrySize = f.at<uint16_t>(0x3a), count = f.at<uint16_t>(0x3c);
    for (uint16_t i = 0; i < count && !f.bad; ++i) {
        const uint64_t sh = sectionTable + uint64_t(i) * entrySize;
        if (f.at<uint32_t>(sh + 4) != 11)  // SHT_DYNSYM
            continue;
        // The section's link field at 0x28 is the index of its string table, whose own file offset
        // is then read at 0x18 of that entry.
        const uint64_t symbols = f.at<uint64_t>(sh + 0x18), bytes = f.at<uint64_t>(sh + 0x20), symSize = f.at<uint64_t>(sh + 0x38);
        const uint64_t strings = f.at<uint64_t>(sectionTable + uint64_t(f.at<uint32_t>(sh + 0x28)) * entrySize + 0x18);
        // A 64-bit symbol takes 24 bytes. This also rules out zero, with which the loop below
        // would never advance.
        if (symSize < 24)
            return false;
        for (uint64_t s = symbols; s + symSize <= symbols + bytes && !f.bad; s += symSize) {
            // The binding is the high half of the info byte: 0x12 gives 1, global. Section 0 marks
            // a symbol the library imports.
            const uint8_t binding = f.at<uint8_t>(s + 4) >> 4;
            const uint16_t section = f.at<uint16_t>(s + 6);
            if (section != 0 && (binding == 1 || binding == 2))  // defined, global or weak
                names.push_back(f.text(strings + f.at<uint32_t>(s)));
        }
        // Only the first dynamic symbol table is read. A file without one ends in the false below.
        return !f.bad;
    }
    return false;
}

bool peExports(Image &f, std::vector<std::string> &names)
{
    const uint32_t pe = f.at<uint32_t>(0x3c);
    if (f.at<uint32_t>(pe) != 0x4550)  // "PE\0\0"
        return false;
    const uint16_t sections = f.at<uint16_t>(pe + 6), optionalSize = f.at<uint16_t>(pe + 20);
    const uint64_t optional = pe + 24;
    // The wider header of PE32+ moves the data directories from 96 to 112. The first directory is
    // the export table.
    const bool pe32plus = f.at<uint16_t>(optional) == 0x20b;
    const uint32_t exportRva = f.at<uint32_t>(optional + (pe32plus ? 112 : 96));
    const uint64_t sectionTable = optional + optionalSize;
    // Turns a load address into a file offset through the section that contains it: with a section
    // at 0x1000 stored at 0x400, 0x1234 becomes 0x634. An address in no section marks the image
    // bad.
    auto fileOffset = [&](uint32_t rva) -> uint64_t {
        for (uint16_t i = 0; i < sections; ++i) {
            const uint64_t s = sectionTable + uint64_t(i) * 40;
            const uint32_t va = f.at<uint32_t>(s + 12), size = std::max(f.at<uint32_t>(s + 8), f.at<uint32_t>(s + 16));
            if (rva >= va && rva - va < size)
                return uint64_t(f.at<uint32_t>(s + 20)) + (rva - va);
        }
        f.bad = true;
        return 0;
    };
    // No export directory is a valid library with no names, not an error.
    if (exportRva == 0)
        return !f.bad;
    const uint64_t directory = fileOffset(exportRva);
    // The directory holds the number of names at 24 and the address of the name table at 32. That
    // table is a list of 4-byte addresses, each mapped again, so exports without a name do not
    // appear.
    const uint32_t count = f.at<uint32_t>(directory + 24);
    const uint64_t nameTable = fileOffset(f.at<uint32_t>(directory + 32));
    for (uint32_t i = 0; i < count && i < 65536 && !f.bad; ++i)
        names.push_back(f.text(fileOffset(f.at<uint32_t>(nameTable + 4ull * i))));
    return !f.bad;
}

}  // namespace

bool readExportNames(const std::string &path, std::vector<std::string> &names, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    // The extra parentheses around the first iterator keep this a variable; without them it would
    // declare a function.
    Image f(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    names.clear();
    const bool elf = f.at<uint32_t>(0) == 0x464c457f, pe = f.at<uint16_t>(0) == 0x5a4d;
    // A parser may have appended some names before failing, so names is meaningful only when this
    // returns true.
    if (!(elf ? elfExports(f, names) : pe ? peExports(f, names) : false)) {
        error = "export table cannot be read";
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace fhost
