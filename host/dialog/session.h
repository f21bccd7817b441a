// A coloring entry's parameter dialog, open and acted on as a user would. Natively the dialog
// runs through the dialog host of dialogs/dialog_host.h; on win32 it is the real modal dialog,
// driven through its window.
#ifndef HOST_DIALOG_SESSION_H
#define HOST_DIALOG_SESSION_H

#include "contract/plugin_contract.h"

#include <functional>
#include <string>
#include <vector>

namespace fhost {

// One input of an open dialog, in tab order.
struct DialogInput {
    int id;
    bool combo;
    std::string label;  // the row's static label ("Magnify:"), "" if none
    std::string hint;   // the row's range hint, "" if none
    int textLimit;      // characters a user may type into an edit; 0 = no limit
};

// An open parameter dialog as its user sees it and acts on it.
class DialogSession {
public:
    virtual ~DialogSession() = default;
    virtual std::string caption() = 0;
    virtual int templateId() = 0;  // 0 where the platform does not tell
    virtual const std::vector<DialogInput> &inputs() = 0;
    virtual std::string text(int id) = 0;
    virtual std::vector<std::string> choices(int id) = 0;
    virtual int focus() = 0;   // identifier of the control with the input focus
    virtual bool open() = 0;   // false once OK or Cancel ended the dialog
    virtual void type(int id, const std::string &text) = 0;  // edits keep textLimit characters
    virtual void pick(int id, int index) = 0;
    virtual void press(int id) = 0;  // 1 OK, 2 Cancel, 1000 Default
};

// Calls the dialog callback on record and hands the open dialog to user. A dialog still open
// when user returns is cancelled. Returns the callback's result; user is not called when the
// dialog could not be shown.
int driveDialog(PluginDialogFn dialog, void *record, const std::function<void(DialogSession &)> &user);

// The input a user names: its label (case and a trailing ':' do not matter), its number in tab
// order counted from 1, or its control identifier. Null when none matches.
const DialogInput *findInput(DialogSession &session, const std::string &name);

// A label as users name it: blanks around it, a trailing ':' and case do not matter.
std::string normalisedLabel(const std::string &label);

}  // namespace fhost

#endif
