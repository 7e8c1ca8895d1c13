#pragma once
#include "platform/modaldialog.h"

#include <QString>

class winImageViewer;

// The frame of every parameter dialog. A dialog is used once: its command
// gets the shared instance and calls ShowModal, which runs the dialog's
// opening and waits until the dialog has closed, and the dialog is gone
// afterwards. The answer lands in the main window's ModalResult: 1 only when
// OK closed the dialog, 0 for Cancel, Escape, the close box and the window
// manager, whatever an earlier dialog left there.
class DialogFrame : public ModalDialog {
    Q_OBJECT
public:
    // Where the dialog first appears (the forms' DefaultLocation).
    enum class Location {
        Default = 0,        // where Qt places a dialog without a parent
        OverMainWindow = 1, // centred over the main window
        OnScreen = 2,       // centred on the main window's screen
    };

    // Shows the dialog modally. The dialog is deleted before this returns:
    // call it last.
    void ShowModal();

    // The Cancel of every parameter dialog: closes with ModalResult 0 and
    // writes nothing else.
    void btnCancel_Pressed();

    // The dialog's own opening, run once by ShowModal before the dialog shows.
    virtual void Event_Opening() = 0;

protected:
    struct Form {
        int width;
        int height;
        QString title; // the design title; the opening sets the real one
        Location location;
        bool closeAndMinimise; // title-bar close and minimise buttons
    };
    DialogFrame() = default;
    // The window's own properties: a fixed size, the platform's background.
    void Layout(const Form& form);

    // The main window, whose properties carry the dialog's answer.
    static winImageViewer& mainWindow();

private:
    void placeOnOpening();

    Location m_location = Location::Default;
};
