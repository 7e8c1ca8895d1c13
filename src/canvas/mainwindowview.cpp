// The main window's view handlers: zoom, scrollbars, wheel, pointer read-out,
// drops, pixel profiles, document-item enabling and the busy label.
#include "app/winimageviewer.h"

#include "canvas/customcanvas.h"
#include "canvas/viewmath.h"
#include "platform/cnumber.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/magicksetup.h"
#include "platform/ui.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

void winImageViewer::UpdateScrollbars()
{
    if (mypict.isNull())
        return;
    const double zoom = Canvas1->ZoomFactor();
    // Never below 0: QScrollBar would drag its minimum down with a negative maximum.
    hScrollbar->setMaximum(ViewMath::scrollMaximum(zoom, mypict.width(), Canvas1->width()));
    vScrollbar->setMaximum(ViewMath::scrollMaximum(zoom, mypict.height(), Canvas1->height()));
}

void winImageViewer::ImageIsLoaded()
{
    for (QAction* item : {FileSave(), FileSaveAs(), FileExporttoPDF(), FileReload(), FilePrint(),
                          EditPasteSelection(), EditCopyImage(), EditCopySelection(), EditUndo(),
                          EditCropToSelection()})
        item->setEnabled(true);
}

void winImageViewer::ImageIsNotLoaded()
{
    for (QAction* item : {FileSave(), FileSaveAs(), FileExporttoPDF(), FileReload(), FilePrint(),
                          EditPasteSelection(), EditCopyImage(), EditCopySelection(), EditUndo(),
                          EditCropToSelection()})
        item->setEnabled(false);
}

void winImageViewer::WorkingOn()
{
    // Outside a command only: a command drops its input itself (runCommand),
    // and one layer per span keeps each testable on its own.
    if (!m_busyInput && !InputBlocker::active())
        m_busyInput.emplace();
    lblWorking->setVisible(true);
    // Painted and handed to the screen now, not by the event loop the work holds.
    repaint();
}

void winImageViewer::WorkingOff()
{
    // Input given while busy is dropped before the label goes.
    m_busyInput.reset();
    lblWorking->setVisible(false);
    repaint();
}

void winImageViewer::sldZoom_ValueChanged()
{
    Canvas1->setZoomFactor(sldZoom->value() / 100.0);
    UpdateScrollbars();
    Canvas1->update();
    lblZoom->setText(QString::number(Canvas1->ZoomFactor() * 100.0, 'g', 7) + QLatin1Char('%'));
}

void winImageViewer::btnSet1to1_Pressed()
{
    sldZoom->setValue(100);
}

void winImageViewer::hScrollbar_ValueChanged()
{
    scrollOffsetX = hScrollbar->value();
    Canvas1->update();
}

void winImageViewer::vScrollbar_ValueChanged()
{
    scrollOffsetY = vScrollbar->value();
    Canvas1->update();
}

bool winImageViewer::Canvas1_MouseWheel(qint64, qint64, int, int deltaY)
{
    // One step per wheel event, whatever its size; turning away from the user zooms in.
    if (deltaY < 0)
        sldZoom->setValue(sldZoom->value() + 1);
    else if (deltaY > 0)
        sldZoom->setValue(sldZoom->value() - 1);
    return false;
}

void winImageViewer::Canvas1_MouseEnter()
{
}

void winImageViewer::Canvas1_MouseExit()
{
    Canvas1->unsetCursor();
}

QPoint winImageViewer::GetMouseImagePosition(qint64 x, qint64 y) const
{
    const double zoom = Canvas1->ZoomFactor();
    const qint64 column = ViewMath::pointerToPixel(x, scrollOffsetX, zoom);
    const qint64 row = ViewMath::pointerToPixel(y, scrollOffsetY, zoom);
    constexpr qint64 most = std::numeric_limits<int>::max();
    return QPoint(static_cast<int>(std::min(column, most)), static_cast<int>(std::min(row, most)));
}

