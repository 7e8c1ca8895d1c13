#include "platform/anchors.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

Anchors::Anchors(QWidget* container, QSize designSize)
    : QObject(container)
    , m_container(container)
    , m_designSize(designSize)
    , m_placedFor(designSize)
{
    container->installEventFilter(this);
}

void Anchors::add(QWidget* control, Locks locks)
{
    m_entries.append({control, control->geometry(), locks});
}

QRect Anchors::place(const QRect& design, Locks locks, QSize designSize, QSize size)
{
    const int dW = size.width() - designSize.width();
    const int dH = size.height() - designSize.height();
    int left = design.left();
    int width = design.width();
    if (locks.testFlag(Right)) {
        if (locks.testFlag(Left))
            width += dW;
        else
            left += dW;
    }
    int top = design.top();
    int height = design.height();
    if (locks.testFlag(Bottom)) {
        if (locks.testFlag(Top))
            height += dH;
        else
            top += dH;
    }
    // A control without room shrinks to nothing rather than turning inside out.
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

void Anchors::apply()
{
    const QSize size = m_container->size();
    m_placedFor = size;
    for (const Entry& e : std::as_const(m_entries))
        e.control->setGeometry(place(e.design, e.locks, m_designSize, size));
    emit applied();
}

bool Anchors::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown at the size it was built for gets a resize event too;
    // nothing moved, so nothing is applied.
    if (watched == m_container && event->type() == QEvent::Resize && m_container->size() != m_placedFor)
        apply();
    return QObject::eventFilter(watched, event);
}
