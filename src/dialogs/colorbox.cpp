/*
 * A widget that leaves its painting to a supplied function and reports a left click through
 * released().
 */
#include "dialogs/colorbox.h"

#include <QMouseEvent>
#include <QPainter>

ColorBox::ColorBox(QWidget* parent, std::function<void(QPainter&)> paint)
    : QWidget(parent)
    , m_paint(std::move(paint))
{
    setFocusPolicy(Qt::NoFocus);
}

void ColorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_paint(painter);
}

void ColorBox::mousePressEvent(QMouseEvent* event)
{
    // Claimed, so that its release comes here too.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ColorBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release after a left press counts; the pointer may have left the box meanwhile.
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    emit released();
}
