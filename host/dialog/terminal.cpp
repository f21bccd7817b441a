/*
 * Runs a parameter dialog from text, either as an interactive command loop or as a fixed list of
 * settings. Both entry points pass driveDialog a callback that works on a DialogSession: it types
 * or picks values, then presses a button by number, 1 for OK, 2 for Cancel and 1000 for Default.
 * typeSetting serves both paths, and its strict flag marks the settings list. A session still open
 * after button 1 means that a value was refused, and the focus then tells which field. The
 * accepted flag and texts travel back through variables the callbacks capture.
 */
#include "host/dialog/terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fhost {

namespace {

// Text a user typed, safe to echo: control characters (terminal escapes among them) become
// \xNN, and at most 200 characters are shown.
std::string printable(const std::string &s)
{
    std::string out;
    // The limit counts input bytes, not output, so 200 control characters grow to 800 characters
    // before the dots.
    for (size_t i = 0; i < s.size() && i < 200; ++i) {
        // Unsigned, because a negative char would pass the < 0x20 test and index hex out of range.
        // Byte 0x1b becomes \x1b: 0x1b >> 4 is 1 and 0x1b & 15 is 11, the digit b. Bytes from 0x80
        // up pass unchanged.
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return s.size() > 200 ? out + "..." : out;
}

std::string quoted(const std::string &s) { return '"' + printable(s) + '"'; }

// A whole number or a decimal real, in full: the command line refuses what the dialog would
// read only the leading digits of.
bool isDecimal(const std::string &text)
{
    size_t i = 0;
    // Advances the shared i over a run of digits and tells whether there was at least one.
    auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // A digit must come before any point, so ".5" and the empty text fail here. The result after
    // the point is ignored, so "5." passes.
    if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits();
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    // Anything left over, even a trailing blank, makes the text no number.
    return i == text.size();
}

// A combo choice given by its label text: the index of the one choice it names, ignoring case.
int choiceNamed(DialogSession &s, const DialogInput &in, const std::string &text)
{
    const std::vector<std::string> list = s.choices(in.id);
    int found = -1;
    // A choice reads "5; Angle": its words after the number name it as well as the whole text.
    for (size_t k = 0; k < list.size(); ++k) {
        // In "5; Angle" the separator is at 1, so the name starts at 3 and is "Angle". A choice
        // without a separator is compared whole.
        const size_t words = list[k].find("; ");
        const std::string name = words == std::string::npos ? list[k] : list[k].substr(words + 2);
        if (normalisedLabel(list[k]) == normalisedLabel(text) || normalisedLabel(name) == normalisedLabel(text))
            found = found < 0 ? int(k) : -2;
    }
    return found;
}

const char *const commandHelp =
    "commands: N=TEXT or LABEL=TEXT types TEXT into a field; pick N K chooses entry K of a list;\n"
    "          ok, default, cancel; show shows the dialog again; help\n";

void show(DialogSession &s, std::ostream &out)
{
    out << s.caption();
    if (s.templateId())
        out << " (template " << s.templateId() << ')';
    out << '\n';
    const std::vector<DialogInput> &inputs = s.inputs();
    // The widest label sets the column, so the padding length below cannot go under zero.
    size_t width = 0;
    for (const DialogInput &in : inputs)
        width = std::max(width, in.label.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const DialogInput &in = inputs[i];
        out << "  " << i + 1 << (s.focus() == in.id ? " >" : "  ") << in.label << std::string(width - in.label.size(), ' ')
            << " [" << s.text(in.id) << ']';
        if (!in.hint.empty())
            out << "  " << in.hint;
        if (in.textLimit > 0)
            out << "  (at most " << in.textLimit << " characters)";
        out << '\n';
        if (in.combo) {
            const std::vector<std::string> list = s.choices(in.id);
            out << "       choices:";
            for (size_t k = 0; k < list.size(); ++k)
                out << (k ? "," : "") << " [" << k << "] " << list[k];
            out << '\n';
        }
    }
}

// Takes the focused field as the refused one, so call it straight after button 1 left the dialog
// open, before anything moves the focus.
std::string refusal(DialogSession &s)
{
    for (const DialogInput &in : s.inputs())
        if (in.id == s.focus())
            return in.label + ' ' + quoted(s.text(in.id)) + " refused" + (in.hint.empty() ? "" : " (" + in.hint + ')');
    return "a value was refused";
}

// Types a "NAME=TEXT" setting into its field; false with a message when it cannot. strict (the
// command line) takes only whole decimal numbers, or a combo choice by its label text.
bool typeSetting(DialogSession &s, const std::string &setting, std::string &error, bool strict)
{
    // Only the first '=' splits: "a=b=c" types "b=c" into field a. Without any '=' the pointer
    // stays null, so a malformed setting and an unknown field share the branch below.
    const size_t eq = setting.find('=');
    const DialogInput *in = eq == std::string::npos ? nullptr : findInput(s, setting.substr(0, eq));
    if (!in) {
        std::string names;
        for (const DialogInput &i : s.inputs())
            names += (names.empty() ? "" : ", ") + normalisedLabel(i.label);
        error = eq == std::string::npos ? "expected LABEL=TEXT, got " + quoted(setting)
                                        : "no field " + quoted(setting.substr(0, eq)) + " in this dialog (fields: " + names + ')';
        return false;
    }
    const std::string text = setting.substr(eq + 1);
    // A limit of zero or less means none. Checking here gives a message instead of relying on what
    // the field does with overlong text.
    if (in->textLimit > 0 && text.size() > size_t(in->textLimit)) {
        error = in->label + ' ' + quoted(text) + " is longer than the field's " + std::to_string(in->textLimit) + " characters";
        return false;
    }
    // A decimal text skips this branch even for a list and is typed below, which is the path taken
    // by the numbers settingText writes for lists.
    if (strict && in->combo && !isDecimal(text)) {
        const int k = choiceNamed(s, *in, text);
        if (k < 0) {
            error = in->label + ' ' + quoted(text) + (k == -2 ? " names more than one choice" : " is neither a number nor one of its choices");
            return false;
        }
        s.pick(in->id, k);
        return true;
    }
    if (strict && !isDecimal(text)) {
        error = in->label + ' ' + quoted(text) + " is not a decimal number";
        return false;
    }
    s.type(in->id, text);
    return true;
}

// "pick N K": K a whole number that indexes the list N names.
void pickCommand(DialogSession &s, std::istringstream &words, std::ostream &out)
{
    std::string name, index, extra;
    // The caller has already consumed the command word. extra catches a further word, so "pick 2 3
    // 4" is refused rather than read as "pick 2 3".
    words >> name >> index >> extra;
    const DialogInput *field = findInput(s, name);
    if (!field) {
        out << "pick N K: no field " << quoted(name) << " in this dialog\n";
        return;
    }
    if (!field->combo) {
        out << "pick N K: " << field->label << " is not a list; type N=TEXT\n";
        return;
    }
    const int n = int(s.choices(field->id).size());
    // Digits only and at most five of them, so std::stoi can neither throw nor see a sign. The ||
    // below calls it only once this holds, and an empty list refuses each index.
    const bool whole = !index.empty() && extra.empty() && index.size() < 6 &&
                       std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!whole || std::stoi(index) >= n) {
        out << "pick N K: " << field->label << " K is one of 0.." << n - 1 << ", not " << quoted(index) << '\n';
        return;
    }
    s.pick(field->id, std::stoi(index));
    out << field->label << " [" << printable(s.text(field->id)) << "]\n";
}

// A field's text as the shortest decimal that reads back to the same number; a list's choice
// as its number. Other text stays as it is.
std::string settingText(DialogSession &s, const DialogInput &in)
{
    const std::string text = s.text(in.id);
    if (in.combo) {
        const std::vector<std::string> list = s.choices(in.id);
        // The first entry equal to the text wins, so equal entries yield the lower index.
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k] == text)
                return std::to_string(k);
        return text;
    }
    const std::string trimmed = normalisedLabel(text);
    char *end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    // strtod must have consumed the whole text. The empty case needs its own test because end then
    // also points at the terminator.
    if (trimmed.empty() || *end != '\0')
        return text;
    // Seventeen significant digits are enough for any finite double, and fewer often do: 0.25
    // prints as 0.2 with one digit, which reads back differently, and as 0.25 with two. A NaN
    // never equals itself and falls through to the original text.
    for (int digits = 1; digits <= 17; ++digits) {
        char shortest[32];
        std::snprintf(shortest, sizeof shortest, "%.*g", digits, v);
        if (std::strtod(shortest, nullptr) == v)
            return shortest;
    }
    return text;
}

