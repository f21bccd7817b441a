// The win32 layer: the dialog procedure behind a real modal dialog built from the library's
// resource template, with its string table read through the module handle kept at process attach.
#include "contract/plugin_library.h"
#include "dialogs/layers.h"

#include <windows.h>

namespace dlg {

namespace {

// The open dialog; the dialog is modal and DialogBoxParamA's last argument is 0, so the procedure
// finds its description here.
const Dialog *openDialog = nullptr;
uint8_t *openWork = nullptr;

class WindowSurface final : public Surface {
public:
    explicit WindowSurface(HWND dialog) : dialog_(dialog) {}

    int loadString(int id, char *buffer, int size) override
    {
        // LoadStringA does not promise an empty buffer for a missing string.
        const int n = LoadStringA(static_cast<HINSTANCE>(pluginModuleHandle), UINT(id), buffer, size);
        if (n == 0)
            buffer[0] = '\0';
        return n;
    }
    void addString(int id, const char *text) override
    {
        SendDlgItemMessageA(dialog_, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    void limitText(int id, int characters) override { SendDlgItemMessageA(dialog_, id, EM_LIMITTEXT, WPARAM(characters), 0); }
    void setText(int id, const char *text) override { SetDlgItemTextA(dialog_, id, text); }
    void getText(int id, char *buffer, int size) override
    {
        if (GetDlgItemTextA(dialog_, id, buffer, size) == 0)
            buffer[0] = '\0';
    }
    void beep() override { MessageBeep(MB_OK); }
    void focus(int id) override { SetFocus(GetDlgItem(dialog_, id)); }
    void end(int result) override { EndDialog(dialog_, result); }

private:
    HWND dialog_;
};

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    WindowSurface surface(dialog);
    switch (message) {
    case WM_INITDIALOG:
        return procedure(*openDialog, surface, openWork, Message::Init, 0);
    case WM_PAINT: {
        // The dialog draws nothing of its own: the region is validated, the controls paint themselves.
        PAINTSTRUCT ps;
        BeginPaint(dialog, &ps);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        return procedure(*openDialog, surface, openWork, Message::Command, LOWORD(wParam));
    default:
        return FALSE;
    }
}

}  // namespace

int runWindows(const Dialog &d, uint8_t *work, void *owner)
{
    openDialog = &d;
    openWork = work;
    const INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(pluginModuleHandle), MAKEINTRESOURCEA(d.templateId),
                                           static_cast<HWND>(owner), dialogProc, 0);
    return int(result);
}

}  // namespace dlg
