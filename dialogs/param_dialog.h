// Parameter dialogs: descriptions as data and the model that runs them.
//
// A library describes each dialog as a Dialog: its template number, size and grid, one Field per
// input in the order OK reads them (which is also the template and tab order, top to bottom),
// and the string table that holds its combo-box vocabularies. One dialog procedure, driven by a
// thin platform layer (win32: a real modal dialog from the library's resources; elsewhere: the
// dialog host of dialog_host.h), fills, validates, clamps and restores them. The record is edited
// through a 600-byte working copy that goes back only when the dialog ends with OK.
//
// An entry registers a dialog with  r->dialogSlot = slotFor(&dlg::callback<myDialog>);
// (dlg::platformResultCallback<myDialog> returns the platform's dialog result itself).
#ifndef DIALOGS_PARAM_DIALOG_H
#define DIALOGS_PARAM_DIALOG_H

#include "contract/plugin_contract.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace dlg {

// ---- descriptions ----------------------------------------------------------------------------

enum class Input : uint8_t { Edit, Combo };
enum class Parse : uint8_t { Integer, Real };  // leading decimal integer / leading decimal real

// What OK does with a parsed value v.
enum class Rule : uint8_t {
    Range,       // refused unless lo (<|<=) v (<|<=) hi, see openLow/openHigh
    Clamp,       // never refused: below lo stored as lo, above hi as hi
    ZeroIsTiny,  // never refused: stored as parsed, 0 stored as 1e-8
    Skip,        // never refused: a value not below maxiter (576) stored as 0
    Frequency,   // never refused: a value of 50 or more, or of 0 or less, stored as 1
};

enum class Store : uint8_t {
    Real,   // double at record offset `where`
    Int,    // int32 at record offset `where`
    Group,  // digit group `where` of the mode code at 96 (0 = units, 1 = tens, ...)
};

inline constexpr int16_t readSize = 80;         // GetDlgItemText buffer: 79 characters are read
inline constexpr int16_t shortReadSize = 30;    // Magnify and Converge of the clamping family
inline constexpr double tinyConverge = 1e-8;

struct Field {
    Input input = Input::Edit;
    int16_t id = 0;
    int16_t y = 0;                    // top of the row in dialog units
    const char *label = nullptr;      // static text left of the input
    const char *hint = nullptr;       // static range hint right of it; may be null
    Parse parse = Parse::Real;
    Rule rule = Rule::Range;
    double lo = 0.0, hi = 0.0;
    bool openLow = false, openHigh = false;  // strict bounds of Rule::Range
    Store store = Store::Real;
    int16_t where = 0;
    const char *format = nullptr;     // edits: printf format of the shown value ("%1.4lf", "%d")
    int16_t textLimit = 0;            // edits: characters the user may type
    int16_t readSize = dlg::readSize;
    int16_t listBase = 0, listCount = 0;  // combos: strings listBase .. listBase + listCount - 1
    bool firstWhenUnlisted = false;   // combos: a stored value not below listCount shows entry 0
    const char *defaultText = nullptr;    // edits: text set by Default; null keeps the text
    int16_t defaultEntry = -1;        // combos: list entry set by Default; -1 keeps the text
};

// A static text beyond the label and hint of each row.
struct Static {
    int16_t x, y, width;
    const char *text;
};

struct StringEntry {
    int16_t id;
    const char *text;  // "<value>; <label>", at most 79 characters
};

struct Dialog {
    int16_t templateId;
    int16_t width, height;
    int16_t inputX = 70;    // left edge of the inputs; labels stand left of it
    int16_t hintX = 134;    // left edge of the range hints
    bool visible = false;   // template also carries WS_VISIBLE
    std::span<const Field> fields;
    std::span<const StringEntry> strings = {};  // the library's whole string table
    std::span<const Static> extras = {};
};

inline constexpr const char *caption = "Render Parameters";

// The controls of a dialog in template order, as the resource script and the dialog host show them.
enum class Kind : uint8_t { Label, Hint, Edit, Combo, OkButton, DefaultButton };
struct Control {
    Kind kind;
    int16_t id;  // -1 for static texts
    int16_t x, y, width, height;
    const char *text;  // static text or button caption; null for inputs
    int16_t field;     // index into Dialog::fields of the input it belongs to, -1 for none
};

