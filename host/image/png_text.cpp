/*
 * Builds a PNG text chunk from a keyword and a text, and finds such a text again in a file.
 * textChunk returns the complete chunk as bytes and leaves placing it to the caller. readPngText
 * checks the signature, then walks the chunks in order and gives up at the first IDAT or IEND, so
 * a text is found only when it stands before the image data. Both compute the checksum with the
 * same routine.
 */
#include "host/image/png_text.h"

#include <array>
#include <cstring>
#include <fstream>

namespace fhost {

// A reader matches this byte for byte: after a change, scenes stored under the old keyword are no
// longer found.
const char *const sceneKeyword = "fhost scene";

namespace {

const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Each table entry holds the result of eight single-bit steps, so a byte costs one lookup. The
// table is built on the first call, and the language makes that initialisation happen once even
// with several threads.
uint32_t crc32Of(const uint8_t *data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The casts come before the shifts because a byte promotes to int, where 0x89 << 24 would not fit.
uint32_t big(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

std::vector<uint8_t> textChunk(const std::string &keyword, const std::string &text)
{
    // length, "iTXt", keyword, five zero bytes (end of keyword, not compressed, method, no
    // language, no translation), the text, CRC of type and data
    const size_t dataSize = keyword.size() + 5 + text.size();
    // The 12 are length, type and CRC, four bytes each. The zero fill also supplies the five zero
    // bytes after the keyword, which nothing below writes. An 11-byte keyword and 100 bytes of
    // text give dataSize 116 and a chunk of 128.
    std::vector<uint8_t> chunk(12 + dataSize, 0);
    for (int i = 0; i < 4; ++i)
        chunk[size_t(i)] = uint8_t(dataSize >> (24 - 8 * i));
    std::memcpy(chunk.data() + 4, "iTXt", 4);
    std::memcpy(chunk.data() + 8, keyword.data(), keyword.size());
    std::memcpy(chunk.data() + 8 + keyword.size() + 5, text.data(), text.size());
    // Starts at the type: the length field is not part of the checksum.
    const uint32_t crc = crc32Of(chunk.data() + 4, 4 + dataSize);
    for (int i = 0; i < 4; ++i)
        chunk[8 + dataSize + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    return chunk;
}

// A file that is missing or shorter than eight bytes fails the read and counts as no PNG.
bool isPngFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t head[8] = {};
    return in.read(reinterpret_cast<char *>(head), 8) && std::memcmp(head, signature, 8) == 0;
}

// Returns the first match; on failure text is left untouched and error holds the reason.
bool readPngText(const std::string &path, const std::string &keyword, size_t maxBytes, std::string &text, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t head[8];
    if (!in.read(reinterpret_cast<char *>(head), 8) || std::memcmp(head, signature, 8) != 0) {
        error = path + ": not a PNG";
        return false;
    }
    // Each pass must start with the stream at a chunk's length field, so every path that goes
    // round again first moves past the data and the CRC.
    for (;;) {
        uint8_t h[8];
        if (!in.read(reinterpret_cast<char *>(h), 8)) {
            error = path + ": damaged PNG (it ends inside a chunk)";
            return false;
        }
        const uint32_t length = big(h);
        const std::string type(reinterpret_cast<const char *>(h + 4), 4);
        if (type == "IEND" || type == "IDAT") {
            error = path + ": a PNG without a scene (fhost writes one into every image it renders)";
            return false;
        }
        // The lower bound makes sure the byte after the keyword exists for the comparison below.
        // The upper one limits the allocation, since length comes from the file; the 5 matches
        // textChunk's zero bytes. A larger text is passed over like any other chunk.
        if ((type == "iTXt" || type == "tEXt") && length > keyword.size() && length <= maxBytes + keyword.size() + 5) {
            // Type, data and CRC lie in one buffer because the checksum runs over type and data
            // together.
            std::vector<uint8_t> body(4 + length + 4);
            std::memcpy(body.data(), h + 4, 4);
            if (!in.read(reinterpret_cast<char *>(body.data() + 4), std::streamsize(length + 4))) {
                error = path + ": damaged PNG (it ends inside a chunk)";
                return false;
            }
            if (crc32Of(body.data(), 4 + length) != big(body.data() + 4 + length)) {
                error = path + ": damaged PNG (a text chunk's checksum does not match)";
                return false;
            }
            const uint8_t *data = body.data() + 4;
            if (std::memcmp(data, keyword.data(), keyword.size()) == 0 && data[keyword.size()] == 0) {
                // A tEXt text starts right here. For a chunk from textChunk with an 11-byte
                // keyword, at goes from 12 to 14 past the flag and method, then to 16 past two
                // empty fields.
                size_t at = keyword.size() + 1;
                if (type == "iTXt") {
                    if (data[at] != 0) {
                        error = path + ": its scene is compressed, which fhost does not write";
                        return false;
                    }
                    at += 2;  // compression flag and method
                    for (int field = 0; field < 2 && at < length; ++field)  // language tag, translated keyword
                        while (at < length && data[at++] != 0) {
                        }
                }
                text.assign(reinterpret_cast<const char *>(data + at), length - at);
                return true;
            }
            continue;
        }
        // The 4 is the CRC, which is not checked for skipped chunks. A length reaching past the
        // end of the file shows up as a failed header read in the next pass.
        in.seekg(std::streamoff(length) + 4, std::ios::cur);
    }
}

}  // namespace fhost
