// The dialog model: parsing, the mode code and the one dialog procedure.
#include "dialogs/param_dialog.h"

#include "contract/saturate.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dlg {

namespace {

// Byte offsets into the working copy: maxiter is the int32 that Rule::Skip compares against, and
// the mode code is a double holding all digit groups.
constexpr int maxiterOffset = 576, modeCodeOffset = 96;

double getReal(const uint8_t *work, int offset)
{
    // The working copy is a plain byte array, so values go through memcpy; a cast pointer would
    // break the aliasing rules and need suitable alignment.
    double v;
    std::memcpy(&v, work + offset, sizeof v);
    return v;
}
void putReal(uint8_t *work, int offset, double v) { std::memcpy(work + offset, &v, sizeof v); }
int32_t getInt(const uint8_t *work, int offset)
{
    int32_t v;
    std::memcpy(&v, work + offset, sizeof v);
    return v;
}
void putInt(uint8_t *work, int offset, int32_t v) { std::memcpy(work + offset, &v, sizeof v); }

// Returns the first character after leading white space and at most one sign. A second sign stays
// in place, so "+-5" has no digits for the callers and parses as 0.
const char *skipSign(const char *p, bool &negative)
{
    // isspace is undefined for negative values, which a plain char above 127 can be; hence the
    // cast.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text a combo shows for group value v: its list string when that string exists and carries
// the value, else the bare number (so OK keeps or refuses the value rather than a different one).
void comboText(const Field &f, Surface &s, int32_t v, char *buffer)
{
    // Only values too large for the list fall back to entry 0; a negative one goes on and is shown
    // as a bare number.
    if (f.firstWhenUnlisted && v >= f.listCount)
        v = 0;
    // Below 10000, listBase + v stays a 16-bit string identifier.
    if (v >= 0 && v < 10000 && s.loadString(f.listBase + v, buffer, readSize) > 0 && parseInteger(buffer) == v)
        return;
    std::snprintf(buffer, readSize, "%d", int(v));
}

// Fills the combo lists, then shows the groups unpacked from the mode code, then the Real and Int
// fields, and last sets the typing limits. It only reads the working copy.
void initialise(const Dialog &d, Surface &s, const uint8_t *work)
{
    char buffer[readSize];
    for (const Field &f : d.fields) {
        if (f.input != Input::Combo)
            continue;
        for (int k = 0; k < f.listCount; ++k) {
            // A missing string leaves the buffer empty but is still added, so list position k
            // keeps matching string listBase + k.
            s.loadString(f.listBase + k, buffer, sizeof buffer);
            s.addString(f.id, buffer);
        }
    }
    int32_t groups[maxGroups] = {};
    unpackModeCode(getReal(work, modeCodeOffset), groups, groupCount(d));
    // Wide enough for any double in any of the formats ("%.8lf" of 1e308 has 318 characters).
    char shown[400];
    for (const Field &f : d.fields) {
        if (f.store == Store::Group && f.input == Input::Combo) {
            comboText(f, s, groups[f.where], buffer);
            s.setText(f.id, buffer);
        } else if (f.store == Store::Group) {
            std::snprintf(shown, sizeof shown, f.format, int(groups[f.where]));
            s.setText(f.id, shown);
        }
    }
    for (const Field &f : d.fields) {
        if (f.store == Store::Real)
            std::snprintf(shown, sizeof shown, f.format, getReal(work, f.where));
        else if (f.store == Store::Int)
            std::snprintf(shown, sizeof shown, f.format, int(getInt(work, f.where)));
        else
            continue;
        s.setText(f.id, shown);
    }
    for (const Field &f : d.fields)
        if (f.input == Input::Edit)
            s.limitText(f.id, f.textLimit);
}

// An overflowing text such as "1e999" parses to infinity and so fails any finite upper bound. With
// openLow and lo = 0, the value 0 itself is refused.
bool inRange(const Field &f, double v)
{
    const bool low = f.openLow ? v > f.lo : v >= f.lo;
    const bool high = f.openHigh ? v < f.hi : v <= f.hi;
    return low && high;
}

// Reads, judges and stores every field in order; stops at the first refused one.
void accept(const Dialog &d, Surface &s, uint8_t *work)
{
    // The groups share one double, so it is written once, after the last group field has passed. A
    // refusal before that leaves the old mode code in the working copy.
    int lastGroup = -1;
    for (int i = 0; i < int(d.fields.size()); ++i)
        if (d.fields[i].store == Store::Group)
            lastGroup = i;
    int32_t groups[maxGroups] = {};
    for (int i = 0; i < int(d.fields.size()); ++i) {
        // Fields stored before a refusal stay changed in the working copy. The dialog remains
        // open, and the next OK reads every field again from the first.
        const Field &f = d.fields[i];
        char text[readSize];
        s.getText(f.id, text, f.readSize);
        // Ends the text at the field's own limit: a readSize of 30 leaves at most 29 characters to
        // parse.
        text[f.readSize - 1] = '\0';
        const bool integer = f.parse == Parse::Integer;
        const int32_t n = integer ? parseInteger(text) : 0;
        // A double holds every int32 exactly, so one range check serves both kinds of field.
        double v = integer ? double(n) : parseReal(text);
        int32_t stored = n;
        switch (f.rule) {
        case Rule::Range:
            if (!inRange(f, v)) {
                s.beep();
                s.focus(f.id);
                return;
            }
            break;
        case Rule::Clamp:
            v = v > f.hi ? f.hi : v < f.lo ? f.lo : v;
            break;
        case Rule::ZeroIsTiny:
            // Text without digits also parses to 0 and therefore ends up as tinyConverge.
            if (v == 0.0)
                v = tinyConverge;
            break;
        case Rule::Skip:
            // With maxiter 150, "149" is kept and "150" becomes 0. The limit comes from the
            // working copy, so it includes anything an earlier field stored there.
            if (n >= getInt(work, maxiterOffset))
                stored = 0;
            break;
        case Rule::Frequency:
            if (n >= 50 || n <= 0)
                stored = 1;
            break;
        }
        if (f.store == Store::Real)
            putReal(work, f.where, v);
        else if (f.store == Store::Int)
            putInt(work, f.where, stored);
        else
            groups[f.where] = stored;
        if (i == lastGroup)
            putReal(work, modeCodeOffset, packModeCode(groups, groupCount(d)));
    }
    s.end(1);
}

// Changes only the displayed texts; the working copy follows when OK reads and judges them.
void restoreDefaults(const Dialog &d, Surface &s)
{
    char buffer[readSize];
    for (const Field &f : d.fields) {
        if (f.input == Input::Combo && f.defaultEntry >= 0) {
            s.loadString(f.listBase + f.defaultEntry, buffer, sizeof buffer);
            s.setText(f.id, buffer);
        } else if (f.input == Input::Edit && f.defaultText) {
            s.setText(f.id, f.defaultText);
        }
    }
}

}  // namespace

int32_t parseInteger(const char *text)
{
    bool negative;
    const char *p = skipSign(text, negative);
    int64_t v = 0;
    // Once v exceeds 2147483648 further digits are skipped, so v cannot overflow int64 yet stays
    // beyond the int32 range. "99999999999" stops at 9999999999 and returns INT32_MAX, while
    // "-2147483648" comes out exact.
    for (; isDigit(*p); ++p)
        if (v <= int64_t(INT32_MAX) + 1)
            v = v * 10 + (*p - '0');
    if (negative)
        v = -v;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

double parseReal(const char *text)
{
    bool negative;
    const char *begin = skipSign(text, negative);
    const char *p = begin;
    int digits = 0;
    for (; isDigit(*p); ++p)
        ++digits;
    if (*p == '.')
        for (++p; isDigit(*p); ++p)
            ++digits;
    // Covers texts such as "", "." and "e5".
    if (digits == 0)
        return 0.0;
    // The exponent counts only if a digit follows it: "2e+" is read as "2", "1.5e3x" as "1.5e3".
    if (*p == 'e' || *p == 'E') {
        const char *q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit(*q))
            for (p = q; isDigit(*p); ++p) {
            }
    }
    // strtod on exactly the decimal text found, so it cannot read "inf", "nan" or hex forms.
    const std::string number(begin, p);
    const double v = std::strtod(number.c_str(), nullptr);
    return negative ? -v : v;
}

// Groups {1, 2, 3} give 1 + 20 + 300 = 321. Nothing here keeps a group below 10; a larger one
// carries into the next, so the fields' ranges must prevent it.
double packModeCode(const int32_t *groups, int count)
{
    double code = 0.0, unit = 1.0;
    for (int i = 0; i < count; ++i, unit *= 10.0)
        code += double(groups[i]) * unit;
    return code;
}

void unpackModeCode(double code, int32_t *groups, int count)
{
    // The double constants are slightly above the exact decimals, so a whole code truncates to
    // the right digit.
    static const double scale[maxGroups] = {1.0, 0.1, 0.01, 0.001, 0.0001};
    static const double unit[maxGroups] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    double found = 0.0;
    // Code 321 with three groups: 3.21 gives 3, the remaining 21 gives 2.1 and so 2, and 1 is left
    // for the units. The top group takes all higher digits, so 4321 gives 43, 2, 1.
    for (int j = count - 1; j > 0; --j) {
        groups[j] = truncateToInt32((code - found) * scale[j]);
        found += double(groups[j]) * unit[j];
    }
    if (count > 0)
        groups[0] = truncateToInt32(code - found);
}

// wellFormed demands group numbers without gaps, so this count is also the highest group number
// plus one.
int groupCount(const Dialog &d)
{
    int n = 0;
    for (const Field &f : d.fields)
        if (f.store == Store::Group)
            ++n;
    return n;
}

int procedure(const Dialog &d, Surface &s, uint8_t *work, Message message, int command)
{
    switch (message) {
    case Message::Init:
        initialise(d, s, work);
        return 1;
    case Message::Command:
        // A refused OK still counts as handled and returns 1; only s.end closes the dialog.
        if (command == idOk)
            accept(d, s, work);
        else if (command == idCancel)
            s.end(0);
        else if (command == idDefault)
            restoreDefaults(d, s);
        else
            return 0;
        return 1;
    }
    return 0;
}

}  // namespace dlg
