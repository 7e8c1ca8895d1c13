// Printing, PDF export, the Image Info Tools reports and the Help commands.
#include "app/winimageviewer.h"

#include "about/winabout.h"
#include "about/winlicense.h"
#include "app/filetypes.h"
#include "barcode/winbarcode.h"
#include "barcode/winbarcodegenerator.h"
#include "barcode/winhelpbarinfo.h"
#include "canvas/customcanvas.h"
#include "document/documentinfo.h"
#include "document/winexif.h"
#include "document/pdfviewer.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/printing.h"
#include "platform/savelocation.h"
#include "platform/ui.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>
#include <stdexcept>

namespace {

// Shared by the commands that need a picture and say so when there is none; printing returns
// silently instead.
const QString kNoInput = QStringLiteral("No input image provided.");

// "#,###" in the user's locale: digit groups even where the locale would omit them.
QString groupedCount(qint64 n)
{
    // The option is changed on a local copy, so numbers formatted elsewhere keep their settings.
    // With a US English locale 1234567 becomes "1,234,567".
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

// The one-page US Letter PDF with the picture at the top left, in memory.
QByteArray composePdf(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the painter and the writer before the bytes are returned, so
        // neither still uses the buffer by then.
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Zelvin OCR"));
        // 72 dots per inch: one unit of the painter is one point.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        // Declared after the writer, so it is destroyed first: an exception below still finds the
        // writer alive when the painter lets go of it.
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF page could not be composed");
        // The page size goes in as points and the picture size as pixels; drawImage then scales
        // the whole picture into the rectangle that comes back.
        const QRectF target = DocumentInfo::pdfPlacement(
            QSizeF(DocumentInfo::kLetterWidth, DocumentInfo::kLetterHeight), picture.size());
        painter.drawImage(target, picture, QRectF(picture.rect()));
        // The end of painting can fail too, so its result is checked before the bytes count as a
        // finished PDF.
        if (!painter.end())
            throw std::runtime_error("the PDF page could not be composed");
    }
    return bytes;
}

// A chosen file name as a local path; anything else is refused.
QString localTarget(const QString& chosen)
{
    const QUrl url(chosen);
    if (url.isValid() && url.scheme().size() > 1) {
        if (!url.isLocalFile())
            throw UserError(QStringLiteral("Only local files can be written: ") + chosen);
        return url.toLocalFile();
    }
    // A relative name is resolved against the current working directory.
    return QFileInfo(chosen).absoluteFilePath();
}

// Written beside the target and renamed over it: a failure leaves the old file whole.
void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // A short write counts as a failure as well, since a partial PDF must not replace the target.
    if (file.write(bytes) != bytes.size()) {
        // Copied before cancelWriting, which sets an error of its own over the real cause.
        const QString error = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(error.toStdString());
    }
    // Only commit renames the new file over the target. Leaving the function without it discards
    // the temporary file.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace

qint64 winImageViewer::GCD(qint64 a, qint64 b)
{
    return DocumentInfo::gcd(a, b);
}

qint64 winImageViewer::CountUniqueColors(const QImage& pic, qint64 step)
{
    return DocumentInfo::countUniqueColors(pic, step);
}

// ---- File menu ----

bool winImageViewer::_FilePrint_Action()
{
    runCommand([this] {
        if (mypict.isNull())
            return;
        // The busy state is not switched on here but by the callback handed to printPicture; it is
        // switched off here only when that call returns true.
        if (Printing::instance().printPicture(mypict, this, [this] { WorkingOn(); }))
            WorkingOff();
    });
    // A return inside the lambda leaves only the lambda, so the action answers true even when
    // there was nothing to print. The other actions work the same way.
    return true;
}

bool winImageViewer::_FileExporttoPDF_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(kNoInput, this);
            return;
        }
        WorkingOn();
        // Composed and written on the worker while the window paints; the
        // dialog between stays here.
        const QByteArray pdf = BackgroundWork::run([picture = mypict] { return composePdf(picture); });
        const QString chosen = Ui::instance().saveFileName(
            this, QString(), SaveLocation::suggestedPath(DocumentInfo::suggestedPdfName(windowTitle())),
            FileTypes1::Pdf()->filter());
        // An empty name means the dialog was cancelled; the composed bytes are dropped and no file
        // is touched.
        if (chosen.isEmpty()) {
            WorkingOff();
            return;
        }
        // Resolved before the write starts, so a name that is not local throws before anything is
        // opened.
        const QString target = localTarget(chosen);
        // Capturing by reference relies on run returning only after the work is done, because
        // target and pdf live on this stack frame.
        BackgroundWork::run([&] { writeFileAtomically(target, pdf); });
        WorkingOff();
        // Shown last, when the rename is complete and the viewer can open the finished file.
        PdfViewer::instance().show(target);
    }, QStringLiteral("Error saving file: "));
    return true;
}

