/*
 * Keeps an unprocessed copy and its processed preview, and runs effects from the one to the other.
 * createPreviewCanvas has to come before any preview, which repaints through previewCanvas.
 */
#include "dialogs/widthpreviewdialog.h"

#include "dialogs/previewcanvas.h"
#include "dialogs/previewfit.h"
#include "platform/formcontrols.h"
#include "platform/imagelibrary.h"

void WidthPreviewDialog::createPreviewCanvas(const QRect& windowRect)
{
    // The canvas holds the members' addresses, so images assigned later need no passing on.
    previewCanvas = new PreviewCanvas(this, &processedPreview, &previewPict);
    previewCanvas->setObjectName(QStringLiteral("previewCanvas"));
    FormControls::place(previewCanvas, windowRect);
}

void WidthPreviewDialog::makePreviewPict(const QImage& picture)
{
    previewPict = PreviewFit::toWidthCopy(picture, kPreviewWidth);
}

bool WidthPreviewDialog::previewThroughMagick(const std::function<QImage(ImageLibrary&, const QImage&)>& effect)
{
    if (previewPict.isNull())
        return false;
    try {
        // Starts from the unprocessed copy each time, so effects do not pile up.
        processedPreview = effect(ImageLibrary::instance(), previewPict);
    } catch (...) {
        // The slider and the read-out have moved on; the picture stays as it was.
        return false;
    }
    previewCanvas->update();
    emit previewChanged();
    return true;
}
