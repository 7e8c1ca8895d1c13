#include "canvas/customcanvas.h"

#include "app/winimageviewer.h"
#include "platform/sharedinstance.h"

#include <QPainter>
#include <QPaintEvent>
#include <cmath>

CustomCanvas::CustomCanvas(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CustomCanvas::setZoomFactor(double zoom)
{
    if (!(zoom >= MinZoom && zoom <= MaxZoom)) // also refuses NaN
        return;
    m_zoom = zoom;
    update();
}

void CustomCanvas::setPic(const QImage& picture)
{
    m_picture = picture;
    if (picture.width() > 0)
        setZoomFactor(static_cast<double>(width()) / picture.width());
    mXScroll = static_cast<int>(width() / 2.0 - picture.width() / 2.0);
    mYScroll = static_cast<int>(height() / 2.0 - picture.height() / 2.0);
    update();
}

int CustomCanvas::ScaledHeight()
{
    m_scaledHeight = static_cast<int>(m_picture.height() * m_zoom);
    return m_scaledHeight;
}

int CustomCanvas::ScaledWidth()
{
    m_scaledWidth = static_cast<int>(m_picture.width() * m_zoom);
    return m_scaledWidth;
}

void CustomCanvas::paintEvent(QPaintEvent* event)
{
    winImageViewer* window = SharedInstance<winImageViewer>::existing();
    if (!window || window->mypict.isNull())
        return;
    const QImage& picture = window->mypict;
    const double zoom = m_zoom;
    // Only the part of the picture that falls in the dirty area is scaled.
    const QRectF target(-window->scrollOffsetX, -window->scrollOffsetY,
                        std::trunc(picture.width() * zoom), std::trunc(picture.height() * zoom));
    const QRectF visible = target.intersected(QRectF(event->rect()));
    if (visible.isEmpty())
        return;
    const double sx = picture.width() / target.width();
    const double sy = picture.height() / target.height();
    const QRectF source((visible.left() - target.left()) * sx, (visible.top() - target.top()) * sy,
                        visible.width() * sx, visible.height() * sy);
    QPainter painter(this);
    painter.drawImage(visible, picture, source);
}
