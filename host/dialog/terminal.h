// The host's front-ends to a coloring entry's parameter dialog: a terminal session and
// LABEL=TEXT settings, both acting on the library's own dialog as a user would, so every value
// is judged exactly as the dialog judges it.
#ifndef HOST_DIALOG_TERMINAL_H
#define HOST_DIALOG_TERMINAL_H

#include "host/dialog/session.h"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace fhost {

// `fhost dialog LIB:ENTRY`: shows the dialog on out and reads the user's commands from in, one
// per line, until OK is accepted, Cancel, or the end of in (which cancels). Returns the
// callback's result (nonzero: the record now holds the accepted parameters). After OK, settings
// (when given) holds every field as LABEL=TEXT, which --set types back to the same values.
int runDialogTerminal(PluginDialogFn dialog, void *record, std::istream &in, std::ostream &out,
                      std::vector<std::string> *settings = nullptr);

// `--set LABEL=TEXT`: types each setting into its field, then presses OK; with fromDefaults it
// presses Default first, so unnamed fields take the dialog's defaults rather than the record's
// values. A value is a whole decimal number, or for a list the label of one of its choices
// (case does not matter). Returns true when the dialog accepted them all (the record holds them); otherwise
// false with a one-line error naming the field, the text and the range hint, and the record
// unchanged; field, when given, then receives the label of the field refused ("" if none).
bool applyDialogSettings(PluginDialogFn dialog, void *record, const std::vector<std::string> &settings,
                         std::string &error, bool fromDefaults = false, std::string *field = nullptr);

}  // namespace fhost

#endif
