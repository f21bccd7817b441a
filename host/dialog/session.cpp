/*
 * Runs a dialog callback and, while it is still inside its dialog, hands the caller's function a
 * DialogSession to read and act on. On win32 a thread timer finds the window and wraps it in a
 * WindowSession; elsewhere the callback receives a DialogHost, whose runView wraps the view in a
 * ViewSession. Both gather their inputs once, on construction, so the order and the pointers
 * findInput returns hold as long as the session does. driveDialog returns when the callback does.
 */
#include "host/dialog/session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include "dialogs/dialog_host.h"
#endif

namespace fhost {

namespace {

#if defined(_WIN32)

// The real dialog, driven from a thread timer that its own modal loop dispatches: the session
// runs on the dialog's thread, so every call reaches the dialog procedure synchronously.
class WindowSession final : public DialogSession {
public:
    explicit WindowSession(HWND dialog) : dialog_(dialog)
    {
        // The children come in z-order, which in a dialog is the tab order, and inputs_ keeps it,
        // since findInput counts by it. Statics are set aside until all inputs are known.
        std::vector<HWND> statics;
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string cls = className(c);
            if (cls == "Static")
                statics.push_back(c);
            else if (cls == "Edit" || cls == "ComboBox")
                inputs_.push_back({GetDlgCtrlID(c), cls == "ComboBox", "", "",
                                   cls == "Edit" ? int(SendMessageA(c, EM_GETLIMITTEXT, 0, 0)) : 0});
        }
        // A row's label stands left of its input, its hint right of it, at the same height.
        for (DialogInput &in : inputs_) {
            const RECT r = rect(GetDlgItem(dialog, in.id));
            for (HWND s : statics) {
                const RECT t = rect(s);
                // Same height means that the vertical spans overlap: an input from 40 to 60 goes
                // with a static from 44 to 56, but not with one that starts at 60. If several
                // statics lie on one side, the last one visited wins.
                if (t.bottom <= r.top || t.top >= r.bottom)
                    continue;
                if (t.right <= r.left)
                    in.label = windowText(s);
                else if (t.left >= r.right)
                    in.hint = windowText(s);
            }
        }
    }

    std::string caption() override { return windowText(dialog_); }
    int templateId() override { return 0; }
    const std::vector<DialogInput> &inputs() override { return inputs_; }
    std::string text(int id) override { return windowText(GetDlgItem(dialog_, id)); }
    std::vector<std::string> choices(int id) override
    {
        std::vector<std::string> list;
        const LRESULT n = SendDlgItemMessageA(dialog_, id, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // The reported length leaves out the terminating null, so one more byte is reserved,
            // and going through c_str() drops it again from the stored text.
            std::string s(size_t(SendDlgItemMessageA(dialog_, id, CB_GETLBTEXTLEN, WPARAM(i), 0)) + 1, '\0');
            SendDlgItemMessageA(dialog_, id, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
            list.emplace_back(s.c_str());
        }
        return list;
    }
    int focus() override
    {
        HWND f = GetFocus();
        if (f && GetParent(f) != dialog_)
            f = GetParent(f);  // the text field inside a combo box
        return f ? GetDlgCtrlID(f) : 0;
    }
    // EndDialog hides the dialog at once; the window goes when the modal loop regains control.
    bool open() override { return IsWindow(dialog_) && IsWindowVisible(dialog_); }
    void type(int id, const std::string &text) override
    {
        // The limit of an edit field binds typing but not text set by a message, so it is applied
        // here: with a limit of 5, "123456" arrives as "12345". A combo box has limit 0 and is not
        // cut.
        std::string t = text;
        for (const DialogInput &in : inputs_)
            if (in.id == id && in.textLimit > 0 && t.size() > size_t(in.textLimit))
                t.resize(in.textLimit);  // as the edit field's limit stops typing
        if (open())
            SetDlgItemTextA(dialog_, id, t.c_str());
    }
    void pick(int id, int index) override
    {
        if (open())
            SendDlgItemMessageA(dialog_, id, CB_SETCURSEL, WPARAM(index), 0);
    }
    void press(int id) override
    {
        // SendMessage returns after the dialog procedure has handled the click, so open() tells
        // right afterwards whether the button ended the dialog.
        if (open())
            SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, id)));
    }

private:
    static std::string className(HWND w)
    {
        char name[32];
        return GetClassNameA(w, name, sizeof name) ? name : "";
    }
    static std::string windowText(HWND w)
    {
        // The length may be larger than the text that is then copied, so the result is cut at the
        // first null and not taken at the buffer's size.
        std::string s(size_t(GetWindowTextLengthA(w)) + 1, '\0');
        GetWindowTextA(w, s.data(), int(s.size()));
        return s.c_str();
    }
    static RECT rect(HWND w)
    {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }

    HWND dialog_;
    std::vector<DialogInput> inputs_;
};

// A timer callback has no parameter for data of our own, so driveDialog passes the function
// through these two. They hold the state of one dialog, so two calls must not overlap.
const std::function<void(DialogSession &)> *timerUser = nullptr;
bool timerShown = false;

