// Text carried inside a PNG: an iTXt chunk (UTF-8, uncompressed) that names what made the image.
#ifndef HOST_IMAGE_PNG_TEXT_H
#define HOST_IMAGE_PNG_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace fhost {

// The keyword of the chunk that holds an image's scene.
extern const char *const sceneKeyword;

// The whole chunk (length, type, data, CRC) holding text under keyword.
std::vector<uint8_t> textChunk(const std::string &keyword, const std::string &text);

// Whether the file at path starts with the PNG signature.
bool isPngFile(const std::string &path);

// The text of the first iTXt or tEXt chunk under keyword, read chunk by chunk (the pixels are
// skipped, not read). False with a one-line reason when the file is no PNG, is damaged, or has
// no such chunk; at most maxBytes of text are taken.
bool readPngText(const std::string &path, const std::string &keyword, size_t maxBytes, std::string &text, std::string &error);

}  // namespace fhost

#endif
