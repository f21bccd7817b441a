/*
 * Escapes control bytes one at a time and copies all others, so UTF-8 text passes unchanged.
 */
#include "host/util/text.h"

#include <cstdio>

namespace fhost {

std::string visible(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n' || c == '\t') {
            out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            // Backslash, x, two digits and the terminator: byte 0x1b becomes \x1b.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace fhost
