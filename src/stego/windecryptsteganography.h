#pragma once
#include <QString>
#include <QWidget>

#include "platform/sharedinstance.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The reveal-message window, modeless beside the main window. Each Decrypt
// reads the main window's picture as it is at that moment with the typed
// password and shows the hidden message as plain text, or the reason there is
// none in a box (the text shown before stays). Copy Message puts the text on
// the clipboard. Closed, it is gone: the next one starts empty.
class winDecryptSteganography : public QWidget, public SharedInstance<winDecryptSteganography> {
    Q_OBJECT
    friend class SharedInstance<winDecryptSteganography>;

public:
    QPushButton* btnDecrypt = nullptr;
    QPushButton* btnCopy = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* txtPassword = nullptr;
    QTextEdit* txtMessage = nullptr;
    QLabel* lblMessage = nullptr;

    // The shared window, shown and brought forward; a new one opens centred over `over`.
    static winDecryptSteganography* showShared(QWidget* over = nullptr);

    void btnDecrypt_Pressed();
    void btnCopy_Pressed();
    void Event_Opening();

    static constexpr int kFormWidth = 750;
    static constexpr int kFormHeight = 400;

protected:
    winDecryptSteganography();

private:
    void CreateControls();

    // The last revealed text exactly as the reader gave it: a carriage return
    // or a lone control shows as a line break in the area, yet is copied as
    // it was hidden while the area stays unedited.
    QString m_revealed;
    bool m_edited = true;
};