void winImageViewer::Canvas1_MouseMove(qint64 x, qint64 y)
{
    const QPoint pixel = GetMouseImagePosition(x, y);
    if (!mypict.isNull() && pixel.x() < mypict.width() && pixel.y() < mypict.height()) {
        const QColor color = mypict.pixelColor(pixel);
        lblStatusLine->setText(QStringLiteral("Pixel X = ") + cnum::text(pixel.x()) + QStringLiteral(", Y = ")
                               + cnum::text(pixel.y()) + QStringLiteral(", RGB = (") + cnum::text(color.red())
                               + QStringLiteral(", ") + cnum::text(color.green()) + QStringLiteral(", ")
                               + cnum::text(color.blue()) + QStringLiteral(")"));
        PointerImgX = pixel.x();
        PointerImgY = pixel.y();
    } else {
        lblStatusLine->setText(QStringLiteral("Pixel X = , Y = , RGB = ( , )"));
        PointerImgX = 0;
        PointerImgY = 0;
    }

    const int row = popMouseAction->currentIndex();
    if (row < 0)
        return; // no tool chosen: the cursor stays as it is
    if (row == CustomCanvas::Drag)
        Canvas1->setCursor(Qt::OpenHandCursor);
    else
        Canvas1->setCursor(Canvas1->crosshairCursor());
    if (row == CustomCanvas::DrawRuler && isDrawing) {
        const double zoom = Canvas1->ZoomFactor() == 0 ? 1.0 : Canvas1->ZoomFactor();
        endX = ViewMath::rulerPoint(x, zoom, mypict.width());
        endY = ViewMath::rulerPoint(y, zoom, mypict.height());
        Canvas1->update();
    }
}

void winImageViewer::GetScanLine(qint64 row)
{
    ScanLine = ViewMath::rowProfile(mypict, row);
}

void winImageViewer::GetScanColumn(qint64 column)
{
    ScanLine = ViewMath::columnProfile(mypict, column);
}

namespace {

// A picture whose side is outside what a picture may have.
class PictureSizeError : public std::out_of_range {
public:
    PictureSizeError()
        : std::out_of_range("picture size out of range") {}
};

} // namespace

void winImageViewer::Canvas1_DropObject(const QMimeData* data)
{
    // The document as it stood, put back when the drop fails half-way.
    const DocumentState saved = saveDocumentState();
    QString message;
    try {
        if (data && data->hasImage()) {
            const QImage dropped = qvariant_cast<QImage>(data->imageData());
            if (dropped.isNull()) {
                // Announced a picture, delivered none: the document stays as it is.
                Ui::instance().message(QStringLiteral("NIL"), this);
                return;
            }
            const int w = dropped.width();
            const int h = dropped.height();
            // The limits of opening a file, told in its words.
            const QString oversize = MagickSetup::oversizeMessage(w, h);
            if (!oversize.isEmpty()) {
                Ui::instance().message(oversize, this);
                return;
            }
            if (w < 1 || h < 1)
                throw PictureSizeError();
            QImage copy(w, h, QImage::Format_ARGB32);
            if (copy.isNull())
                throw std::bad_alloc();
            copy.fill(Qt::transparent);
            {
                QPainter painter(&copy);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.drawImage(QRect(0, 0, w, h), dropped, QRect(0, 0, w, h));
            }
            mypict = copy;
            pictureFromNoFile();
            if (f.isEmpty())
                setWindowTitle(WindowTitles); // a picture from no file has no name to show
            else
                setDocumentTitle(QFileInfo(f).fileName());
            recordPictureSize();
            Canvas1->setZoomFactor(1.0);
            Canvas1->mXScroll = 0;
            Canvas1->mYScroll = 0;
            UpdateScrollbars();
            Canvas1->update();
        } else if (data && data->hasUrls() && !data->urls().isEmpty()) {
            const QUrl url = data->urls().first();
            // Only a local file reaches the image library, never a URL.
            if (!url.isLocalFile()) {
                qCWarning(lcDocument).noquote() << "dropped item is not a local file:" << url.toString();
                return;
            }
            f = QFileInfo(url.toLocalFile()).absoluteFilePath();
            DropLoadingImage();
        }
        Canvas1->update();
        return;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("No memory for image!  ");
    } catch (const std::out_of_range&) {
        message = QStringLiteral("Point outside sheet drop");
    } catch (const NilObjectError&) {
        message = QStringLiteral("Nil error - nothing created!  ");
    } catch (...) {
        message = ErrorBoundary::describeCurrentException(ErrorBoundary::kProcessingPrefix);
        qCWarning(lcCommand).noquote() << "drop failed:" << message;
    }
    restoreDocumentState(saved);
    Ui::instance().message(message, this);
}
