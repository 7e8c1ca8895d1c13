#include "imageops/imagecommand.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/backgroundwork.h"
#include "platform/errorboundary.h"
#include "platform/logging.h"
#include "platform/magickbridge.h"
#include "platform/picturememory.h"
#include "platform/ui.h"

#include <Magick++.h>
#include <QLabel>
#include <algorithm>
#include <stdexcept>

namespace {

bool pictureCheck(winImageViewer& w, const ImageCommand& c)
{
    if (!w.mypict.isNull())
        return true;
    // The message shows while the busy label is still up.
    Ui::instance().message(c.noPictureMessage, &w);
    w.WorkingOff();
    return false;
}

void show(winImageViewer& w, const ImageCommand& c, const QImage& result, double zoom, bool& canvasTouched)
{
    w.mypict = result;
    if (c.view != ImageCommand::View::Untouched) {
        canvasTouched = true;
        w.Canvas1->setPic(w.mypict);
    }
    if (c.view == ImageCommand::View::KeepZoom)
        w.Canvas1->setZoomFactor(zoom);
    // A picture of another size is recorded whatever the command asked:
    // the size label and the next Resize must not offer the old one.
    if (c.recordSize || result.size() != QSize(int(w.ImageWidth), int(w.ImageHeight)))
        w.recordPictureSize();
    if (c.view == ImageCommand::View::ActualSize)
        w.ZoomNudge(101);
    w.UpdateScrollbars();
    w.Canvas1->update();
}

void runSteps(winImageViewer& w, const ImageCommand& c)
{
    w.WorkingOn();
    const double zoom = w.Canvas1->ZoomFactor();
    // Taken before the dialog, which may make its own result the document;
    // a dialog that ends without OK puts the earlier copy back.
    // Every way the command ends without a change (Cancel, no result, a
    // failure) puts the earlier copy back: Undo still reaches what it did.
    const QImage earlierUndo = w.UndoMypict;
    const double earlierUndoResolution = w.UndoPictureResolution;
    const winImageViewer::UndoNaming earlierUndoName = w.UndoName;
    const auto putBackUndo = [&] {
        w.UndoMypict = earlierUndo;
        w.UndoPictureResolution = earlierUndoResolution;
        w.UndoName = earlierUndoName;
    };
    if (c.takeUndo && !w.mypict.isNull())
        w.takeUndoCopy();
    if (c.checkBeforeDialog && !pictureCheck(w, c))
        return;
    // The picture as the command found it: what stays when the command ends without a result.
    const QImage atStart = w.mypict;
    if (c.dialog) {
        showParameterDialog(w, *c.dialog);
        if (w.ModalResult == 0) {
            putBackUndo();
            w.WorkingOff();
            return;
        }
    }
    if (!c.checkBeforeDialog && !pictureCheck(w, c))
        return;

    const qint64 width = w.ImageWidth;
    const qint64 height = w.ImageHeight;
    const QString sizeLabel = w.lblHeightWidth->text();
    const QImage canvasPic = w.Canvas1->Pic();
    bool canvasTouched = false;
    // Blocks an earlier command left for reuse would only sit beside what
    // this one's full-size work maps: they go back first.
    if (c.apply)
        PictureMemory::releaseSpares();
    try {
        QImage result = w.mypict;
        if (c.apply && c.background) {
            // The view keeps painting the document while the work reads its
            // own reference to the picture.
            result = BackgroundWork::run([&, input = w.mypict] { return c.apply(input); });
        } else if (c.apply) {
            result = c.apply(w.mypict);
        }
        if (result.isNull()) {
            w.mypict = atStart;
            putBackUndo();
        } else {
            show(w, c, result, zoom, canvasTouched);
            if (c.scalesResolution && atStart.width() > 0)
                w.PictureResolution *= double(result.width()) / atStart.width();
            if (!c.doneMessage.isEmpty())
                Ui::instance().message(c.doneMessage, &w);
        }
    } catch (...) {
        const QString message = ErrorBoundary::describeCurrentException(ErrorBoundary::kProcessingPrefix);
        qCWarning(lcCommand).noquote() << "image operation failed:" << message;
        // The document and its undo copy stay as the command found them.
        w.mypict = atStart;
        putBackUndo();
        if (canvasTouched) {
            if (!canvasPic.isNull())
                w.Canvas1->setPic(canvasPic);
            w.Canvas1->setZoomFactor(zoom);
        }
        if (c.sizeFromPictureOnFailure && !atStart.isNull()) {
            w.ImageWidth = atStart.width();
            w.ImageHeight = atStart.height();
        } else {
            w.ImageWidth = width;
            w.ImageHeight = height;
        }
        w.lblHeightWidth->setText(sizeLabel);
        w.UpdateScrollbars();
        w.Canvas1->update();
        Ui::instance().message(message, &w);
    }
    w.WorkingOff();
}

} // namespace

