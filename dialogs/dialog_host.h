/* The dialog host: how a plug-in's parameter dialog runs where there are no Windows dialog
 * services (the native build).
 *
 * The host passes the address of a DialogHost as the `owner` argument of the dialog callback
 * (record offset 564). The library creates the dialog, initialises it, and hands the host a
 * DialogView through run(). The host shows the view as it likes and acts on it as a user would:
 * type a text, pick a list entry, press OK, Default or Cancel. run() returns when the host is
 * done; the callback then returns (1 for OK, 0 for cancel, as on every platform).
 *
 * A host MUST set version to DIALOG_HOST_VERSION. A null owner, or a version the library does
 * not know, means the dialog cannot be created (the callback then reports it as its library
 * does on a platform failure).
 * The view and every text it returns belong to the library: texts stay valid until the next call
 * on the view, the view until run() returns. A host MUST NOT call the view after run() returned.
 * Rationale for run() instead of a message loop: the dialog is modal, so the host's loop is the
 * dialog's loop; the library has no thread, timer or event of its own.
 */
#ifndef DIALOGS_DIALOG_HOST_H
#define DIALOGS_DIALOG_HOST_H

#include "contract/plugin_contract.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DIALOG_HOST_VERSION 1

/* Control kinds. Static texts have the identifier -1. */
enum {
    DIALOG_LABEL = 0,  /* static text left of an input */
    DIALOG_HINT = 1,   /* static range hint right of an input (a text only; not what is enforced) */
    DIALOG_EDIT = 2,   /* edit field */
    DIALOG_COMBO = 3,  /* drop-down combo box with an editable text field */
    DIALOG_BUTTON = 4  /* push button: OK (identifier 1) or Default (1000) */
};

/* Command identifiers a host may press. Cancel has no control (Escape key or close box). */
#define DIALOG_OK 1
#define DIALOG_CANCEL 2
#define DIALOG_DEFAULT 1000

typedef struct DialogControl {
    int32_t kind;          /* DIALOG_* */
    int32_t id;            /* control identifier, -1 for static texts */
    int32_t x, y;          /* position in dialog units from the top left of the client area */
    int32_t width, height;
    const char *text;      /* static text or button caption; NULL for inputs */
    int32_t label;         /* inputs: index in controls of their label, -1 if none */
    int32_t hint;          /* inputs: index in controls of their range hint, -1 if none */
    int32_t textLimit;     /* edits: characters a user may type; 0 = no limit */
} DialogControl;

typedef struct DialogView DialogView;
struct DialogView {
    int32_t templateId;
    const char *caption;
    int32_t width, height;         /* dialog units */
    int32_t controlCount;
    const DialogControl *controls; /* in template order, which is the tab order */

    /* What the dialog shows now. */
    const char *(PLUGIN_CALL *text)(DialogView *view, int32_t id);         /* "" for unknown ids */
    int32_t(PLUGIN_CALL *choiceCount)(DialogView *view, int32_t id);       /* combo list length */
    const char *(PLUGIN_CALL *choice)(DialogView *view, int32_t id, int32_t index);  /* NULL outside */
    int32_t(PLUGIN_CALL *focus)(DialogView *view);                          /* id with the focus */

    /* Acting as the user. Each returns 1 while the dialog is open, 0 once it has ended (then
     * nothing more happens). */
    /* Replaces the text of an edit field or of a combo's text field; an edit keeps at most its
     * textLimit characters, as typing would. */
    int32_t(PLUGIN_CALL *type)(DialogView *view, int32_t id, const char *text);
    /* Selects list entry index of a combo (its text becomes the entry's). */
    int32_t(PLUGIN_CALL *pick)(DialogView *view, int32_t id, int32_t index);
    /* Presses DIALOG_OK, DIALOG_DEFAULT or DIALOG_CANCEL. A refused OK beeps, moves the focus to
     * the refused control and leaves the dialog open. */
    int32_t(PLUGIN_CALL *press)(DialogView *view, int32_t id);

    void *library; /* the library's own state; a host leaves it alone */
};

typedef struct DialogHost DialogHost;
struct DialogHost {
    int32_t version; /* DIALOG_HOST_VERSION */
    /* Shows the open dialog and acts on it until the host is done. A dialog still open when
     * run() returns ends as cancelled. */
    void(PLUGIN_CALL *run)(DialogHost *host, DialogView *view);
    /* The dialog sounds the default beep (a refused value). May be NULL. */
    void(PLUGIN_CALL *beep)(DialogHost *host, DialogView *view);
    void *user; /* the host's own */
};

#ifdef __cplusplus
}
#endif

#endif
