// Writing the document to its file, or to a file the user names.
#include "app/winimageviewer.h"

#include "app/filetypes.h"
#include "document/picturewriter.h"
#include "platform/backgroundwork.h"
#include "platform/logging.h"
#include "platform/savelocation.h"
#include "platform/ui.h"

#include <QFileInfo>
#include <QLabel>
#include <exception>

void winImageViewer::SavingImageToOriginal()
{
    // A picture that came from no file is not what OriginalFile holds, if it
    // names anything: replacing that file needs the user's say.
    if (OriginalFileNamedOnly) {
        saveAs(saveAsSuggestion());
        return;
    }
    if (OriginalFile.isEmpty()) {
        WorkingOff();
        return;
    }
    try {
        // Encoded and written on the worker while the window paints; the work
        // holds its own reference to the picture.
        BackgroundWork::run([picture = mypict, path = OriginalFile] {
            PictureWriter::writeFile(PictureWriter::encodeWithLibrary(picture, path), path);
        });
    } catch (const std::exception& e) {
        qCWarning(lcDocument).noquote() << "save failed:" << OriginalFile << e.what();
        WorkingOff();
        Ui::instance().message(QStringLiteral("Error saving file: ") + QString::fromLocal8Bit(e.what()), this);
        return;
    }
    WorkingOff();
}

void winImageViewer::SavingImage()
{
    saveAs(saveAsSuggestion());
}

QString winImageViewer::saveAsSuggestion() const
{
    // The dialog offers the name the title shows, never a file the title
    // does not name (after a dropped picture, a barcode or a camera frame).
    const QString prefix = WindowTitles + QStringLiteral(" - Image Name = ");
    const QString title = windowTitle();
    const QString shown = title.startsWith(prefix) ? title.mid(prefix.size()) : QString();
    if (shown.isEmpty())
        return QStringLiteral("Untitled.png");
    // The document's own file keeps its folder.
    if (!OriginalFile.isEmpty() && QFileInfo(OriginalFile).fileName() == shown)
        return OriginalFile;
    // A name without a type ("Barcode") is offered as a PNG.
    return QFileInfo(shown).suffix().isEmpty() ? shown + QStringLiteral(".png") : shown;
}

void winImageViewer::saveAs(const QString& suggestedPath)
{
    f = Ui::instance().saveFileName(this, QStringLiteral("Save As"), SaveLocation::suggestedPath(suggestedPath),
                                    fileDialogFilter({FileTypes1::SaveAll()}));
    if (f.isEmpty()) {
        WorkingOff();
        return;
    }
    const QString path = QFileInfo(f).absoluteFilePath();
    const bool tiff = PictureWriter::isTiffName(path);
    try {
        BackgroundWork::run([picture = mypict, path, tiff] {
            const QByteArray bytes = tiff ? PictureWriter::encodeTiff(picture)
                                          : PictureWriter::encodeWithLibrary(picture, path);
            PictureWriter::writeFile(bytes, path);
        });
    } catch (const std::exception& e) {
        qCWarning(lcDocument).noquote() << "save as failed:" << path << e.what();
        WorkingOff();
        // The document keeps its old name: the new file was never written.
        Ui::instance().message(tiff ? QStringLiteral("Failed to write file.")
                                    : QStringLiteral("Error saving file: ") + QString::fromLocal8Bit(e.what()),
                               this);
        return;
    }
    OriginalFile = path;
    OriginalFileNamedOnly = false;
    setDocumentTitle(QFileInfo(path).fileName());
    recordPictureSize();
    WorkingOff();
}
