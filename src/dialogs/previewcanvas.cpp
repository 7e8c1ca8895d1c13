#include "dialogs/previewcanvas.h"

#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget* parent, const QImage* picture)
    : QWidget(parent)
    , m_picture(picture)
{
    setFocusPolicy(Qt::NoFocus);
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    if (m_picture->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(m_origin, *m_picture);
}
