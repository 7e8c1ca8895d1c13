/*
 * Builds the modal dialog that hides a typed message in the main window's picture, and carries out
 * OK and Cancel. OK tests the text first, then lets the codec try the picture, and replaces mypict
 * only when the codec reports success. ShowModal stores the answer in the main window's
 * ModalResult, so callers learn the outcome there and not from the dialog.
 */
#include "stego/winencryptsteganography.h"

#include "app/winimageviewer.h"
#include "platform/anchors.h"
#include "platform/backgroundwork.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/ui.h"
#include "stego/stegocodec.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

winEncryptSteganography::winEncryptSteganography()
{
    Layout();
    CreateControls();
}

void winEncryptSteganography::Layout()
{
    // A titled, resizable window with minimise and maximise boxes but no
    // close box: OK and Cancel end it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Zelvin Image Editor - Encrypt a Message (Steganography)"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kFormWidth, kFormHeight);
}

void winEncryptSteganography::CreateControls()
{
    using namespace FormControls;
    btnOK = okButton(this, {670, 20, 60, 29});
    btnCancel = cancelButton(this, {598, 20, 60, 29});
    lblPassword = label(this, "lblPassword", QStringLiteral("Password:"), {8, 20, 72, 20}, 12, true);
    lblPassword->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblPassword);
    txtPassword = passwordField(this, "txtPassword", {92, 20, 494, 22}, 12);
    txtMessage = textArea(this, "txtMessage", {20, 91, 710, 289}, 12);
    txtMessage->setAcceptRichText(true); // styled text may be pasted; only its characters are hidden
    lblMessage = label(this, "lblMessage", QStringLiteral("Message"), {344, 61, 62, 20}, 12, true);
    lblMessage->setAlignment(Qt::AlignCenter);

    // The password field and the caption stretch across only: grown taller
    // too, they would cover the message area.
    using A = Anchors;
    m_anchors = new Anchors(this, QSize(kFormWidth, kFormHeight));
    m_anchors->add(btnOK, A::Top | A::Right);
    m_anchors->add(btnCancel, A::Top | A::Right);
    m_anchors->add(lblPassword, A::Left | A::Top);
    m_anchors->add(txtPassword, A::Left | A::Top | A::Right);
    m_anchors->add(txtMessage, A::Left | A::Top | A::Right | A::Bottom);
    m_anchors->add(lblMessage, A::Left | A::Top | A::Right);

    connect(btnOK, &QPushButton::clicked, this, &winEncryptSteganography::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winEncryptSteganography::btnCancel_Pressed);
}

void winEncryptSteganography::ShowModal()
{
    winImageViewer& main = *winImageViewer::instance();
    // Zero stands while the dialog is open, so the answer of an earlier dialog cannot be taken for
    // this one.
    main.ModalResult = 0;
    Event_Opening();
    // Centred on the main window's screen, where the main window opens too.
    if (const QScreen* screen = main.screen()) {
        // move() places the corner of the frame, so the frame is what gets centred. With an
        // available area of 1920 by 1040 at the origin and a frame of 750 by 430, the corner lands
        // at 585, 305.
        QRect frame(QPoint(0, 0), frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The dialog may be gone once showModal is back, so what follows uses only the locals main and
    // result, no member.
    int result = 0;
    showModal(result);
    main.ModalResult = result;
}

void winEncryptSteganography::Event_Opening()
{
    setWindowTitle(winImageViewer::instance()->WindowTitles + QStringLiteral(" - Encrypt a Message (Steganography)"));
}

void winEncryptSteganography::btnOK_Pressed()
{
    ErrorBoundary::run([this] {
        const QString message = FormControls::textOf(txtMessage);
        // Tested before any work on the picture. The return skips confirm(), so the dialog stays
        // open with the typed text.
        if (const std::optional<QString> refusal = StegoCodec::messageRefusal(message)) {
            Ui::instance().message(*refusal, this);
            return;
        }
        winImageViewer& main = *winImageViewer::instance();
        // Picture and password are copies, but message is captured by reference: it has to outlive
        // the work, and does, since run() hands back the result before this handler goes on.
        const StegoCodec::Hidden hidden =
            BackgroundWork::run([&, picture = main.mypict, password = txtPassword->text()] {
                return winImageViewer::HideTextInImage(picture, message, password);
            });
        // Both refusals return before mypict is touched. A two-byte message needs (16 + 42) / 3 =
        // 19 pixels, so a picture of 18 ends in TooSmall.
        switch (hidden.status) {
        case StegoCodec::Hidden::Status::NoPicture:
            Ui::instance().message(StegoCodec::kNoPicture, this);
            return;
        case StegoCodec::Hidden::Status::TooSmall:
            Ui::instance().message(hidden.tooSmallReport(), this);
            return;
        case StegoCodec::Hidden::Status::Hidden:
            break;
        }
        // Has to come before confirm(): the command that opened the dialog passes the picture
        // through unchanged and relies on the message being in mypict already.
        main.mypict = hidden.picture;
        qCInfo(lcCommand) << "hid a message of" << message.size() << "characters";
        confirm();
    });
}

void winEncryptSteganography::btnCancel_Pressed()
{
    reject();
}
