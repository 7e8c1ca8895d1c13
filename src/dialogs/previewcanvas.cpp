/*
 * Draws the current picture unscaled at m_origin, reading it through the stored pointers at each
 * paint, so a replaced image shows after update().
 */
#include "dialogs/previewcanvas.h"

#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget* parent, const QImage* picture, const QImage* fallback)
    : QWidget(parent)
    , m_picture(picture)
    , m_fallback(fallback)
{
    setFocusPolicy(Qt::NoFocus);
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    const QImage& shown = picture();
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(m_origin, shown);
}
