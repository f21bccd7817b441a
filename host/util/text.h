// Text shown on a terminal, one line whatever it quotes.
#ifndef HOST_UTIL_TEXT_H
#define HOST_UTIL_TEXT_H

#include <string>

namespace fhost {

// Text as one line of a terminal shows it: line breaks and tabs as \r, \n and \t, every other
// control character as \xNN, so that a file name can neither break a message in two nor send
// the terminal its escape sequences.
std::string visible(const std::string &text);

}  // namespace fhost

#endif
