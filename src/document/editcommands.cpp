// The Edit menu: undo, clipboard copies and pastes, crop to the selection.
#include "app/winimageviewer.h"

#include "canvas/customcanvas.h"
#include "document/selectionmath.h"
#include "platform/magicksetup.h"
#include "platform/ui.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSlider>
#include <QStandardPaths>

namespace {

// The clipboard's picture as ARGB32. No data, data without a picture and a picture that cannot be
// converted all give a null image, so callers need only test isNull().
QImage clipboardPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return QImage();
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Undo has one level: each call replaces the copy before it. Call it before the first write to
// mypict.
void winImageViewer::takeUndoCopy()
{
    // Pictures share their pixels until one is written, so this costs nothing
    // until the document changes; the copy never changes with it.
    UndoMypict = mypict;
    // The resolution travels with the pixels, because a paste resets it to 0 through
    // pictureFromNoFile().
    UndoPictureResolution = PictureResolution;
    // givenBy starts empty, so an undo leaves the document's name alone unless
    // nameGivenSinceUndoCopy() runs after this.
    UndoName = {documentName(), std::nullopt};
}

winImageViewer::DocumentName winImageViewer::documentName() const
{
    return {windowTitle(), OriginalFile, f, OriginalFileNamedOnly};
}

void winImageViewer::applyDocumentName(const DocumentName& name)
{
    setWindowTitle(name.title);
    OriginalFile = name.originalFile;
    f = name.file;
    OriginalFileNamedOnly = name.namedOnly;
}

// Call this once title, path and flag all have their new values: it records them as they stand,
// and UndoLastChange() later compares the current name with that record.
void winImageViewer::nameGivenSinceUndoCopy()
{
    UndoName.givenBy = documentName();
}

// A slider signals only a change of value, so setting 100 on a slider already at 100 would do
// nothing. Going 100, 101, 100 makes it signal even then.
void winImageViewer::ZoomNudge(int firstValue)
{
    sldZoom->setValue(firstValue);
    sldZoom->setValue(100);
}

// Without a selection the result is a null rectangle of width and height 0, which the callers'
// size tests turn away.
QRect winImageViewer::selectionInPicture() const
{
    if (!mSelectedRect)
        return QRect();
    // The zoom the view shows, which is the one the selection was drawn at.
    return SelectionMath::toPicture(*mSelectedRect, Canvas1->ZoomFactor(), scrollOffsetX, scrollOffsetY);
}

void winImageViewer::ClearSelection()
{
    mDragging = false;
    mSelectedRect.reset();
    Canvas1->update();
}

void winImageViewer::CopyImageToClipboard()
{
    QGuiApplication::clipboard()->setImage(mypict);
}

void winImageViewer::CopySelectionToClipboard()
{
    if (!mSelectedRect || mypict.isNull())
        return;
    const QRect part = selectionInPicture();
    // A selection narrower than one picture pixel holds nothing to copy.
    if (part.width() <= 0 || part.height() <= 0)
        return;
    QImage copy(part.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Whatever the drawing below does not cover, such as a part
    // of the selection beyond the picture's edge, stays transparent.
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    // Source mode writes the picture's pixels, alpha included, instead of blending them with what
    // is there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), mypict, part);
    painter.end();
    QGuiApplication::clipboard()->setImage(copy);
}

void winImageViewer::PasteImage()
{
    takeUndoCopy();
    const QImage pasted = clipboardPicture();
    if (pasted.isNull()) {
        Ui::instance().message(QStringLiteral("No picture available on the clipboard."), this);
        return;
    }
    // An empty message means the size is accepted. The test comes before mypict is touched, so a
    // refused picture leaves the document as it was.
    const QString oversize = MagickSetup::oversizeMessage(pasted.width(), pasted.height());
    if (!oversize.isEmpty()) {
        Ui::instance().message(oversize, this);
        return;
    }
    mypict = pasted;
    Canvas1->setPic(mypict);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The path is only a suggestion, since OriginalFileNamedOnly becomes true: Save then opens the
    // Save As dialog. As its file name equals the title set next, saveAsSuggestion() offers this
    // full path in the documents folder.
    pictureFromNoFile(QDir(documents).filePath(QStringLiteral("Pasted-Image.png")));
    setDocumentTitle(QStringLiteral("Pasted-Image.png"));
    nameGivenSinceUndoCopy();
    recordPictureSize();
    ZoomNudge(101);
    UpdateScrollbars();
    Canvas1->update();
    ImageIsLoaded();
}

// Replaces part of the picture, not the document, so title and path stay. Without a selection, a
// document or a clipboard picture it returns silently and leaves the undo copy alone.
void winImageViewer::PasteSelectionFromClipboard()
{
    if (!mSelectedRect || mypict.isNull())
        return;
    const QImage pasted = clipboardPicture();
    if (pasted.isNull())
        return;
    takeUndoCopy();
    // Read before ClearSelection() below, after which there would be no rectangle to convert.
    const QRect part = selectionInPicture();
    if (part.width() > 0 && part.height() > 0) {
        const QRect landing = SelectionMath::fitInto(pasted.size(), part);
        if (landing.width() > 0 && landing.height() > 0) {
            // Painting on mypict detaches it from the pixels it shares with UndoMypict, so the
            // undo copy keeps the old picture. The painter's scope ends before the canvas is asked
            // to repaint.
            QPainter painter(&mypict);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(landing, pasted);
        }
    }
    Canvas1->update();
    ClearSelection();
    UpdateScrollbars();
    ImageIsLoaded();
}

// The caller takes the undo copy. Returning early leaves picture and selection untouched.
void winImageViewer::CropToSelection()
{
    if (!mSelectedRect || mypict.isNull())
        return;
    const QRect part = SelectionMath::cropRect(selectionInPicture(), mypict.size());
    // A selection outside the picture, or thinner than a pixel: nothing to keep.
    if (part.isEmpty())
        return;
    mypict = mypict.copy(part);
    Canvas1->setPic(mypict);
    // The selection was drawn over the old picture and would mark another area of the cropped one.
    ClearSelection();
    recordPictureSize();
    ZoomNudge(101);
    UpdateScrollbars();
    Canvas1->update();
}

// The undo copy is kept after use, so a second undo restores the same picture again; there is no
// redo.
void winImageViewer::UndoLastChange()
{
    WorkingOn();
    if (UndoMypict.isNull()) {
        WorkingOff();
        return;
    }
    mypict = UndoMypict;
    PictureResolution = UndoPictureResolution;
    // The picture goes back to the document it came from, under its name.
    if (UndoName.givenBy && documentName() == *UndoName.givenBy) {
        // The old name returns only while the document still has the name the change gave it. If a
        // pasted picture has since been saved as "b.png", the names differ: the pixels go back,
        // but the document stays "b.png".
        applyDocumentName(UndoName.taken);
        UndoName.givenBy.reset();
    }
    Canvas1->setPic(mypict);
    ZoomNudge(101);
    recordPictureSize();
    UpdateScrollbars();
    Canvas1->update();
    WorkingOff();
}

void winImageViewer::CopyWholePictureKeepingUndo()
{
    WorkingOn();
    if (mypict.isNull()) {
        WorkingOff();
        Ui::instance().message(QStringLiteral("There is not an image loaded to copy."), this);
        return;
    }
    // The picture as it is now becomes the undo copy, in place of the earlier one.
    takeUndoCopy();
    QGuiApplication::clipboard()->setImage(mypict);
    WorkingOff();
}

void winImageViewer::SetAnnotationColor(const QColor& color, const QString& name)
{
    AnnotationColor = color;
    lblAnnotationColor->setText(QStringLiteral("Annotation Color = ") + name);
}

void winImageViewer::RemoveProtractor()
{
    Canvas1->vertexX = -1.0;
    Canvas1->vertexY = -1.0;
    Canvas1->arm1X = -1.0;
    Canvas1->arm1Y = -1.0;
    Canvas1->arm2X = -1.0;
    Canvas1->arm2Y = -1.0;
    // The click count goes back together with the points, so that it never counts points that are
    // gone.
    Canvas1->clickCount = 0;
    Canvas1->update();
}

void winImageViewer::RemoveRuler()
{
    // The ruler's ends are kept in the window, not in the canvas as the protractor's points are,
    // yet it is the canvas that must repaint.
    startX = -1;
    startY = -1;
    endX = -1;
    endY = -1;
    Canvas1->update();
}
