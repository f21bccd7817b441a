// The portable layer: the dialog procedure over a host-supplied DialogHost. The library keeps
// the state a window system would keep (texts, lists, focus, limits) and shows it as a DialogView.
#include "dialogs/layers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dlg {

namespace {

// At most size - 1 characters of text and a terminator, as a window system's bounded reads give.
int copyBounded(std::string_view text, char *buffer, int size)
{
    // Precondition: size is at least 1, since one byte goes to the terminator. With size 8, a
    // 10-character text is cut to 7 characters and 7 is returned.
    const size_t n = std::min(text.size(), size_t(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return int(n);
}

// What a window system keeps of an input besides its layout; the text limit lives in the view.
struct ControlState {
    // What getText reads: set by setText, replaced by type, or copied from the list by pick. Only
    // combos ever get list entries.
    std::string text;
    std::vector<std::string> list;
};

// Serves two sides for one dialog run. The host calls the static functions in the view, press
// passes the id to procedure, and procedure answers through the Surface overrides. The view holds
// this and a pointer into controls_, so a Session must stay where it is once start has run.
class Session final : public Surface {
public:
    // Two passes: the first notes which control is the input of each row, so the second can link
    // labels and hints wherever they stand in the control order.
    Session(const Dialog &d, uint8_t *work, DialogHost *host) : d_(d), work_(work), host_(host)
    {
        const int n = controlCount(d);
        std::vector<int> inputOfRow(d.fields.size());
        for (int i = 0; i < n; ++i) {
            const Control c = control(d, i);
            // Label and hint start at -1, meaning none, and the text limit at 0, meaning
            // unlimited.
            controls_.push_back({kindOf(c.kind), c.id, c.x, c.y, c.width, c.height, c.text, -1, -1, 0});
            if (c.kind == Kind::Edit || c.kind == Kind::Combo)
                inputOfRow[c.field] = i;
        }
        // Each input learns the indices of the label and hint of its row; extras belong to no row.
        for (int i = 0; i < n; ++i) {
            const Control c = control(d, i);
            if (c.kind == Kind::Label)
                controls_[inputOfRow[c.field]].label = i;
            else if (c.kind == Kind::Hint && c.field >= 0)
                controls_[inputOfRow[c.field]].hint = i;
        }
        // Parallel to controls_: one index serves both vectors, and labels and buttons simply
        // leave their entry unused. Neither vector changes size after this, which keeps pointers
        // into them valid.
        states_.resize(n);
    }

    int start()
    {
        // Init runs before the host sees anything, so lists, texts and limits are already filled
        // in. A true result asks for the default focus and overrides any focus set during Init;
        // false keeps that one.
        if (procedure(d_, *this, work_, Message::Init, 0))
            for (const DialogControl &c : controls_)
                if (c.kind == DIALOG_EDIT || c.kind == DIALOG_COMBO) {
                    focus_ = c.id;  // the platform gives the focus to the first input
                    break;
                }
        view_ = {d_.templateId, caption, d_.width, d_.height, int32_t(controls_.size()), controls_.data(),
                 &Session::text, &Session::choiceCount, &Session::choice, &Session::focusOf,
                 &Session::type, &Session::pick, &Session::press, this};
        // The view points into this object, so it is good only until run returns and the Session
        // goes away.
        host_->run(host_, &view_);
        // A host that returns without the dialog having ended gives 0, on which run() leaves the
        // caller's record untouched.
        return ended_ ? result_ : 0;
    }

    int loadString(int id, char *buffer, int size) override
    {
        // An unknown id gives an empty buffer and length 0, as in the win32 layer.
        const char *s = findString(d_, id);
        return copyBounded(s ? s : "", buffer, size);
    }
    void addString(int id, const char *text) override
    {
        if (ControlState *c = input(id, DIALOG_COMBO))
            c->list.emplace_back(text);
    }
    void limitText(int id, int characters) override
    {
        // Only records the limit; type enforces it. Text already present, or set later by setText,
        // is not cut.
        if (const int i = inputIndex(id, DIALOG_EDIT); i >= 0)
            controls_[i].textLimit = characters;
    }
    void setText(int id, const char *text) override
    {
        if (ControlState *c = input(id, -1))
            c->text = text;
    }
    void getText(int id, char *buffer, int size) override
    {
        const ControlState *c = input(id, -1);
        copyBounded(c ? std::string_view(c->text) : std::string_view(), buffer, size);
    }
    void beep() override
    {
        // The beep callback is optional, unlike run, which runPortable insists on.
        if (host_->beep)
            host_->beep(host_, &view_);
    }
    void focus(int id) override { focus_ = id; }
    void end(int result) override
    {
        // Only marks the end. The host learns of it when press returns 0; from then on type and
        // pick change nothing.
        ended_ = true;
        result_ = result;
    }

private:
    static int32_t kindOf(Kind k)
    {
        switch (k) {
        case Kind::Label: return DIALOG_LABEL;
        case Kind::Hint: return DIALOG_HINT;
        case Kind::Edit: return DIALOG_EDIT;
        case Kind::Combo: return DIALOG_COMBO;
        case Kind::OkButton:
        case Kind::DefaultButton: break;
        }
        return DIALOG_BUTTON;
    }

    // The index of input id, if it is an input of that kind (-1: either kind); -1 otherwise.
    int inputIndex(int id, int kind) const
    {
        // The kind test also applies when kind is -1, so a label or button sharing the id is
        // passed over.
        for (size_t i = 0; i < controls_.size(); ++i) {
            const DialogControl &c = controls_[i];
            if (c.id == id && (c.kind == DIALOG_EDIT || c.kind == DIALOG_COMBO) && (kind < 0 || c.kind == kind))
                return int(i);
        }
        return -1;
    }
    ControlState *input(int id, int kind)
    {
        const int i = inputIndex(id, kind);
        return i < 0 ? nullptr : &states_[i];
    }

    static Session &of(DialogView *view) { return *static_cast<Session *>(view->library); }

    static const char *PLUGIN_CALL text(DialogView *view, int32_t id)
    {
        // The pointer belongs to the stored string and lasts only until that text is next changed.
        // An unknown id reads as empty.
        const ControlState *c = of(view).input(id, -1);
        return c ? c->text.c_str() : "";
    }
    static int32_t PLUGIN_CALL choiceCount(DialogView *view, int32_t id)
    {
        const ControlState *c = of(view).input(id, DIALOG_COMBO);
        return c ? int32_t(c->list.size()) : 0;
    }
    static const char *PLUGIN_CALL choice(DialogView *view, int32_t id, int32_t index)
    {
        const ControlState *c = of(view).input(id, DIALOG_COMBO);
        return c && index >= 0 && size_t(index) < c->list.size() ? c->list[index].c_str() : nullptr;
    }
    static int32_t PLUGIN_CALL focusOf(DialogView *view) { return of(view).focus_; }
    static int32_t PLUGIN_CALL type(DialogView *view, int32_t id, const char *text)
    {
        Session &s = of(view);
        if (s.ended_)
            return 0;
        // An unknown id is ignored, yet the result is still 1: it says that the dialog is open,
        // not that the text was taken.
        if (const int i = s.inputIndex(id, -1); i >= 0) {
            std::string &typed = s.states_[i].text;
            typed = text ? text : "";
            // The limit counts bytes: with a limit of 5, "1234567" is kept as "12345".
            const int limit = s.controls_[i].textLimit;
            if (limit > 0 && typed.size() > size_t(limit))
                typed.resize(limit);
        }
        return 1;
    }
    static int32_t PLUGIN_CALL pick(DialogView *view, int32_t id, int32_t index)
    {
        Session &s = of(view);
        if (s.ended_)
            return 0;
        ControlState *c = s.input(id, DIALOG_COMBO);
        // With three choices, indices 0 to 2 are accepted; any other leaves the text as it was.
        if (c && index >= 0 && size_t(index) < c->list.size())
            c->text = c->list[index];
        return 1;
    }
    static int32_t PLUGIN_CALL press(DialogView *view, int32_t id)
    {
        Session &s = of(view);
        if (!s.ended_)
            procedure(s.d_, s, s.work_, Message::Command, id);
        // Tested again after procedure, because this very press may have ended the dialog.
        return s.ended_ ? 0 : 1;
    }

    const Dialog &d_;
    uint8_t *work_;
    DialogHost *host_;
    std::vector<DialogControl> controls_;
    std::vector<ControlState> states_;
    DialogView view_ = {};
    int focus_ = 0;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace

int runPortable(const Dialog &d, uint8_t *work, DialogHost *host)
{
    // -1 is also what DialogBoxParamA gives on failure, so run() can treat both layers alike.
    if (!host || host->version != DIALOG_HOST_VERSION || !host->run)
        return -1;
    Session session(d, work, host);
    return session.start();
}

}  // namespace dlg