// Every field as LABEL=TEXT, the way --set takes them.
std::vector<std::string> fieldSettings(DialogSession &s)
{
    std::vector<std::string> settings;
    for (const DialogInput &in : s.inputs()) {
        std::string label = in.label;
        // Drops the label's closing punctuation, so "Angle: " is written as "Angle=...".
        while (!label.empty() && (label.back() == ':' || label.back() == ' '))
            label.pop_back();
        settings.push_back(label + "=" + settingText(s, in));
    }
    return settings;
}

void terminalLoop(DialogSession &s, std::istream &in, std::ostream &out, std::vector<std::string> &accepted)
{
    show(s, out);
    out << commandHelp;
    std::string line;
    while (s.open()) {
        out << "> " << std::flush;
        // End of input leaves the loop with the dialog still open and no button pressed.
        if (!std::getline(in, line))
            break;
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Only the first word is tested, so a line starting with a separate command word is that
        // command even if an '=' follows. "Angle=3" is one word, matches none, and the whole line
        // goes to typeSetting.
        const std::string c = normalisedLabel(command);
        std::string error;
        if (c.empty()) {
            continue;
        } else if (c == "ok") {
            // Taken before the press, while the fields can still be read. If OK is refused the
            // copy is stale, but the next OK replaces it and the caller uses it only for a nonzero
            // result.
            accepted = fieldSettings(s);
            s.press(1);
            if (s.open())
                out << refusal(s) << '\n';
        } else if (c == "cancel") {
            s.press(2);
        } else if (c == "default") {
            s.press(1000);
            show(s, out);
        } else if (c == "show") {
            show(s, out);
        } else if (c == "help") {
            out << commandHelp;
        } else if (c == "pick") {
            pickCommand(s, words, out);
        } else if (typeSetting(s, line, error, false)) {
            // Not null, since typeSetting has just found the same name. The echo reads the field
            // back, so it shows what the field holds rather than what was typed.
            const DialogInput *field = findInput(s, line.substr(0, line.find('=')));
            out << field->label << " [" << printable(s.text(field->id)) << "]\n";
        } else {
            out << error << '\n';
        }
    }
}

}  // namespace

