/*
 * Turns a mouse press into a signal carrying whole-pixel label coordinates, then lets QLabel
 * handle it.
 */
#include "platform/pressablelabel.h"

#include <QMouseEvent>

PressableLabel::PressableLabel(QWidget* parent)
    : QLabel(parent)
{
}

void PressableLabel::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(at.x(), at.y());
    QLabel::mousePressEvent(event);
}
