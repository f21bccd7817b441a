// The portable layer: the dialog procedure over a host-supplied DialogHost. The library keeps
// the state a window system would keep (texts, lists, focus, limits) and shows it as a DialogView.
#include "dialogs/layers.h"

#include <string>
#include <vector>

namespace dlg {

namespace {

struct ControlState {
    std::string text;
    std::vector<std::string> list;
    int limit = 0;
};

class Session final : public Surface {
public:
    Session(const Dialog &d, uint8_t *work, DialogHost *host) : d_(d), work_(work), host_(host)
    {
        const int n = controlCount(d);
        std::vector<Control> all;
        for (int i = 0; i < n; ++i)
            all.push_back(control(d, i));
        for (const Control &c : all)
            controls_.push_back({kindOf(c.kind), c.id, c.x, c.y, c.width, c.height, c.text, -1, -1, 0});
        // Each input learns the indices of the label and hint of its row.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n && (all[i].kind == Kind::Label || all[i].kind == Kind::Hint); ++j)
                if (all[j].field == all[i].field && (all[j].kind == Kind::Edit || all[j].kind == Kind::Combo))
                    (all[i].kind == Kind::Label ? controls_[j].label : controls_[j].hint) = i;
        states_.resize(n);
    }

    int start()
    {
        if (procedure(d_, *this, work_, Message::Init, 0))
            for (const DialogControl &c : controls_)
                if (c.kind == DIALOG_EDIT || c.kind == DIALOG_COMBO) {
                    focus_ = c.id;  // the platform gives the focus to the first input
                    break;
                }
        for (size_t i = 0; i < controls_.size(); ++i)
            controls_[i].textLimit = states_[i].limit;
        view_ = {d_.templateId, caption, d_.width, d_.height, int32_t(controls_.size()), controls_.data(),
                 &Session::text, &Session::choiceCount, &Session::choice, &Session::focusOf,
                 &Session::type, &Session::pick, &Session::press, this};
        host_->run(host_, &view_);
        return ended_ ? result_ : 0;
    }

    int loadString(int id, char *buffer, int size) override
    {
        const char *s = findString(d_, id);
        int n = 0;
        for (; s && s[n] && n < size - 1; ++n)
            buffer[n] = s[n];
        buffer[n] = '\0';
        return n;
    }
    void addString(int id, const char *text) override
    {
        if (ControlState *c = input(id, DIALOG_COMBO))
            c->list.emplace_back(text);
    }
    void limitText(int id, int characters) override
    {
        if (ControlState *c = input(id, DIALOG_EDIT))
            c->limit = characters;
    }
    void setText(int id, const char *text) override
    {
        if (ControlState *c = input(id, -1))
            c->text = text;
    }
    void getText(int id, char *buffer, int size) override
    {
        const ControlState *c = input(id, -1);
        const std::string empty;
        const std::string &t = c ? c->text : empty;
        const size_t n = t.size() < size_t(size - 1) ? t.size() : size_t(size - 1);
        t.copy(buffer, n);
        buffer[n] = '\0';
    }
    void beep() override
    {
        if (host_->beep)
            host_->beep(host_, &view_);
    }
    void focus(int id) override { focus_ = id; }
    void end(int result) override
    {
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
        default: return DIALOG_BUTTON;
        }
    }

    // The state of input id, if it is an input of that kind (-1: either kind).
    ControlState *input(int id, int kind)
    {
        for (size_t i = 0; i < controls_.size(); ++i) {
            const DialogControl &c = controls_[i];
            if (c.id == id && (c.kind == DIALOG_EDIT || c.kind == DIALOG_COMBO) && (kind < 0 || c.kind == kind))
                return &states_[i];
        }
        return nullptr;
    }

    static Session &of(DialogView *view) { return *static_cast<Session *>(view->library); }

    static const char *PLUGIN_CALL text(DialogView *view, int32_t id)
    {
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
        if (ControlState *c = s.input(id, -1)) {
            c->text = text ? text : "";
            if (c->limit > 0 && c->text.size() > size_t(c->limit))
                c->text.resize(c->limit);
        }
        return 1;
    }
    static int32_t PLUGIN_CALL pick(DialogView *view, int32_t id, int32_t index)
    {
        Session &s = of(view);
        if (s.ended_)
            return 0;
        ControlState *c = s.input(id, DIALOG_COMBO);
        if (c && index >= 0 && size_t(index) < c->list.size())
            c->text = c->list[index];
        return 1;
    }
    static int32_t PLUGIN_CALL press(DialogView *view, int32_t id)
    {
        Session &s = of(view);
        if (!s.ended_)
            procedure(s.d_, s, s.work_, Message::Command, id);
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
    if (!host || host->version != DIALOG_HOST_VERSION || !host->run)
        return -1;
    Session session(d, work, host);
    return session.start();
}

}  // namespace dlg
