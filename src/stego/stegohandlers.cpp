// Image Info Tools > "Encrypt A Message" and "Decrypt A Message", and the
// main window's doors to the codec.
#include "app/winimageviewer.h"
#include "imageops/imagecommand.h"
#include "platform/ui.h"
#include "stego/windecryptsteganography.h"

StegoCodec::Hidden winImageViewer::HideTextInImage(const QImage& picture, const QString& message,
                                                   const QString& password)
{
    return StegoCodec::hide(picture, message, password);
}

StegoResult winImageViewer::ExtractTextFromImage(const QImage& picture, const QString& password)
{
    return StegoCodec::reveal(picture, password);
}

QString winImageViewer::DecryptMessage(std::vector<std::uint8_t>& bytes, const QString& password, qint64 flag)
{
    return StegoCodec::decode(bytes, password, flag);
}

// The dialog's OK puts the picture with the message into mypict, or refuses
// and stays open; so an OK always ends with the message hidden.
bool winImageViewer::_EncryptAMessage_Action()
{
    ImageCommand c;
    c.dialog = ParameterDialog::EncryptSteganography;
    c.checkBeforeDialog = true;
    c.apply = [](const QImage& picture) { return picture; };
    c.doneMessage = QStringLiteral("Message is now encrypted in the image.\n"
                                   "You need to save it in a lossless image format like png.");
    return runImageCommand(*this, c);
}

bool winImageViewer::_DecryptAMessage_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(StegoCodec::kNoPicture, this);
            WorkingOff();
            return;
        }
        winDecryptSteganography::showShared(this);
    });
    return true;
}
