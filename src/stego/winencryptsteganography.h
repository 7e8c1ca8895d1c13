#pragma once
#include "platform/modaldialog.h"
#include "platform/sharedinstance.h"

class Anchors;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The hide-message dialog: a message and an optional password. OK hides the
// message in a copy of the main window's picture, makes that copy the
// document and answers 1 in ModalResult. A message that cannot come back as
// typed, or that the picture cannot hold, is refused with a box and the
// dialog stays open with the document unchanged. Every other way out answers 0.
// Each opening is a new dialog with empty fields.
class winEncryptSteganography : public ModalDialog, public SharedInstance<winEncryptSteganography> {
    Q_OBJECT
    friend class SharedInstance<winEncryptSteganography>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QTextEdit* txtMessage = nullptr;
    QLabel* lblMessage = nullptr;

    // Opens the dialog modally and waits until it has closed. The dialog is
    // deleted before this returns: call it last.
    void ShowModal();

    void btnOK_Pressed();
    void btnCancel_Pressed();
    void Event_Opening();

    static constexpr int kFormWidth = 750;
    static constexpr int kFormHeight = 400;

protected:
    winEncryptSteganography();

private:
    void Layout();
    void CreateControls();

    Anchors* m_anchors = nullptr;
};