inline constexpr int16_t idOk = 1, idCancel = 2, idDefault = 1000;
inline constexpr int16_t editWidth = 53, comboWidth = 138, inputHeight = 15, comboDropHeight = 100;
inline constexpr int16_t buttonWidth = 50, buttonHeight = 14;

// Number of controls of d (rows' labels, inputs and hints, extras, OK and Default).
constexpr int controlCount(const Dialog &d)
{
    int n = 2 + int(d.extras.size());
    for (const Field &f : d.fields)
        n += 2 + (f.hint ? 1 : 0);
    return n;
}

// Control i of d in template order; the grid: labels at x = 7, inputs at inputX, hints at hintX,
// OK and Default side by side at the bottom right.
constexpr Control control(const Dialog &d, int i)
{
    for (int f = 0; f < int(d.fields.size()); ++f) {
        const Field &r = d.fields[f];
        const int16_t ty = int16_t(r.y + 2);
        if (i == 0)
            return {Kind::Label, -1, 7, ty, int16_t(d.inputX - 10), 8, r.label, int16_t(f)};
        if (i == 1)
            return r.input == Input::Edit
                       ? Control{Kind::Edit, r.id, d.inputX, r.y, editWidth, inputHeight, nullptr, int16_t(f)}
                       : Control{Kind::Combo, r.id, d.inputX, r.y, comboWidth, comboDropHeight, nullptr, int16_t(f)};
        if (r.hint && i == 2)
            return {Kind::Hint, -1, d.hintX, ty, int16_t(d.width - d.hintX - 4), 8, r.hint, int16_t(f)};
        i -= 2 + (r.hint ? 1 : 0);
    }
    if (i < int(d.extras.size())) {
        const Static &s = d.extras[i];
        return {Kind::Hint, -1, s.x, s.y, s.width, 8, s.text, -1};
    }
    const int16_t by = int16_t(d.height - 19);
    if (i == int(d.extras.size()))
        return {Kind::OkButton, idOk, int16_t(d.width - 106), by, buttonWidth, buttonHeight, "OK", -1};
    return {Kind::DefaultButton, idDefault, int16_t(d.width - 52), by, buttonWidth, buttonHeight, "Default", -1};
}

// The string with identifier id in d's table, or null.
constexpr const char *findString(const Dialog &d, int id)
{
    for (const StringEntry &s : d.strings)
        if (s.id == id)
            return s.text;
    return nullptr;
}

// Compile-time check of a description: use  static_assert(dlg::wellFormed(myDialog));
constexpr bool wellFormed(const Dialog &d)
{
    int groups = 0, groupMask = 0;
    for (int i = 0; i < int(d.fields.size()); ++i) {
        const Field &f = d.fields[i];
        if (!f.label || f.id <= 0 || f.id == idDefault || f.id == idOk || f.id == idCancel)
            return false;
        for (int j = 0; j < i; ++j)
            if (d.fields[j].id == f.id || d.fields[j].y + inputHeight > f.y)  // unique, top to bottom
                return false;
        if (f.y < 0 || f.y + inputHeight > d.height - 19 || f.readSize < 2 || f.readSize > readSize)
            return false;
        const bool integer = f.parse == Parse::Integer;
        if (f.input == Input::Combo) {
            if (!integer || f.store != Store::Group || f.listCount <= 0 || f.format || f.defaultText)
                return false;
            if (f.defaultEntry >= f.listCount || d.inputX + comboWidth > d.width)
                return false;
            for (int k = 0; k < f.listCount; ++k)
                if (!findString(d, f.listBase + k))
                    return false;
        } else {
            if (!f.format || f.textLimit <= 0 || f.listCount || f.defaultEntry != -1)
                return false;
            const std::string_view fmt = f.format;
            const bool intStore = f.store != Store::Real;
            if (fmt.empty() || fmt.back() != (intStore ? 'd' : 'f') || integer != intStore)
                return false;
            if (f.hint && d.hintX < d.inputX + editWidth)
                return false;
        }
        if ((f.rule == Rule::Skip || f.rule == Rule::Frequency) && (f.store != Store::Int || !integer))
            return false;
        if ((f.rule == Rule::Clamp || f.rule == Rule::ZeroIsTiny) && f.store != Store::Real)
            return false;  // they adjust the real value; an integer store would keep the parsed one
        if (f.store == Store::Group) {
            if (f.where < 0 || f.where > 4 || (groupMask & (1 << f.where)) || f.rule != Rule::Range)
                return false;
            groupMask |= 1 << f.where;
            ++groups;
        } else if (f.where < 0 || f.where > PLUGIN_RECORD_SIZE - (f.store == Store::Real ? 8 : 4)) {
            return false;
        }
    }
    return groupMask == (1 << groups) - 1;  // groups 0 .. k without gaps
}

