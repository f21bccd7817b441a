#include "host/image/png_writer.h"

#include "host/util/files.h"

#include <cstdio>

#if defined(FHOST_USE_STB)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#else
#include <png.h>
#endif

namespace fhost {

namespace {

#if defined(FHOST_USE_STB)
void appendToFile(void *context, void *data, int size)
{
    std::fwrite(data, 1, size_t(size), static_cast<std::FILE *>(context));
}

bool encode(std::FILE *f, int width, int height, const std::vector<uint8_t> &rgb)
{
    return stbi_write_png_to_func(appendToFile, f, width, height, 3, rgb.data(), width * 3) != 0;
}
#else
// libpng's own handlers print to stderr; the writer reports the file's error in one line instead.
[[noreturn]] void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

bool encode(std::FILE *f, int width, int height, const std::vector<uint8_t> &rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
#endif

}  // namespace

bool writePng(const std::string &path, int width, int height, const std::vector<uint8_t> &rgb, std::string &error)
{
    return writeFileAtomically(path, [&](std::FILE *f) { return encode(f, width, height, rgb); }, error);
}

}  // namespace fhost
