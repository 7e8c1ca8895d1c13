// The main window's OCR commands: one handler per language item, the hidden
// all-languages item, the page segmentation mode, and DoOCR itself.
#include "app/winimageviewer.h"

#include "app/zelvinocr.h"
#include "ocr/ocrengine.h"
#include "ocr/ocrlanguages.h"
#include "ocr/windowocr.h"
#include "ocr/winpagesegentationmode.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/tempfolder.h"

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

const QString kInputName = QStringLiteral("tempimage.png");

// The resolution handed to the engine: the picture's own, rounded, or the
// engine's default when it is unknown or one the engine would not believe.
int engineResolution(double dotsPerInch)
{
    const double dpi = std::round(dotsPerInch);
    if (dpi >= OcrEngine::kMinResolution && dpi <= OcrEngine::kMaxResolution)
        return static_cast<int>(dpi);
    return OcrEngine::kDefaultResolution;
}

// The document as the engine should see it: transparent parts laid on white,
// and one grey channel when the picture has no colour (a third of the bytes
// to write and to read back, same pixels).
QImage ocrInputPicture(const QImage& picture)
{
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                    : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    const int height = argb.height();
    bool opaque = true;
    bool grey = true;
    for (int y = 0; y < height && (opaque || grey); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            opaque = opaque && qAlpha(p) == 255;
            grey = grey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
        }
    }
    if (!opaque) {
        QImage flat(width, height, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, argb);
        return flat;
    }
    if (!grey)
        return argb.convertToFormat(QImage::Format_RGB32);
    QImage out(width, height, QImage::Format_Grayscale8);
    if (out.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            dst[x] = static_cast<uchar>(qRed(line[x]));
    }
    return out;
}

bool recogniseIn(winImageViewer* window, const char* displayName, const char* code)
{
    window->runCommand([&] {
        App()->LanguageChosen = QString::fromUtf8(displayName);
        window->DoOCR(QString::fromLatin1(code));
    });
    return true;
}

} // namespace

#define OCR_LANG(item, displayName, code) \
    bool winImageViewer::_##item##_Action() { return recogniseIn(this, displayName, code); }
#define OCR_LANG_AT(item, displayName, code) \
    bool winImageViewer::_##item##_Action(qint64) { return recogniseIn(this, displayName, code); }
#include "ocr/ocrlanguages.inc"

bool winImageViewer::_DoOcrAll_Action()
{
    runCommand([&] { DoOCR(OcrLanguages::kAllCodes); });
    return true;
}

bool winImageViewer::_OCRSetSegmentationMode_Action()
{
    runCommand([&] {
        winPageSegentationMode dialog(this);
        int result = 0;
        dialog.showModal(result);
        ModalResult = result;
        if (ModalResult != 0)
            PageSegmentation = PageSegmentationSelected;
    });
    return true;
}

void winImageViewer::DoOCR(const QString& code)
{
    WorkingOn();
    // Init shows the window once its engine has started: a language without
    // data opens none.
    QPointer<WindowOCR> window = new WindowOCR();
    try {
        const QString file = TempFolder::filePath(kInputName);
        CreateTempFile();
        window->Init(file, code);
    } catch (...) {
        // A run that failed leaves no empty result window behind.
        if (window)
            window->close();
        throw;
    }
    WorkingOff();
}

void winImageViewer::CreateTempFile()
{
    const QString path = TempFolder::filePath(kInputName);
    if (mypict.isNull())
        throw UserError(QStringLiteral("No input image provided."));
    f = path;
    // The file carries the resolution the engine is given, so the engine's
    // command-line program reads the same page from it.
    const int dpi = engineResolution(PictureResolution);
    // Written on the worker: a large picture takes a while to flatten and store.
    BackgroundWork::run([&, picture = mypict] {
        QImage input = ocrInputPicture(picture);
        const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
        input.setDotsPerMeterX(dotsPerMeter);
        input.setDotsPerMeterY(dotsPerMeter);
        QImageWriter writer(path, "png");
        // The file is read back at once and removed at exit: stored without
        // compression it is written and read fastest; only very large pictures
        // are squeezed to spare the disk.
        constexpr qint64 kStoredPixels = 64LL * 1024 * 1024;
        writer.setQuality(qint64(input.width()) * input.height() <= kStoredPixels ? 100 : 80);
        if (!writer.write(input)) {
            QFile::remove(path); // never recognise a stale picture
            throw UserError(QStringLiteral("Could not write the picture for OCR: ") + writer.errorString());
        }
    });
}