int runDialogTerminal(PluginDialogFn dialog, void *record, std::istream &in, std::ostream &out, std::vector<std::string> *settings)
{
    if (!dialog) {
        out << "this entry has no parameter dialog\n";
        return 0;
    }
    // Set only inside the callback, which separates a dialog that never appeared from one the user
    // cancelled.
    bool shown = false;
    std::vector<std::string> accepted;
    const int result = driveDialog(dialog, record, [&](DialogSession &s) {
        shown = true;
        terminalLoop(s, in, out, accepted);
    });
    // Without an accepted OK the caller's vector keeps its old content.
    if (settings && result)
        *settings = accepted;
    out << (!shown ? "the dialog could not be shown; the record is unchanged\n"
            : result ? "OK: the parameters are stored\n"
                     : "cancelled: the record is unchanged\n");
    return result;
}

bool applyDialogSettings(PluginDialogFn dialog, void *record, const std::vector<std::string> &settings, std::string &error,
                         bool fromDefaults, std::string *field)
{
    error.clear();
    std::string refused;
    if (!dialog) {
        error = "this entry has no parameter dialog";
        return false;
    }
    bool shown = false;
    const int result = driveDialog(dialog, record, [&](DialogSession &s) {
        shown = true;
        // Default has to come before the settings, or it would overwrite the values just typed.
        if (fromDefaults)
            s.press(1000);
        for (const std::string &setting : settings)
            if (!typeSetting(s, setting, error, true)) {
                // Keeps the name as the caller wrote it, or the whole setting if it has no '='.
                // Returning here skips the remaining settings and the OK press, so a partly typed
                // dialog is never submitted.
                refused = setting.substr(0, setting.find('='));
                return;
            }
        s.press(1);
        // Still open after OK: the dialog itself rejected a value that passed the checks in
        // typeSetting.
        if (s.open()) {
            error = refusal(s);
            for (const DialogInput &in : s.inputs())
                if (in.id == s.focus())
                    refused = in.label;
        }
    });
    if (!shown)
        error = "the parameter dialog could not be shown";
    if (field)
        *field = refused;
    // Both are needed: the result alone would not show a setting that failed before OK.
    return error.empty() && result == 1;
}

}  // namespace fhost
