#include "host/dialog/terminal.h"

#include <algorithm>
#include <sstream>

namespace fhost {

namespace {

std::string quoted(const std::string &s) { return '"' + s + '"'; }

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

std::string refusal(DialogSession &s)
{
    for (const DialogInput &in : s.inputs())
        if (in.id == s.focus())
            return in.label + ' ' + quoted(s.text(in.id)) + " refused" + (in.hint.empty() ? "" : " (" + in.hint + ')');
    return "a value was refused";
}

// Types a "NAME=TEXT" setting into its field; false with a message when it cannot.
bool typeSetting(DialogSession &s, const std::string &setting, std::string &error)
{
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
    if (in->textLimit > 0 && text.size() > size_t(in->textLimit)) {
        error = in->label + ' ' + quoted(text) + " is longer than the field's " + std::to_string(in->textLimit) + " characters";
        return false;
    }
    s.type(in->id, text);
    return true;
}

void terminalLoop(DialogSession &s, std::istream &in, std::ostream &out)
{
    show(s, out);
    out << commandHelp;
    std::string line;
    while (s.open()) {
        out << "> " << std::flush;
        if (!std::getline(in, line))
            break;
        std::istringstream words(line);
        std::string command;
        words >> command;
        const std::string c = normalisedLabel(command);
        std::string error;
        if (c.empty()) {
            continue;
        } else if (c == "ok") {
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
            std::string name;
            int index = -1;
            words >> name >> index;
            const DialogInput *field = findInput(s, name);
            const int n = field && field->combo ? int(s.choices(field->id).size()) : 0;
            if (index < 0 || index >= n) {
                out << "pick N K: N names a list, K is one of its entries 0.." << (n ? n - 1 : 0) << '\n';
            } else {
                s.pick(field->id, index);
                out << field->label << " [" << s.text(field->id) << "]\n";
            }
        } else if (typeSetting(s, line, error)) {
            const DialogInput *field = findInput(s, line.substr(0, line.find('=')));
            out << field->label << " [" << s.text(field->id) << "]\n";
        } else {
            out << error << '\n';
        }
    }
}

}  // namespace

int runDialogTerminal(PluginDialogFn dialog, void *record, std::istream &in, std::ostream &out)
{
    if (!dialog) {
        out << "this entry has no parameter dialog\n";
        return 0;
    }
    bool shown = false;
    const int result = driveDialog(dialog, record, [&](DialogSession &s) {
        shown = true;
        terminalLoop(s, in, out);
    });
    out << (!shown ? "the dialog could not be shown; the record is unchanged\n"
            : result ? "OK: the parameters are stored\n"
                     : "cancelled: the record is unchanged\n");
    return result;
}

bool applyDialogSettings(PluginDialogFn dialog, void *record, const std::vector<std::string> &settings, std::string &error,
                         bool fromDefaults)
{
    error.clear();
    if (!dialog) {
        error = "this entry has no parameter dialog";
        return false;
    }
    bool shown = false;
    const int result = driveDialog(dialog, record, [&](DialogSession &s) {
        shown = true;
        if (fromDefaults)
            s.press(1000);
        for (const std::string &setting : settings)
            if (!typeSetting(s, setting, error))
                return;
        s.press(1);
        if (s.open())
            error = refusal(s);
    });
    if (!shown)
        error = "the parameter dialog could not be shown";
    return error.empty() && result == 1;
}

}  // namespace fhost
