/*
 * Paints the main window's picture and turns mouse input into the tool chosen in popMouseAction.
 * The picture, scroll offsets, ruler ends and selection live in winImageViewer, while the
 * protractor points and the last pointer position are kept here. Press, drag and release change
 * that state and paintEvent later draws from it, the picture first and the tool's marks above.
 * Ruler and protractor points are stored in picture pixels and multiplied by the zoom when
 * painted; the selection stays in widget pixels. Pointer moves outside a drag, wheel turns and
 * drops leave as signals.
 */
#include "canvas/customcanvas.h"

#include "document/winlinechart.h"

#include "app/projectpictures.h"
#include "app/winimageviewer.h"
#include "canvas/viewmath.h"
#include "canvas/viewpainter.h"
#include "platform/errors.h"
#include "platform/sharedinstance.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
// Blue with a transparency of 0x50 on the 0 (opaque) to 0xFF scale.
const QColor kTranslucentBlue(0, 0, 255, 255 - 0x50);

// Only a picture or a local file may come in; a URL never reaches the loader.
bool acceptable(const QMimeData* data)
{
    if (!data)
        return false;
    // Image data is enough by itself, so a picture dragged together with a web address is
    // accepted.
    if (data->hasImage())
        return true;
    // The first URL decides: a local file followed by a web address passes, the reverse order does
    // not. The list is tested for being empty before first(), which needs an element.
    return data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
}

// Rounds down before the conversion. A position of -0.5 becomes -1; plain truncation would make it
// 0 and count a point just outside the edge as the first pixel.
int floorToInt(double value)
{
    return ViewMath::truncToInt(std::floor(value));
}

} // namespace

CustomCanvas::CustomCanvas(QWidget* parent)
    : QWidget(parent)
{
    // Transparent: where the picture does not reach, the window behind shows.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    // Pointer moves without a button held feed the main window's read-out.
    setMouseTracking(true);
    // Pictures and files of every kind may be dropped; the window sorts them out.
    setAcceptDrops(true);
}

// Looked up on each call and null while there is no main window. Callers test for that and return
// or use a fallback value.
winImageViewer* CustomCanvas::viewer() const
{
    return SharedInstance<winImageViewer>::existing();
}

// The combo's row number is used directly as the tool number, so the order of its rows must match
// the tool constants. A missing window, a missing combo or a row outside Drag to GetPixelColumn
// gives CrosshairsOnly.
int CustomCanvas::tool() const
{
    const winImageViewer* window = viewer();
    const int row = window && window->popMouseAction ? window->popMouseAction->currentIndex() : -1;
    return row >= Drag && row <= GetPixelColumn ? row : CrosshairsOnly;
}

namespace {

// The chart of the profile just taken; an open chart only comes to the front.
void showProfileChart()
{
    winLineChart* chart = winLineChart::instance();
    chart->show();
    chart->raise();
    chart->activateWindow();
}

} // namespace

void CustomCanvas::setZoomFactor(double zoom)
{
    // A refused zoom leaves the current one in force and raises no error. The range is tested
    // positively and then negated, because both comparisons are false for NaN.
    if (!(zoom >= MinZoom && zoom <= MaxZoom)) // also refuses NaN
        return;
    mZoomFactor = zoom;
    update();
}

void CustomCanvas::setPic(const QImage& picture)
{
    // The picture is stored before the null check, so after the exception mPic is null and
    // ScaledWidth and ScaledHeight throw too. The check has to precede the division by the
    // picture's width.
    mPic = picture;
    if (picture.isNull())
        throw NilObjectError(QStringLiteral("CustomCanvas: no picture"));
    // Fits the width and ignores the height: a picture 1600 wide in a canvas 800 wide asks for
    // zoom 0.5. If the quotient lies outside MinZoom to MaxZoom, the previous zoom stays.
    setZoomFactor(static_cast<double>(width()) / static_cast<double>(picture.width()));
    // Half the difference between canvas and unscaled picture; the zoom plays no part. A canvas of
    // 800 and a picture of 1600 give 400 - 800 = -400.
    mXScroll = ViewMath::truncToInt(width() * 0.5 - picture.width() * 0.5);
    mYScroll = ViewMath::truncToInt(height() * 0.5 - picture.height() * 0.5);
    update();
}

// Computed anew on each call, so it follows the current zoom; 333 rows at zoom 0.5 give 166.5 and
// are returned as 166. It measures mPic, the picture given to setPic, whereas painting and
// GetImageHeight use the main window's mypict.
int CustomCanvas::ScaledHeight()
{
    if (mPic.isNull())
        throw NilObjectError(QStringLiteral("CustomCanvas: no picture"));
    mScaledHeight = ViewMath::truncToInt(static_cast<double>(mPic.height()) * mZoomFactor);
    return mScaledHeight;
}