bool runImageCommand(winImageViewer& window, const ImageCommand& command)
{
    window.runCommand([&] { runSteps(window, command); });
    return true;
}

QImage throughMagick(const QImage& picture, const std::function<void(Magick::Image&)>& operations)
{
    Magick::Image image = MagickBridge::fromQImage(picture);
    // Warnings are no failure; errors still throw.
    image.quiet(true);
    operations(image);
    return MagickBridge::takeQImage(image);
}

namespace {

int& bandRowsForTest()
{
    static int rows = 0;
    return rows;
}

} // namespace

// An eighth of the picture a band with its margins, up to 4 megapixels (32 MB
// at the library's depth), twice that in place: the library's images of a
// band stay within a quarter of the picture's bytes, and the bands are few,
// since each costs the library's threads a start and a wait of their own.
int bandRows(const QImage& picture, RowReach reach)
{
    if (bandRowsForTest() > 0)
        return bandRowsForTest();
    const int scale = reach.inPlace ? 2 : 1;
    const qint64 most = (qint64(4) << 20) * scale;
    const qint64 least = qint64(1) << 18;
    const qint64 pixels = std::clamp(qint64(picture.width()) * picture.height() * scale / 8, least, most);
    // The margins are done again by each band: a band is never much thinner than they are.
    const qint64 margin = reach.margin;
    return int(std::max<qint64>({pixels / std::max(1, picture.width()) - 2 * margin, 2 * margin, 1}));
}

QImage throughMagickInBands(const QImage& picture, const std::function<void(Magick::Image&)>& operations,
                            RowReach reach)
{
    const int height = picture.height();
    const int rows = bandRows(picture, reach);
    if (rows >= height)
        return throughMagick(picture, operations);
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                   : picture.convertToFormat(QImage::Format_ARGB32);
    QImage result = PictureMemory::newPicture(argb.width(), height);
    if (result.isNull())
        throw std::bad_alloc();
    for (int top = 0; top < height; top += rows) {
        const int end = std::min(height, top + rows);
        const int from = std::max(0, top - reach.margin);
        const int to = std::min(height, end + reach.margin);
        Magick::Image band = MagickBridge::fromRows(argb, from, to - from);
        band.quiet(true);
        operations(band);
        // The library gives nothing for a picture too small for its kernel;
        // a band is that small only when the picture is: it goes over whole,
        // for whatever the library makes of it.
        if (band.columns() == 0 || band.rows() == 0)
            return throughMagick(picture, operations);
        if (int(band.columns()) != argb.width() || int(band.rows()) != to - from)
            throw std::logic_error("the operation changed the size of a band");
        if (reach.mirrored)
            MagickBridge::rowsInto(band, to - end, end - top, result, height - end);
        else
            MagickBridge::rowsInto(band, top - from, end - top, result, top);
    }
    return result;
}

void setBandRowsForTest(int rows)
{
    bandRowsForTest() = rows;
}

double quantumFromByte(double level)
{
    return level * (double(MaxRGB) / 255.0);
}
