/*
 * Feeds the two preview canvases. SetPicture makes the reduced copy, then its bitmap, and then
 * runs the dialog's Modify, which can fill m_DistortedImage through preview or
 * previewThroughMagick. Both helpers catch what the effect throws.
 */
#include "dialogs/beforeafterdialog.h"

#include "dialogs/previewcanvas.h"
#include "dialogs/previewfit.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/imagelibrary.h"
#include "platform/logging.h"

void BeforeAfterDialog::createCanvases(const QRect& canvas1, const QRect& canvas2)
{
    // Each canvas gets the address of a member, so the pictures must be replaced in place.
    Canvas1 = new PreviewCanvas(this, &m_Picture);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    FormControls::place(Canvas1, canvas1);
    Canvas2 = new PreviewCanvas(this, &m_DistortedImage);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    FormControls::place(Canvas2, canvas2);
}

void BeforeAfterDialog::SetPicture(const QImage& picture)
{
    if (picture.isNull())
        return;
    resetSettings();
    m_Picture = PreviewFit::fittedCopy(picture, Canvas1->size());
    m_PictureSource = RawBitmapConverter::FromPicture(m_Picture);
    Modify();
    Canvas1->update();
    Canvas2->update();
}

bool BeforeAfterDialog::preview(const std::function<RawBitmapPtr(const RawBitmap&)>& effect)
{
    try {
        // A throw leaves the assignment undone, which keeps the old preview. The source is
        // dereferenced unchecked, so Modify must return early without one. Repainting Canvas2 is
        // left to the caller.
        m_DistortedImage = RawBitmapConverter::ToPicture(effect(*m_PictureSource), false);
    } catch (...) {
        qCWarning(lcCommand).noquote() << "preview failed:" << ErrorBoundary::describeCurrentException(QString());
        return false;
    }
    emit previewChanged();
    return true;
}

bool BeforeAfterDialog::previewThroughMagick(const std::function<QImage(ImageLibrary&, const QImage&)>& effect)
{
    if (m_Picture.isNull())
        return false;
    bool previewed = true;
    try {
        m_DistortedImage = effect(ImageLibrary::instance(), m_Picture);
    } catch (...) {
        // A 3000 x 10 picture has a copy one pixel high, too small for a
        // sharpen that the full picture takes without complaint.
        qCInfo(lcCommand).noquote() << "preview shows the picture unchanged:"
                                    << ErrorBoundary::describeCurrentException(QString());
        m_DistortedImage = m_Picture;
        previewed = false;
    }
    Canvas2->update();
    if (previewed)
        emit previewChanged();
    return previewed;
}