int CustomCanvas::ScaledWidth()
{
    if (mPic.isNull())
        throw NilObjectError(QStringLiteral("CustomCanvas: no picture"));
    mScaledWidth = ViewMath::truncToInt(static_cast<double>(mPic.width()) * mZoomFactor);
    return mScaledWidth;
}

// 0 stands both for no main window and for no picture, so callers need no null check of their own.
int CustomCanvas::GetImageWidth() const
{
    const winImageViewer* window = viewer();
    return window && !window->mypict.isNull() ? window->mypict.width() : 0;
}

int CustomCanvas::GetImageHeight() const
{
    const winImageViewer* window = viewer();
    return window && !window->mypict.isNull() ? window->mypict.height() : 0;
}

// Expects picture coordinates, so a widget position has to be divided by the zoom first, as the
// protractor does.
bool CustomCanvas::IsPointInsideImage(double x, double y) const
{
    const int w = GetImageWidth();
    const int h = GetImageHeight();
    return ViewMath::IsPointInside(x, y, w, h);
}

double CustomCanvas::Clamp(double value, double lo, double hi)
{
    return ViewMath::Clamp(value, lo, hi);
}

double CustomCanvas::CalculateAngle(double ax, double ay, double bx, double by)
{
    return ViewMath::CalculateAngle(ax, ay, bx, by);
}

QCursor CustomCanvas::crosshairCursor()
{
    const QImage& image = CrosshairImage();
    if (image.isNull())
        return QCursor(Qt::CrossCursor);
    // The cursor is rebuilt when the image's cache key differs from the one it was made from, and
    // is reused otherwise. The hot spot is the middle of the image: 16 for a width of 33.
    if (mCrosshairKey != image.cacheKey()) {
        mCrosshair = QCursor(QPixmap::fromImage(image), image.width() / 2, image.height() / 2);
        mCrosshairKey = image.cacheKey();
    }
    return mCrosshair;
}

// ---- Mouse tools ----

void CustomCanvas::Event_MouseDown(int x, int y)
{
    winImageViewer* window = viewer();
    if (window) {
        const double zoom = ZoomFactor();
        switch (tool()) {
        case Drag:
            setCursor(Qt::ClosedHandCursor);
            break;
        case Select:
            // Both corners start at the press, in widget pixels without the zoom. A click that
            // never moves therefore ends as a selection of zero width and height.
            window->mStartX = window->mCurrentX = x;
            window->mStartY = window->mCurrentY = y;
            window->mDragging = true;
            break;
        case DrawRuler:
            // Both ends start at the same picture point; isDrawing then lets the drag handler move
            // the second one.
            window->startX = window->endX = ViewMath::rulerPoint(x, zoom, GetImageWidth());
            window->startY = window->endY = ViewMath::rulerPoint(y, zoom, GetImageHeight());
            window->isDrawing = true;
            break;
        case DrawProtractor: {
            // A fourth click starts over: the three old points are dropped, and the click itself
            // becomes the new vertex if it lies inside the picture.
            if (clickCount == 3) {
                vertexX = vertexY = arm1X = arm1Y = arm2X = arm2Y = -1.0;
                clickCount = 0;
            }
            // Stored in picture pixels, so the points do not depend on the zoom: x = 300 at zoom 2
            // is kept as 150 and painted at 300 again.
            const double p = x / zoom;
            const double q = y / zoom;
            // A click outside the picture does not use up one of the three points, since
            // clickCount is not raised.
            if (!IsPointInsideImage(p, q))
                break;
            if (clickCount == 0) {
                vertexX = p;
                vertexY = q;
            } else if (clickCount == 1) {
                arm1X = p;
                arm1Y = q;
            } else {
                arm2X = p;
                arm2Y = q;
            }
            ++clickCount;
            update();
            break;
        }
        case GetPixelRow:
            // The row is the window's PointerImgY and not the y of this click. The profile is read
            // before the chart comes up, because the chart presents the profile just taken.
            window->ScanLineSelected = window->PointerImgY;
            window->GetScanLine(window->ScanLineSelected);
            showProfileChart();
            break;
        case GetPixelColumn:
            window->ScanColumnSelected = window->PointerImgX;
            window->GetScanColumn(window->ScanColumnSelected);
            showProfileChart();
            break;
        default:
            break;
        }
    }
    // Recorded for each tool, as the first drag step is measured from here.
    PrevMouseX = x;
    PrevMouseY = y;
}

