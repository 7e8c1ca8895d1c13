#pragma once
// Helpers of the steganography window tests: the main window's commands
// chosen from its menu, a modal dialog answered while it is up, and typing
// as a user types.
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/formcontrols.h"
#include "stego/stegocodec.h"
#include "stego/windecryptsteganography.h"
#include "stego/winencryptsteganography.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace StegoTest {

using TestSupport::filled;
using TestSupport::pattern;

inline const QString kEncrypt = QStringLiteral("EncryptAMessage");
inline const QString kDecrypt = QStringLiteral("DecryptAMessage");
inline const QString kDone = QStringLiteral("Message is now encrypted in the image.\n"
                                            "You need to save it in a lossless image format like png.");

// Chooses "Encrypt A Message" and runs act on the hide dialog once it is up.
// Returns whether it opened. A dialog that a failed check leaves open is
// cancelled, so a failure never hangs the run.
inline bool withHideDialog(winImageViewer* w, const std::function<void(winEncryptSteganography*)>& act)
{
    bool opened = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<winEncryptSteganography*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        opened = true;
        QPointer<winEncryptSteganography> guard = dialog;
        act(dialog);
        if (guard && guard->isVisible() && QTest::currentTestFailed())
            guard->reject();
    });
    poll.start();
    w->menuItem(kEncrypt)->trigger();
    poll.stop();
    return opened;
}

// Types text as a keyboard or an input method gives it, a key event per
// character; "\n" is the Return key.
inline void type(QWidget* control, const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(control, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Pastes text into a control with Ctrl+V.
inline void paste(QWidget* control, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
}

inline void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// The user's message and password typed in, then OK.
inline void hideWith(winEncryptSteganography* d, const QString& message, const QString& password)
{
    type(d->txtMessage, message);
    type(d->txtPassword, password);
    click(d->btnOK);
}

// Hides a message through the dialog as a user does; false when no dialog opened.
inline bool hideThroughDialog(winImageViewer* w, const QString& message, const QString& password)
{
    return withHideDialog(w, [&](winEncryptSteganography* d) { hideWith(d, message, password); });
}

// The reveal window through its menu item.
inline winDecryptSteganography* openRevealWindow(winImageViewer* w)
{
    w->menuItem(kDecrypt)->trigger();
    return winDecryptSteganography::existing();
}

// The text the reveal window shows after Decrypt with this password typed.
inline QString decryptWith(winDecryptSteganography* window, const QString& password)
{
    window->txtPassword->clear();
    type(window->txtPassword, password);
    click(window->btnDecrypt);
    return FormControls::textOf(window->txtMessage);
}

inline void closeRevealWindow()
{
    if (winDecryptSteganography* window = winDecryptSteganography::existing()) {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace StegoTest