BOOL CALLBACK findOwnDialog(HWND w, LPARAM found)
{
    // Only this process's dialogs: other programs on the same display may show theirs.
    DWORD pid = 0;
    char cls[16];
    GetWindowThreadProcessId(w, &pid);
    // "#32770" is the window class of dialogs. TRUE continues the enumeration and FALSE ends it at
    // the first match.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || !GetClassNameA(w, cls, sizeof cls) || lstrcmpA(cls, "#32770"))
        return TRUE;
    *reinterpret_cast<HWND *>(found) = w;
    return FALSE;
}

VOID CALLBACK onTimer(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumWindows(findOwnDialog, reinterpret_cast<LPARAM>(&dialog));
    // Until the dialog is visible each tick ends here, and the timer tries again 20 ms later.
    if (!dialog || timerShown)
        return;
    // Both steps come before user runs: if a press opens a nested message loop, a tick delivered
    // there must not start a second session on the same dialog.
    KillTimer(nullptr, timer);
    timerShown = true;
    WindowSession session(dialog);
    (*timerUser)(session);
    // press does nothing once the dialog has closed, so this only matters when user left it open;
    // the modal loop would otherwise keep driveDialog waiting.
    session.press(IDCANCEL);
}

#else

// The dialog host handed to the library as the callback's owner.
class ViewSession final : public DialogSession {
public:
    explicit ViewSession(DialogView *view) : view_(view)
    {
        for (int i = 0; i < view->controlCount; ++i) {
            const DialogControl &c = view->controls[i];
            if (c.kind == DIALOG_EDIT || c.kind == DIALOG_COMBO)
                inputs_.push_back({c.id, c.kind == DIALOG_COMBO, textOf(c.label), textOf(c.hint), c.textLimit});
        }
    }

    std::string caption() override { return view_->caption; }
    int templateId() override { return view_->templateId; }
    const std::vector<DialogInput> &inputs() override { return inputs_; }
    std::string text(int id) override { return view_->text(view_, id); }
    std::vector<std::string> choices(int id) override
    {
        std::vector<std::string> list;
        for (int i = 0, n = view_->choiceCount(view_, id); i < n; ++i)
            list.emplace_back(view_->choice(view_, id, i));
        return list;
    }
    int focus() override { return view_->focus(view_); }
    bool open() override { return open_; }
    void type(int id, const std::string &text) override
    {
        // Each action reports whether the dialog is still open. After the first false, later type,
        // pick and press calls no longer reach the view.
        if (open_)
            open_ = view_->type(view_, id, text.c_str());
    }
    void pick(int id, int index) override
    {
        if (open_)
            open_ = view_->pick(view_, id, index);
    }
    void press(int id) override
    {
        if (open_)
            open_ = view_->press(view_, id);
    }

private:
    std::string textOf(int index) const
    {
        // Labels and hints are indices into the view's controls; one out of range, or a control
        // without text, gives "".
        return index >= 0 && index < view_->controlCount && view_->controls[index].text ? view_->controls[index].text : "";
    }

    DialogView *view_;
    std::vector<DialogInput> inputs_;
    bool open_ = true;
};

// host->user is the function driveDialog was given, stored as an untyped pointer, so the cast has
// to name exactly the type stored there.
void PLUGIN_CALL runView(DialogHost *host, DialogView *view)
{
    ViewSession session(view);
    (*static_cast<const std::function<void(DialogSession &)> *>(host->user))(session);
}

#endif

}  // namespace

std::string normalisedLabel(const std::string &s)
{
    // Blanks go first so that a colon before them is found: " Magnify: " becomes "magnify". Text
    // of blanks alone gives "", without calling substr on a position that does not exist.
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    std::string t = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    if (!t.empty() && t.back() == ':')
        t.pop_back();
    for (char &c : t)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

int driveDialog(PluginDialogFn dialog, void *record, const std::function<void(DialogSession &)> &user)
{
#if defined(_WIN32)
    timerUser = &user;
    timerShown = false;
    // The timer has to be set before the callback, which blocks in its modal loop; that loop is
    // what dispatches the ticks.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, onTimer);
    const int result = dialog(record, nullptr);
    // If no dialog ever appeared, onTimer has not stopped the timer, and a late tick would use
    // timerUser after user is gone.
    KillTimer(nullptr, timer);
    return result;
#else
    // The host lives on this stack frame, so it is valid only during the callback. const_cast
    // merely fits user into an untyped field; runView casts it back to const.
    DialogHost host{DIALOG_HOST_VERSION, runView, nullptr, const_cast<std::function<void(DialogSession &)> *>(&user)};
    return dialog(record, &host);
#endif
}

// Tries the label, then the position, then the identifier. With three inputs, "2" is the second
// one, even if another has identifier 2, while "1001" is beyond the count and is looked up as an
// identifier. The result points into the session's own list.
const DialogInput *findInput(DialogSession &session, const std::string &name)
{
    const std::string key = normalisedLabel(name);
    const std::vector<DialogInput> &inputs = session.inputs();
    for (const DialogInput &in : inputs)
        if (!key.empty() && normalisedLabel(in.label) == key)
            return &in;
    char *end = nullptr;
    const long n = std::strtol(key.c_str(), &end, 10);
    // The whole name has to be a number: "2x" stops at the x and finds nothing.
    if (key.empty() || *end)
        return nullptr;
    if (n >= 1 && size_t(n) <= inputs.size())
        return &inputs[n - 1];
    for (const DialogInput &in : inputs)
        if (in.id == n)
            return &in;
    return nullptr;
}

}  // namespace fhost