void CustomCanvas::Event_MouseDrag(int x, int y)
{
    winImageViewer* window = viewer();
    if (!window)
        return;
    const double zoom = ZoomFactor();
    switch (tool()) {
    case Drag: {
        // Without movement the scrollbars are left alone and no repaint is asked for.
        if (x == PrevMouseX && y == PrevMouseY)
            return;
        // Computes the new value from the old one and the pointer's step since the last event,
        // with the scrollbar's range as limits.
        mXScroll = ViewMath::dragScroll(mXScroll, x, PrevMouseX, zoom,
                                        window->hScrollbar->minimum(), window->hScrollbar->maximum());
        mYScroll = ViewMath::dragScroll(mYScroll, y, PrevMouseY, zoom,
                                        window->vScrollbar->minimum(), window->vScrollbar->maximum());
        // The scrollbars' handlers carry the new values into the scroll offsets.
        window->hScrollbar->setValue(mXScroll);
        window->vScrollbar->setValue(mYScroll);
        update();
        // Updated after both scroll values are computed. Each event then counts just its own step;
        // measuring from the press would add the earlier movement again.
        PrevMouseX = x;
        PrevMouseY = y;
        // The scroll position is worked out when somebody listens. It is the negated offset in
        // picture pixels: an xOffset of -200 at zoom 2 is reported as 100.
        if (isSignalConnected(QMetaMethod::fromSignal(&CustomCanvas::ScrollChange)))
            emit ScrollChange(ViewMath::truncToInt(-xOffset / zoom), ViewMath::truncToInt(-yOffset / zoom));
        break;
    }
    case Select:
        // A drag that did not begin with a press under Select, for example after a change of tool,
        // leaves the corners as they were.
        if (window->mDragging) {
            window->mCurrentX = x;
            window->mCurrentY = y;
            update();
        }
        break;
    case DrawRuler:
        if (window->isDrawing) {
            window->endX = ViewMath::rulerPoint(x, zoom, GetImageWidth());
            window->endY = ViewMath::rulerPoint(y, zoom, GetImageHeight());
            update();
        }
        break;
    default:
        break;
    }
}

void CustomCanvas::Event_MouseUp(int x, int y)
{
    winImageViewer* window = viewer();
    if (!window)
        return;
    switch (tool()) {
    case Drag:
        setCursor(Qt::OpenHandCursor);
        break;
    case Select:
        // Set before the test of mDragging, so the crosshair comes back even when no selection was
        // under way.
        setCursor(crosshairCursor());
        if (!window->mDragging)
            break;
        window->mCurrentX = x;
        window->mCurrentY = y;
        // Taking the smaller coordinate and the absolute difference makes the direction of the
        // drag irrelevant: from (200, 150) to (120, 180) gives the corner (120, 150) with a size
        // of 80 x 30.
        window->mSelectedRect = QRectF(static_cast<double>(std::min(window->mStartX, window->mCurrentX)),
                                       static_cast<double>(std::min(window->mStartY, window->mCurrentY)),
                                       static_cast<double>(std::abs(window->mCurrentX - window->mStartX)),
                                       static_cast<double>(std::abs(window->mCurrentY - window->mStartY)));
        // paintSelection looks at mDragging first, so the finished rectangle appears once this is
        // false.
        window->mDragging = false;
        update();
        break;
    case DrawRuler:
        window->isDrawing = false;
        break;
    default:
        break;
    }
}

// A move with the left button held goes to the tool; any other move feeds the
// main window's pointer read-out.
void CustomCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mButtonDown = true;
    Event_MouseDown(floorToInt(event->position().x()), floorToInt(event->position().y()));
    event->accept();
}

void CustomCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const int x = floorToInt(event->position().x());
    const int y = floorToInt(event->position().y());
    // mButtonDown tells that the press arrived here, and buttons() that the button is still held.
    // If a release went missing, the next move goes to the read-out instead of continuing the
    // drag.
    if (mButtonDown && (event->buttons() & Qt::LeftButton))
        Event_MouseDrag(x, y);
    else
        emit MouseMove(x, y);
    event->accept();
}

void CustomCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press seen here is passed on, so a tool never gets an end without a
    // beginning.
    if (event->button() != Qt::LeftButton || !mButtonDown) {
        event->ignore();
        return;
    }
    mButtonDown = false;
    Event_MouseUp(floorToInt(event->position().x()), floorToInt(event->position().y()));
    event->accept();
}

