#include "dialogs/resource_script.h"

namespace dlg {

namespace {

struct Quoted {
    const char *text;
};

std::ostream &operator<<(std::ostream &out, Quoted q)
{
    out << '"';
    for (const char *p = q.text; *p; ++p) {
        if (*p == '"')
            out << '"';  // a quote inside a resource string is doubled
        out << *p;
    }
    return out << '"';
}

void writeControl(std::ostream &out, const Control &c)
{
    const auto box = [&](const char *keyword) -> std::ostream & {
        return out << "    " << keyword;
    };
    const auto place = [&] { out << ", " << c.x << ", " << c.y << ", " << c.width << ", " << c.height; };
    switch (c.kind) {
    case Kind::Label:
    case Kind::Hint:
        box("LTEXT           ") << Quoted{c.text} << ", -1";
        place();
        break;
    case Kind::Edit:
        box("EDITTEXT        ") << c.id;
        place();
        out << ", ES_AUTOHSCROLL";
        break;
    case Kind::Combo:
        box("COMBOBOX        ") << c.id;
        place();
        out << ", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP";
        break;
    case Kind::OkButton:
        box("DEFPUSHBUTTON   ") << Quoted{c.text} << ", IDOK";
        place();
        break;
    case Kind::DefaultButton:
        box("PUSHBUTTON      ") << Quoted{c.text} << ", " << c.id;
        place();
        break;
    }
    out << '\n';
}

}  // namespace

void writeResourceScript(std::ostream &out, const Resources &r)
{
    out << "// Dialog templates and string table of " << r.library << ", written by " << r.library
        << "_rcgen from its dialog\n// descriptions. Do not edit: change the descriptions and run the writer.\n"
        << "#include <windows.h>\n\nLANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n";
    for (const Dialog *d : r.dialogs) {
        out << '\n' << d->templateId << " DIALOG 0, 0, " << d->width << ", " << d->height << '\n'
            << "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU" << (d->visible ? " | WS_VISIBLE" : "") << '\n'
            << "CAPTION " << Quoted{caption} << "\nFONT 8, \"MS Sans Serif\"\nBEGIN\n";
        for (int i = 0; i < controlCount(*d); ++i)
            writeControl(out, control(*d, i));
        out << "END\n";
    }
    if (r.strings.empty())
        return;
    out << "\nSTRINGTABLE\nBEGIN\n";
    for (const StringEntry &s : r.strings)
        out << "    " << s.id << ", " << Quoted{s.text} << '\n';
    out << "END\n";
}

}  // namespace dlg
