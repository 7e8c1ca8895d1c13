#include "imageops/imagecommand.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/backgroundwork.h"
#include "platform/errorboundary.h"
#include "platform/logging.h"
#include "platform/picturememory.h"
#include "platform/ui.h"

#include <QLabel>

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