void CustomCanvas::wheelEvent(QWheelEvent* event)
{
    // Qt counts a turn away from the user as positive; the view counts it negative.
    QPoint delta = event->angleDelta();
    // Used when the device reports no angle. The units differ, eighths of a degree for the angle
    // and screen pixels here, and the signal does not say which one it carries.
    if (delta.isNull())
        delta = event->pixelDelta();
    emit MouseWheel(floorToInt(event->position().x()), floorToInt(event->position().y()),
                    -delta.x(), -delta.y());
    // The handler never marks the wheel as used.
    event->ignore();
}

void CustomCanvas::enterEvent(QEnterEvent* event)
{
    emit MouseEnter();
    QWidget::enterEvent(event);
}

void CustomCanvas::leaveEvent(QEvent* event)
{
    emit MouseExit();
    QWidget::leaveEvent(event);
}

void CustomCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptable(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Repeats the test of dragEnterEvent, because Qt asks again while the pointer moves over the
// widget.
void CustomCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptable(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CustomCanvas::dropEvent(QDropEvent* event)
{
    if (!acceptable(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The mime data belongs to the drag in progress, so a receiver has to read it during this
    // signal and must not keep the pointer.
    emit DropObject(event->mimeData());
}

// ---- Painting ----

void CustomCanvas::paintEvent(QPaintEvent* event)
{
    winImageViewer* window = viewer();
    if (!window)
        return;
    const double zoom = ZoomFactor();
    QPainter g(this);
    // The picture goes first, so the tool's marks lie on top of it. The event's rectangle lets the
    // drawing keep to the part that needs repainting.
    ViewPainter::drawPicture(g, window->mypict, zoom, window->scrollOffsetX, window->scrollOffsetY,
                             event->rect(), mPaintBuffer);
    switch (tool()) {
    case DrawProtractor:
        paintProtractor(g, *window, zoom);
        break;
    case DrawRuler:
        paintRuler(g, *window, zoom);
        break;
    case Select:
        paintSelection(g, *window);
        break;
    default:
        break;
    }
}

// Draws two strokes back from the tip at 150 degrees to either side of the direction. For angle 0
// at (100, 50) and zoom 1 they end near (91.3, 55) and (91.3, 45). The length is divided by the
// zoom, so it is 5 at zoom 2.
void CustomCanvas::DrawArrow(QPainter& g, double x, double y, double angle)
{
    const double length = 10.0 / ZoomFactor();
    constexpr double spread = 2.6179938779914917; // 150 degrees
    g.drawLine(QPointF(x, y), QPointF(x + std::cos(angle + spread) * length, y + std::sin(angle + spread) * length));
    g.drawLine(QPointF(x, y), QPointF(x + std::cos(angle - spread) * length, y + std::sin(angle - spread) * length));
}

void CustomCanvas::DrawClickMarker(QPainter& g, double x, double y)
{
    const double z = ZoomFactor();
    const QColor color = viewer() ? viewer()->AnnotationColor : QColor(255, 0, 0);
    // The painter is left without a pen, so a caller that draws lines afterwards has to set one.
    // The brush is reset, so later shapes are not filled.
    g.setPen(Qt::NoPen);
    g.setBrush(color);
    g.drawEllipse(QRectF(x - 5.0 / z, y - 5.0 / z, 10.0 / z, 10.0 / z));
    g.setBrush(Qt::NoBrush);
}

void CustomCanvas::paintProtractor(QPainter& g, const winImageViewer& window, double z)
{
    if (clickCount <= 0)
        return;
    // Points not clicked yet hold no usable position; they are computed here, but clickCount
    // decides which of them are drawn.
    const QPointF v(vertexX * z, vertexY * z);
    const QPointF a1(arm1X * z, arm1Y * z);
    const QPointF a2(arm2X * z, arm2Y * z);
    DrawClickMarker(g, v.x(), v.y());
    if (clickCount >= 2)
        DrawClickMarker(g, a1.x(), a1.y());
    if (clickCount == 3)
        DrawClickMarker(g, a2.x(), a2.y());
    if (clickCount < 2)
        return;
    // Set after the markers, because DrawClickMarker removes the pen.
    g.setPen(QPen(window.AnnotationColor, 2.0 / z));
    g.drawLine(v, a1);
    DrawArrow(g, a1.x(), a1.y(), std::atan2(a1.y() - v.y(), a1.x() - v.x()));
    if (clickCount != 3)
        return;
    g.drawLine(v, a2);
    DrawArrow(g, a2.x(), a2.y(), std::atan2(a2.y() - v.y(), a2.x() - v.x()));
    // Both arms are taken relative to the vertex in picture pixels. The zoom scales both axes
    // alike, so it would not change the angle.
    const double angle = CalculateAngle(arm1X - vertexX, arm1Y - vertexY, arm2X - vertexX, arm2Y - vertexY);
    QFont font = g.font();
    font.setPointSizeF(12.0 / z);
    g.setFont(font);
    g.drawText(QPointF(v.x() + 10.0 / z, v.y() - 10.0 / z),
               QString::number(angle, 'f', 1) + QChar(0x00B0));
}

void CustomCanvas::paintRuler(QPainter& g, const winImageViewer& window, double z)
{
    // -1 marks an end that is not set, and one such coordinate is enough to hide the ruler.
    if (window.startX == -1 || window.startY == -1 || window.endX == -1 || window.endY == -1)
        return;
    g.setPen(QPen(window.AnnotationColor, 2.0 / z));
    const QPointF s(static_cast<double>(window.startX) * z, static_cast<double>(window.startY) * z);
    const QPointF e(static_cast<double>(window.endX) * z, static_cast<double>(window.endY) * z);
    g.drawLine(s, e);
    const double theta = std::atan2(e.y() - s.y(), e.x() - s.x());
    // Each arrow points along the ruler towards the other end, so its strokes lie outside the
    // measured stretch.
    DrawArrow(g, s.x(), s.y(), theta);
    DrawArrow(g, e.x(), e.y(), theta + 3.14159265358979);

    const double dxSigned = static_cast<double>(window.endX - window.startX);
    const double dySigned = static_cast<double>(window.endY - window.startY);
    // Measured between the stored picture points, so it does not change with the zoom. The label
    // drops the fraction: 3 across and 5 down give 5.83 and read "5 px".
    const double length = std::sqrt(std::pow(dxSigned, 2) + std::pow(dySigned, 2));
    const QString label = QString::number(ViewMath::truncToInt64(length)) + QStringLiteral(" px");

    QFont font = g.font();
    font.setPointSizeF(12.0 / z);
    g.setFont(font);
    const double mx = (s.x() + e.x()) * 0.5;
    const double my = (s.y() + e.y()) * 0.5;
    const double dx = std::abs(dxSigned);
    const double dy = std::abs(dySigned);
    double x;
    double y;
    // The label sits above a mostly horizontal ruler and to the right of a mostly vertical one, so
    // the line does not run through it. Equal distances, which include a ruler of length zero,
    // move it half as far both ways.
    if (dx > dy) {
        x = mx;
        y = my - 10.0 / z;
    } else if (dy > dx) {
        x = mx + 10.0 / z;
        y = my;
    } else {
        x = mx + 5.0 / z;
        y = my - 5.0 / z;
    }
    // Keeps the label on the canvas. The right margin is the larger one because the text runs to
    // the right from x: at a width of 600, x stays between 5 and 550.
    x = Clamp(x, 5, width() - 50);
    y = Clamp(y, 10, height() - 10);
    g.drawText(QPointF(x, y), label);
}

void CustomCanvas::paintSelection(QPainter& g, const winImageViewer& window)
{
    QPen dashed(kBlue, 1);
    dashed.setDashPattern({4, 4});
    // Tested before mSelectedRect, so the previous selection is hidden while a new one is drawn.
    // The corners are widget pixels already and need no zoom.
    if (window.mDragging) {
        const QRectF band(static_cast<double>(std::min(window.mStartX, window.mCurrentX)),
                          static_cast<double>(std::min(window.mStartY, window.mCurrentY)),
                          static_cast<double>(std::abs(window.mCurrentX - window.mStartX)),
                          static_cast<double>(std::abs(window.mCurrentY - window.mStartY)));
        g.fillRect(band, kTranslucentBlue);
        g.setPen(dashed);
        g.setBrush(Qt::NoBrush);
        g.drawRect(band);
    } else if (window.mSelectedRect) {
        const QRectF& rect = *window.mSelectedRect;
        // QPainter skips an empty rectangle; a click's selection still shows, as a dot or a line.
        const auto outline = [&g, &rect] {
            if (rect.width() == 0 || rect.height() == 0)
                g.drawLine(rect.topLeft(), rect.bottomRight());
            else
                g.drawRect(rect);
        };
        g.setBrush(Qt::NoBrush);
        // The solid white line goes first and shows through the gaps of the blue dashes, which
        // keeps the outline visible on dark and on blue pictures. In the reverse order the white
        // would cover the dashes.
        g.setPen(QPen(kWhite, 1));
        outline();
        g.setPen(dashed);
        outline();
    }
}
