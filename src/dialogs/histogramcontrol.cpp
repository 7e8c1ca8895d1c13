/*
 * Paints one channel's histogram, two colour ramps and the arrows of the two level ranges, and
 * turns mouse drags into new range ends. A press picks an end through HistogramModel and stores
 * its value and the pointer's x. Moves work out the new value from those two, write it into the
 * shared range object and run that range's Notify method, which signals and repaints. The release
 * ends the drag and asks for a preview if the end has moved.
 */
#include "dialogs/histogramcontrol.h"

#include "kit/rawbitmap.h"
#include "kit/toneeffects.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

using namespace HistogramModel;

HistogramControl::HistogramControl(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

template <class Signal>
bool HistogramControl::attached(Signal signal) const
{
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void HistogramControl::SetHistogram(std::shared_ptr<const RawBitmapChannelHistogram> histogram,
                                    std::shared_ptr<UInt8Range> inputRange, std::shared_ptr<UInt8Range> outputRange)
{
    m_Histogram = std::move(histogram);
    m_InputRange = std::move(inputRange);
    m_OutputRange = std::move(outputRange);
    NotifyInputValueChanged();
    NotifyOutputValueChanged();
    update();
}

void HistogramControl::NotifyInputValueChanged()
{
    // A null range only skips the signal; the repaint and the preview request still follow.
    if (m_InputRange && attached(&HistogramControl::InputRangeChanged))
        emit InputRangeChanged(this, m_InputRange->Minimum, m_InputRange->Maximum);
    update();
    if (LivePreview)
        emit UpdatePreview(this);
}

void HistogramControl::NotifyOutputValueChanged()
{
    if (m_OutputRange && attached(&HistogramControl::OutputRangeChanged))
        emit OutputRangeChanged(this, m_OutputRange->Minimum, m_OutputRange->Maximum);
    update();
    if (LivePreview)
        emit UpdatePreview(this);
}

void HistogramControl::NotifyUpdatePreview()
{
    emit UpdatePreview(this);
}

void HistogramControl::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    emit PrePaint(this, &g);
    const int h = height();
    for (int i = 0; i < 256; ++i) {
        g.setPen(QColor(rampColour(Type, i)));
        g.drawLine(i + 10, h - 60, i + 10, h - 50);
        g.drawLine(i + 10, h - 12, i + 10, h - 2);
    }
    if (m_InputRange) {
        // The tip shares the ramp's offset of 10, so it stands over its own level's column, 2
        // pixels above the ramp.
        DrawArrow(g, m_InputRange->Minimum + 10, h - 62);
        DrawArrow(g, m_InputRange->Maximum + 10, h - 62);
    }
    if (m_OutputRange) {
        DrawArrow(g, m_OutputRange->Minimum + 10, h - 14);
        DrawArrow(g, m_OutputRange->Maximum + 10, h - 14);
    }
    // A histogram without counts stops here, as barTop divides by the maximum.
    if (m_Histogram && m_Histogram->Maximum() > 0) {
        g.setPen(QColor(barColour(Type)));
        const qint64 maximum = m_Histogram->Maximum();
        for (int i = 0; i < 256; ++i) {
            const qint64 count = m_Histogram->Value(i);
            // barTop adds 2 pixels to any bar, so an empty level has to be skipped to show
            // nothing.
            if (count == 0)
                continue;
            g.drawLine(QPointF(i + 10, barTop(count, maximum, h)), QPointF(i + 10, h - 75));
        }
    }
    emit PostPaint(this, &g);
}

void HistogramControl::DrawArrow(QPainter& g, int x, int y)
{
    g.setPen(Qt::black);
    // A solid triangle 7 pixels wide on its top row, pointing down to (x, y).
    for (int dx = -3; dx <= 3; ++dx)
        g.drawLine(x + dx, y - 4, x + dx, y - std::abs(dx));
}

UInt8Range* HistogramControl::rangeOf(Part part) const
{
    return isInput(part) ? m_InputRange.get() : m_OutputRange.get();
}

void HistogramControl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    m_MouseDownX = p.x();
    const Part part = partAt(p.x(), p.y(), height(), m_InputRange.get(), m_OutputRange.get());
    m_pressTaken = part != None;
    if (!m_pressTaken)
        return;
    m_MovingPart = part;
    m_CurrentValue = valueOf(part, *rangeOf(part));
}

void HistogramControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressTaken)
        return;
    UInt8Range& range = *rangeOf(m_MovingPart);
    // The distance counts from the press, not from the last move, so overshooting a limit causes
    // no drift: an end pressed at 250 and moved by 20 stops at 255, and back at a distance of 3 it
    // is 253.
    const int v = draggedValue(m_MovingPart, m_CurrentValue, event->position().toPoint().x() - m_MouseDownX, range);
    // Moves that change nothing, such as vertical ones or those beyond a limit, raise no signal
    // and no repaint.
    if (v == valueOf(m_MovingPart, range))
        return;
    if (m_MovingPart == InputMinimum || m_MovingPart == OutputMinimum)
        range.Minimum = static_cast<quint8>(v);
    else
        range.Maximum = static_cast<quint8>(v);
    if (isInput(m_MovingPart))
        NotifyInputValueChanged();
    else
        NotifyOutputValueChanged();
}

void HistogramControl::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pressTaken)
        return;
    m_pressTaken = false;
    // m_CurrentValue still holds the value at the press, so a plain click, or a drag that returns
    // to its start, asks for no preview here.
    if (valueOf(m_MovingPart, *rangeOf(m_MovingPart)) != m_CurrentValue)
        emit UpdatePreview(this);
}
