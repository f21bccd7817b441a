/*
 * Reads a plug-in file into memory and checks that the parts its headers point to lie within it,
 * without loading it. checkLibraryFile calls readLibraryFile, which limits the size, reads the
 * bytes and hands them to checkImage, whose PE or ELF form is chosen at compile time. Both forms
 * go through readAt and inside for offsets taken from the file. On failure why holds the reason
 * and the byte vector is empty.
 */
#include "host/engine/binary.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#if !defined(_WIN32)
#include <elf.h>
#endif

namespace fhost {

namespace {

// Plug-ins are small; anything larger than this is not one of them.
constexpr size_t maxLibraryBytes = size_t(256) << 20;

// Copies a T from any offset, aligned or not, and leaves out untouched on failure. The offset is
// compared first so that the subtraction cannot wrap: in a 100-byte file, four bytes at 98 fail
// because only 2 remain.
template <class T> bool readAt(const std::vector<char> &file, uint64_t offset, T &out)
{
    if (offset > file.size() || file.size() - offset < sizeof out)
        return false;
    std::memcpy(&out, file.data() + offset, sizeof out);
    return true;
}

// Avoids offset + size, which could wrap for 64-bit values from a damaged header. An empty range
// right at the end counts as inside.
bool inside(const std::vector<char> &file, uint64_t offset, uint64_t size)
{
    return offset <= file.size() && size <= file.size() - offset;
}

#if defined(_WIN32)
bool checkImage(const std::vector<char> &file, std::string &why)
{
    uint32_t peAt = 0, signature = 0;
    uint16_t machine = 0, sections = 0, optionalSize = 0;
    // The order matters: the size test covers the first two bytes and the field at 0x3c, and peAt
    // must be read before the signature it locates.
    if (file.size() < 64 || file[0] != 'M' || file[1] != 'Z' || !readAt(file, 0x3c, peAt) || !readAt(file, peAt, signature) ||
        signature != 0x4550) {
        why = "not a Windows library (no PE header)";
        return false;
    }
    // peAt is now known to lie in a file of at most 256 MiB, so these 32-bit sums cannot wrap.
    if (!readAt(file, peAt + 4, machine) || !readAt(file, peAt + 6, sections) || !readAt(file, peAt + 20, optionalSize)) {
        why = "damaged library (its header is cut off)";
        return false;
    }
    if (machine != 0x14c) {
        why = "not a 32-bit Windows library (machine type " + std::to_string(machine) + ")";
        return false;
    }
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header: with peAt 128 and optionalSize 224 it starts at 376. Entries are 40 bytes, with the
    // raw size at 16 and the file offset at 20.
    const uint64_t table = uint64_t(peAt) + 24 + optionalSize;
    for (uint16_t s = 0; s < sections; ++s) {
        uint32_t rawSize = 0, rawAt = 0;
        if (!readAt(file, table + 40u * s + 16, rawSize) || !readAt(file, table + 40u * s + 20, rawAt) || !inside(file, rawAt, rawSize)) {
            why = "damaged library (section " + std::to_string(s) + " lies beyond the end of the file)";
            return false;
        }
    }
    return true;
}
#else
#if defined(__x86_64__)
constexpr uint16_t hostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t hostMachine = EM_AARCH64;
#else
#error "no ELF machine type for this platform"
#endif

bool checkImage(const std::vector<char> &file, std::string &why)
{
    Elf64_Ehdr h;
    // A file shorter than the header fails in readAt, and the || then keeps memcmp off the unset
    // h.
    if (!readAt(file, 0, h) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0) {
        why = "not an ELF shared library";
        return false;
    }
    if (h.e_ident[EI_CLASS] != ELFCLASS64 || h.e_machine != hostMachine || h.e_type != ET_DYN) {
        why = "not a shared library for this platform (ELF class, machine or type differs)";
        return false;
    }
    // The entry size must match the struct because the loop steps by sizeof. With the whole table
    // inside the file, the readAt in the loop cannot fail, so its result is not tested.
    if (h.e_phentsize != sizeof(Elf64_Phdr) || !inside(file, h.e_phoff, uint64_t(h.e_phnum) * sizeof(Elf64_Phdr))) {
        why = "damaged library (its program headers lie beyond the end of the file)";
        return false;
    }
    for (uint16_t i = 0; i < h.e_phnum; ++i) {
        Elf64_Phdr p;
        readAt(file, h.e_phoff + uint64_t(i) * sizeof p, p);
        // A PT_NULL entry's other fields have no meaning. The file size is used, not the memory
        // size, which may be larger for zero-filled data.
        if (p.p_type != PT_NULL && !inside(file, p.p_offset, p.p_filesz)) {
            why = "damaged library (segment " + std::to_string(i) + " lies beyond the end of the file)";
            return false;
        }
    }
    // A library without section headers passes.
    if (h.e_shnum && (h.e_shentsize != sizeof(Elf64_Shdr) || !inside(file, h.e_shoff, uint64_t(h.e_shnum) * sizeof(Elf64_Shdr)))) {
        why = "damaged library (its section headers lie beyond the end of the file)";
        return false;
    }
    return true;
}
#endif

}  // namespace

bool readLibraryFile(const std::string &path, std::vector<char> &file, std::string &why)
{
    file.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // Tested before the resize, so an oversized file costs no memory. A failed tellg gives -1 and
    // ends here too.
    if (size < 0 || uint64_t(size) > maxLibraryBytes) {
        why = "not a plug-in (larger than 256 MiB)";
        return false;
    }
    in.seekg(0);
    file.resize(static_cast<size_t>(size));
    if (!in.read(file.data(), size)) {
        file.clear();
        why = "cannot be read";
        return false;
    }
    if (!checkImage(file, why)) {
        file.clear();
        return false;
    }
    return true;
}

bool checkLibraryFile(const std::string &path, std::string &why)
{
    std::vector<char> file;
    return readLibraryFile(path, file, why);
}

}  // namespace fhost