// ---- the model ------------------------------------------------------------------------------

// Leading decimal integer: optional white space and sign, then digits; stops at the first other
// character; no digits gives 0. Saturates at the int32 range.
int32_t parseInteger(const char *text);
// Leading decimal real: the same with a fraction and an exponent ("1.5e3x" gives 1500); no
// infinity, not-a-number or hexadecimal forms. Overflow gives an infinity, as strtod does.
double parseReal(const char *text);

// The mode code: groups g0 (units) .. gk packed as sum gi * 10^i.
inline constexpr int maxGroups = 5;
double packModeCode(const int32_t *groups, int count);
// Unpacking with the double constants 0.1 .. 0.0001 and truncation toward zero, from the top
// group down. Codes that do not fit an int32 group truncate to the nearest int32 (NaN to 0).
void unpackModeCode(double code, int32_t *groups, int count);
// Number of digit groups the fields of d pack into the mode code (0: d does not touch it).
int groupCount(const Dialog &d);

// What a platform layer offers the dialog procedure: the platform calls of a dialog box. Both
// reads leave at most size - 1 characters and a terminator in buffer.
class Surface {
public:
    // Characters copied; 0 and an empty buffer when the string is missing.
    virtual int loadString(int id, char *buffer, int size) = 0;
    virtual void addString(int id, const char *text) = 0;       // append to a combo's list
    virtual void limitText(int id, int characters) = 0;
    virtual void setText(int id, const char *text) = 0;
    virtual void getText(int id, char *buffer, int size) = 0;
    virtual void beep() = 0;
    virtual void focus(int id) = 0;
    virtual void end(int result) = 0;

protected:
    ~Surface() = default;
};

enum class Message { Init, Command };

// The dialog procedure of every dialog: acts on message (command = the command identifier) over
// the 600-byte working copy work. Returns 1 when it handled the message, 0 otherwise.
int procedure(const Dialog &d, Surface &surface, uint8_t *work, Message message, int command);

// ---- the callback ---------------------------------------------------------------------------

// When the platform cannot create the dialog: copy the unchanged working copy back and return 1,
// or return the platform's failure result (-1) with the record unchanged.
enum class OnFailure { Confirm, PlatformResult };

// Runs the modal dialog d over record (copied into the library's working copy first, copied back
// only on OK). owner: the parent window on win32, a DialogHost* elsewhere; see dialog_host.h.
int run(const Dialog &d, void *record, void *owner, OnFailure onFailure);

// Result 1 for OK, 0 for cancel; 1 with the record unchanged when the dialog cannot be created.
template <const Dialog &D> int PLUGIN_CALL callback(void *record, void *owner)
{
    static_assert(wellFormed(D));  // no read wider than its buffer, no group outside the mode code
    return run(D, record, owner, OnFailure::Confirm);
}

// Result as the platform's dialog call returns it: 1 for OK, 0 for cancel, -1 on failure.
template <const Dialog &D> int PLUGIN_CALL platformResultCallback(void *record, void *owner)
{
    static_assert(wellFormed(D));  // no read wider than its buffer, no group outside the mode code
    return run(D, record, owner, OnFailure::PlatformResult);
}

// ---- field builders for the common rows ----------------------------------------------------

// Magnify of the validating family: 0 <= v <= 10000, else refused.
constexpr Field magnifyField(int16_t y, const char *defaultText = "1.0")
{
    return {.id = 3140, .y = y, .label = "Magnify:", .hint = "0 =< Magnify <= 10000", .lo = 0.0, .hi = 10000.0,
            .where = 504, .format = "%1.5f", .textLimit = 10, .defaultText = defaultText};
}

// Skip of orbittraps: integer at 588, never refused, not below maxiter stored as 0.
constexpr Field skipField(int16_t y, const char *defaultText = "0")
{
    return {.id = 3142, .y = y, .label = "Skip:", .hint = "0 =< skip < maxiter", .parse = Parse::Integer,
            .rule = Rule::Skip, .store = Store::Int, .where = 588, .format = "%d", .textLimit = 3,
            .defaultText = defaultText};
}

}  // namespace dlg

#endif
