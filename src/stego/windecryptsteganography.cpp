/*
 * Builds the window that reads a hidden message out of the main window's picture, and runs its two
 * buttons. Decrypt hands the picture and the password to the codec through BackgroundWork and gets
 * back either text or an error; only text replaces what the area shows. Two fields tie the buttons
 * together: m_revealed keeps the text as the codec returned it, and m_edited tells whether the
 * area has changed since, which decides where Copy Message takes its text from.
 */
#include "stego/windecryptsteganography.h"

#include "app/winimageviewer.h"
#include "platform/anchors.h"
#include "platform/backgroundwork.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/ui.h"
#include "stego/stegocodec.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

winDecryptSteganography::winDecryptSteganography()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("winDecryptSteganography"));
    setWindowTitle(QStringLiteral("Zelvin Image Editor - Decrypt a Message (Steganography)"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
    CreateControls();
    Event_Opening();
}

void winDecryptSteganography::CreateControls()
{
    using namespace FormControls;
    btnDecrypt = button(this, "btnDecrypt", QStringLiteral("Decrypt"), {598, 14, 132, 29}, QColor(0x80, 0xFF, 0x80));
    btnCopy = button(this, "btnCopy", QStringLiteral("Copy Message"), {598, 55, 132, 29}, QColor(0xFF, 0xFF, 0x80));
    lblPassword = label(this, "lblPassword", QStringLiteral("Password:"), {8, 20, 72, 20}, 12, true);
    lblPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblPassword);
    txtPassword = passwordField(this, "txtPassword", {92, 20, 494, 22}, 12);
    txtMessage = textArea(this, "txtMessage", {20, 102, 710, 278}, 12);
    txtMessage->setAcceptRichText(true); // the user's own edits may be styled; only plain text is copied
    lblMessage = label(this, "lblMessage", QStringLiteral("Message"), {344, 70, 62, 20}, 12, true);
    lblMessage->setAlignment(Qt::AlignCenter);

    // The password field and the caption stretch across only: grown taller
    // too, they would cover the message area.
    using A = Anchors;
    auto* anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    anchors->add(btnDecrypt, A::Top | A::Right);
    anchors->add(btnCopy, A::Top | A::Right);
    anchors->add(lblPassword, A::Left | A::Top);
    anchors->add(txtPassword, A::Left | A::Top | A::Right);
    anchors->add(txtMessage, A::Left | A::Top | A::Right | A::Bottom);
    anchors->add(lblMessage, A::Left | A::Top | A::Right);

    connect(btnDecrypt, &QPushButton::clicked, this, &winDecryptSteganography::btnDecrypt_Pressed);
    connect(btnCopy, &QPushButton::clicked, this, &winDecryptSteganography::btnCopy_Pressed);
    // Fires for every change of the area, the setPlainText of btnDecrypt_Pressed included, so that
    // method has to clear the flag afterwards.
    connect(txtMessage, &QTextEdit::textChanged, this, [this] { m_edited = true; });
}

winDecryptSteganography* winDecryptSteganography::showShared(QWidget* over)
{
    bool created = false;
    // created comes back true when the window had to be made; showSharedWindow needs to know, as
    // only a new window is centred.
    winDecryptSteganography* window = instance(&created);
    showSharedWindow(window, over, created);
    return window;
}

void winDecryptSteganography::Event_Opening()
{
    setWindowTitle(winImageViewer::instance()->WindowTitles + QStringLiteral(" - Decrypt a Message (Steganography)"));
}

void winDecryptSteganography::btnDecrypt_Pressed()
{
    ErrorBoundary::run([this] {
        // Picture and password are captured by value at the press, so the work reads neither
        // mypict nor the field while it runs.
        const StegoResult result =
            BackgroundWork::run([picture = winImageViewer::instance()->mypict, password = txtPassword->text()] {
                return winImageViewer::ExtractTextFromImage(picture, password);
            });
        // An error leaves the area, m_revealed and m_edited as they were, so Copy Message still
        // gives the earlier message.
        if (const StegoError* error = std::get_if<StegoError>(&result)) {
            Ui::instance().message(error->ErrorMessage, this);
            return;
        }
        const QString& text = std::get<QString>(result);
        qCDebug(lcContent).noquote() << "revealed message:" << text;
        // setPlainText emits textChanged, which sets m_edited; clearing the flag has to come after
        // it. The other way round, the text would count as edited and be copied from the area.
        txtMessage->setPlainText(text);
        m_revealed = text;
        m_edited = false;
    });
}

void winDecryptSteganography::btnCopy_Pressed()
{
    // For a revealed "a", carriage return, "b", the unedited copy keeps the carriage return that
    // the area shows as a line break. m_edited starts true, so before the first successful Decrypt
    // the area itself is read, with whatever the user typed there.
    const QString text = m_edited ? FormControls::textOf(txtMessage) : m_revealed;
    if (text.isEmpty()) {
        Ui::instance().message(QStringLiteral("There is not any text to copy."), this);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
}
