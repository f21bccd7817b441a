// A small JSON reader and the quoting the scene writer needs.
#ifndef HOST_JSON_H
#define HOST_JSON_H

#include <string>
#include <vector>

namespace fhost {

struct Json {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<Json> items;        // array elements, or object values in file order
    std::vector<std::string> keys;  // object keys, one per item

    const Json *find(const std::string &key) const;
};

// Parses a whole document; on failure returns false with an error naming the line.
bool parseJson(const std::string &document, Json &out, std::string &error);

// text as a JSON string literal.
std::string jsonQuote(const std::string &text);

}  // namespace fhost

#endif
