#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The modeless "Set Font Size" window of the translation transcript. It
// shows the transcript's size as it opens; OK applies a typed size from 1
// to 400 points and closes it, Cancel only hides it, keeping what was typed.
class wndFontSize : public QDialog {
    Q_OBJECT
public:
    wndFontSize();

    // The one dialog; a new one is built and opened when none exists. A
    // dialog hidden by Cancel still exists and comes back as it was left.
    static wndFontSize* instance();
    static wndFontSize* existing();

    QLabel* lblFontSize = nullptr;
    QLineEdit* txtFontSize = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnOK_Pressed();
    void btnCancel_Pressed();
    void Event_Opening();

    // Escape is Cancel.
    void reject() override;
};
