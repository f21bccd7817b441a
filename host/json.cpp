/*
 * Reads JSON text into a tree of Json nodes by recursive descent, and quotes strings for writing.
 * parseJson() clears the result and runs a Reader over the text. value() chooses a reader from the
 * first character, and arrays and objects go through sequence(), which leads back to value() one
 * level deeper. These methods share the cursor pos_, so each starts where the last one stopped. A
 * failure returns false up the chain, and document() builds the message from the first reason and
 * the cursor's line.
 */
#include "host/json.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fhost {

const Json *Json::find(const std::string &key) const
{
    // Of duplicate keys the first in file order wins. The pointer leads into items, so it holds
    // only until that vector changes.
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i)
        if (keys[i] == key)
            return &items[i];
    return nullptr;
}

namespace {

class Reader {
public:
    explicit Reader(const std::string &doc) : s_(doc) {}

    bool document(Json &out, std::string &error)
    {
        // The comma runs skip() before the end test, so trailing blanks pass while any other text
        // fails.
        const bool ok = value(out, 0) && (skip(), pos_ == s_.size() || fail("text after the end of the document"));
        if (!ok)
            error = "line " + std::to_string(line()) + ": " + why_;
        return ok;
    }

private:
    // Bounds the recursion: the outermost value has depth 0, so 65 nested empty arrays parse and a
    // 66th fails.
    static constexpr int maxDepth = 64;

    bool fail(const char *why)
    {
        // The first reason stays, as the innermost reader knows best: a bad escape in a key is not
        // replaced by "expected a quoted key".
        if (why_.empty())
            why_ = why;
        return false;
    }
    int line() const
    {
        int n = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
            n += s_[i] == '\n';
        return n;
    }
    void skip()
    {
        while (pos_ < s_.size() && std::strchr(" \t\r\n", s_[pos_]))
            ++pos_;
    }
    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        // On a mismatch pos_ stays put, so value() can try the next word from the same place.
        if (s_.compare(pos_, n, word) != 0)
            return false;
        pos_ += n;
        return true;
    }

    bool value(Json &out, int depth)
    {
        if (depth > maxDepth)
            return fail("nested too deeply");
        skip();
        if (pos_ >= s_.size())
            return fail("unexpected end of the document");
        const char c = s_[pos_];
        if (c == '{')
            return object(out, depth);
        if (c == '[')
            return array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::string;
            return string(out.text);
        }
        for (const bool b : {true, false})
            if (literal(b ? "true" : "false")) {
                out.kind = Json::Kind::boolean;
                out.boolean = b;
                return true;
            }
        if (literal("null")) {
            out.kind = Json::Kind::null;
            return true;
        }
        return number(out);
    }

    bool number(Json &out)
    {
        const size_t begin = pos_;
        // Takes the whole run of number characters and lets strtod judge it: "1-2" is collected
        // entire, strtod stops at the minus, and the value fails. Any other stray character leaves
        // digits empty and fails too.
        while (pos_ < s_.size() && std::strchr("+-0123456789.eE", s_[pos_]))
            ++pos_;
        const std::string digits = s_.substr(begin, pos_ - begin);
        char *end = nullptr;
        // strtod sets errno only on an error, so an old ERANGE would otherwise reject a good
        // number.
        errno = 0;
        out.number = std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0' || errno == ERANGE)
            return fail("not a JSON value");
        out.kind = Json::Kind::number;
        return true;
    }

    bool string(std::string &out)
    {
        ++pos_;  // opening quote
        out.clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size())
                break;
            const char e = s_[pos_++];
            const char *plain = std::strchr("\"\\/bfnrt", e);
            if (plain && e != 'u') {
                // The two strings run in parallel: 'n' is at index 5 of the first, and index 5 of
                // the second is the newline.
                out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            } else if (e == 'u' && pos_ + 4 <= s_.size()) {
                const unsigned long code = std::strtoul(s_.substr(pos_, 4).c_str(), nullptr, 16);
                pos_ += 4;
                if (code > 0xff)
                    return fail("\\u escape beyond 8-bit text");
                out += char(code);
            } else {
                return fail("bad escape in a string");
            }
        }
        return fail("unterminated string");
    }

    bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }

    // The comma-separated elements of an array or an object, from its opening bracket to close.
    template <class Element> bool sequence(char close, const char *expected, Element element)
    {
        ++pos_;
        skip();
        if (at(close))
            return ++pos_, true;
        for (;;) {
            // After a comma an element must follow, so "[1,]" fails: value() finds no number at
            // the bracket.
            if (!element())
                return false;
            skip();
            if (at(',')) {
                ++pos_;
                continue;
            }
            if (at(close))
                return ++pos_, true;
            return fail(expected);
        }
    }

    bool array(Json &out, int depth)
    {
        out.kind = Json::Kind::array;
        return sequence(']', "expected ',' or ']' in an array", [&] {
            // The reference to the new item stays valid during the call, since deeper levels
            // append only to their own items.
            out.items.emplace_back();
            return value(out.items.back(), depth + 1);
        });
    }

    bool object(Json &out, int depth)
    {
        out.kind = Json::Kind::object;
        return sequence('}', "expected ',' or '}' in an object", [&] {
            skip();
            std::string key;
            if (!at('"') || !string(key))
                return fail("expected a quoted key");
            skip();
            if (!at(':'))
                return fail("expected ':' after a key");
            ++pos_;
            // Key and item are added together, which keeps keys[i] naming items[i].
            out.keys.push_back(key);
            out.items.emplace_back();
            return value(out.items.back(), depth + 1);
        });
    }

    const std::string &s_;
    size_t pos_ = 0;
    std::string why_;
};

}  // namespace

bool parseJson(const std::string &document, Json &out, std::string &error)
{
    // Clears what an earlier parse left; after a failure out holds the part read so far.
    out = Json{};
    return Reader(document).document(out, error);
}

std::string jsonQuote(const std::string &text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace fhost