// ---- Image Info Tools ----

bool winImageViewer::_ImageInfoAspectRatio_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(kNoInput, this);
            return;
        }
        WorkingOn();
        const QString text = DocumentInfo::aspectRatioMessage(mypict.width(), mypict.height());
        Ui::instance().message(text, this);
        WorkingOff();
    });
    return true;
}

bool winImageViewer::_ImageInfoBitDepth_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(kNoInput, this);
            return;
        }
        WorkingOn();
        Ui::instance().message(QStringLiteral("The image bit depth is: %1 bits per channel").arg(mypict.depth()),
                               this);
        WorkingOff();
    });
    return true;
}

bool winImageViewer::_ImageInfoNumberofPixels_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(kNoInput, this);
            return;
        }
        WorkingOn();
        // Both factors are widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a
        // 32-bit int holds.
        const qint64 n = qint64(mypict.width()) * qint64(mypict.height());
        Ui::instance().message(QStringLiteral("The image contains ") + groupedCount(n)
                                   + QStringLiteral(" total pixels."),
                               this);
        WorkingOff();
    });
    return true;
}

bool winImageViewer::_ImageInfoUniqueColors_Action()
{
    runCommand([this] {
        if (mypict.isNull()) {
            Ui::instance().message(kNoInput, this);
            return;
        }
        WorkingOn();
        const qint64 u = CountUniqueColors(mypict, 1);
        Ui::instance().message(QStringLiteral("The image contains ") + groupedCount(u)
                                   + QStringLiteral(" unique colors."),
                               this);
        WorkingOff();
    });
    return true;
}

bool winImageViewer::_ImageInfoReadBarcodes_Action()
{
    runCommand([this] { winBarcode::showShared(this); });
    return true;
}

bool winImageViewer::_ImageInfoGenerateBarcode_Action()
{
    // No check for a picture here, since this command makes one rather than reading one.
    runCommand([this] {
        WorkingOn();
        // Read before the dialog, so that the barcode can be shown at the zoom the user had.
        const double zoom = Canvas1->ZoomFactor();
        // Without OK the undo copy from before the command stays.
        const QImage earlierUndo = UndoMypict;
        const double earlierUndoResolution = UndoPictureResolution;
        const UndoNaming earlierUndoName = UndoName;
        // Must come before the dialog: once ShowModal returns, mypict may already be the barcode,
        // and the picture to go back to would be lost.
        takeUndoCopy();
        winBarcodeGenerator::instance()->ShowModal();
        // Zero stands for leaving without OK. The picture, resolution and name are put back
        // together, because they describe one and the same undo state.
        if (ModalResult == 0) {
            UndoMypict = earlierUndo;
            UndoPictureResolution = earlierUndoResolution;
            UndoName = earlierUndoName;
            WorkingOff();
            return;
        }
        // Switches the busy state off itself on both of its paths, so no WorkingOff follows here.
        ShowGeneratedBarcode(zoom);
    });
    return true;
}

// Second half of the barcode command, run after OK. It expects the new picture in mypict and the
// busy state still on.
void winImageViewer::ShowGeneratedBarcode(double zoom)
{
    if (mypict.isNull()) {
        Ui::instance().message(kNoInput, this);
        WorkingOff();
        return;
    }
    Canvas1->setPic(mypict);
    recordPictureSize();
    pictureFromNoFile();
    setDocumentTitle(QStringLiteral("Barcode"));
    nameGivenSinceUndoCopy();
    // Set after setPic and before UpdateScrollbars, so the scrollbars are updated with both the
    // new picture and the kept zoom in place.
    Canvas1->setZoomFactor(zoom);
    UpdateScrollbars();
    Canvas1->update();
    WorkingOff();
}

bool winImageViewer::_ImageInfoViewEXIF_Action()
{
    runCommand([this] { winEXIF::showShared(this); });
    return true;
}

// ---- Help ----

bool winImageViewer::_HelpBarSymbologies_Action()
{
    runCommand([this] { winHelpBarInfo::showShared(this); });
    return true;
}

// The argument is unnamed because the command ignores it.
bool winImageViewer::_HelpAbout_Action(qint64)
{
    // One About window for the main, OCR and translation windows alike.
    runCommand([] { winAbout::showShared(); });
    return true;
}

bool winImageViewer::_HelpLicenseAgreement_Action()
{
    // Like About, opened without being handed this viewer, unlike the barcode reader, EXIF and
    // symbology windows.
    runCommand([] { winLicense::showShared(); });
    return true;
}
