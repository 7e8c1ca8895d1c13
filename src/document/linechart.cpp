/*
 * Collects labelled values and paints them as a line chart. The value range is gathered while
 * values arrive, not while drawing, unless a manual range has frozen it. Both Draw calls end in
 * the sized one, which gives the area, padding, count and range to a ChartGeometry and gets pixel
 * positions back. Painting goes from background to tick scale, so later parts lie over earlier
 * ones.
 */
#include "document/linechart.h"

#include "document/chartgeometry.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

LineChart::LineChart() = default;

void LineChart::AddDataPoint(double value, const QString& label)
{
    // The two lists grow together, so one index serves both a value and its label.
    mData.append(value);
    mLabels.append(label);
    if (mManualMinMax)
        return;
    // The first value replaces the bounds instead of widening them, or an old 0 would stay in the
    // range. Adding 50 gives 50 to 50, then 80 gives 50 to 80. This also renews the range after
    // ClearData, which leaves the bounds alone.
    if (mData.size() == 1) {
        mMinValue = value;
        mMaxValue = value;
    } else {
        mMaxValue = std::max(mMaxValue, value);
        mMinValue = std::min(mMinValue, value);
    }
}

void LineChart::ClearData()
{
    mData.clear();
    mLabels.clear();
}

void LineChart::SetBorder(bool show, qint64 width, const QColor& c)
{
    mShowBorder = show;
    mBorderWidth = width;
    mBorderColor = c;
}

void LineChart::SetManualMinMax(double minValue, double maxValue)
{
    // A NaN compares unequal to 0, so it counts as a bound that was given.
    if (minValue != 0.0 || maxValue != 0.0) {
        mManualMinMax = true;
        mMinValue = minValue;
        mMaxValue = maxValue;
    } else {
        mManualMinMax = false;
        mMinValue = 0.0;
        mMaxValue = 0.0;
    }
}

void LineChart::Draw(QPainter& g) const
{
    const QPaintDevice* device = g.device();
    if (!device)
        return;
    Draw(g, device->width(), device->height());
}

void LineChart::Draw(QPainter& g, double W, double H) const
{
    // A line needs two points; with fewer, not even the background is painted.
    const qsizetype n = mData.size();
    if (n < 2)
        return;

    // The hint, font, pen and brush set from here on are not restored, so a caller that paints
    // further must save the painter itself.
    g.setRenderHint(QPainter::Antialiasing, false);
    g.fillRect(QRectF(0.0, 0.0, W, H), mBackgroundColor);

    if (mShowBorder) {
        g.setPen(QPen(mBorderColor, 0));
        g.setBrush(Qt::NoBrush);
        // Ring i covers the pixels i .. size - 1 - i, so k rings make a solid k-pixel frame.
        for (qint64 i = 0; i < mBorderWidth; ++i) {
            // The one-pixel pen adds a pixel to the rectangle's size. In an area 10 wide, ring 0
            // has w = 9 and covers pixels 0 to 9; ring 5 would have w = -1 and ends the loop.
            const double w = W - 2.0 * i - 1.0;
            const double h = H - 2.0 * i - 1.0;
            if (w < 0.0 || h < 0.0)
                break;
            g.drawRect(QRectF(double(i), double(i), w, h));
        }
    }

    QFont font = g.font();
    font.setPointSizeF(14);
    font.setBold(true);
    g.setFont(font);
    g.setPen(QPen(mTitleColor, 0));
    // Measured for the painter's own device, so the centring holds at its resolution.
    const double tw = QFontMetricsF(font, g.device()).horizontalAdvance(mTitle);
    g.drawText(QPointF((W - tw) * 0.5, 20.0), mTitle);
    font.setBold(false);
    g.setFont(font);

    const ChartGeometry geo(W, H, mPadding, n, mMinValue, mMaxValue);
    const double p = double(mPadding);
    const double base = double(geo.baseLine());

    g.setPen(QPen(mAxisColor, 0));
    g.drawLine(QPointF(p, base), QPointF(p + double(geo.plotWidth()), base));
    g.drawLine(QPointF(p, base), QPointF(p, p));

    font.setPointSizeF(10);
    g.setFont(font);
    const QFontMetricsF labelMetrics(font, g.device());
    // Labels far apart enough that no two touch, whatever the area's width.
    double widestLabel = 0.0;
    for (const QString& label : mLabels)
        if (!label.isEmpty())
            widestLabel = std::max(widestLabel, labelMetrics.horizontalAdvance(label));
    const qint64 labelStep = ChartGeometry::labelStep(double(geo.plotWidth()), n, widestLabel, kLabelGap);
    qint64 prevX = 0;
    qint64 prevY = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 x = geo.x(i);
        const qint64 y = geo.y(mData.at(i));
        // The first point has no predecessor, so prevX and prevY are not read until they have been
        // set.
        if (i > 0) {
            g.setPen(QPen(mLineColor, 0));
            g.drawLine(QPointF(double(prevX), double(prevY)), QPointF(double(x), double(y)));
        }
        g.setPen(Qt::NoPen);
        g.setBrush(mPointColor);
        g.drawEllipse(QRectF(double(x) - 3.0, double(y) - 3.0, 6.0, 6.0));
        g.setBrush(Qt::NoBrush);

        const QString& label = mLabels.at(i);
        // With a step of 5, labels 0, 5 and 10 show. A skipped or empty label still leaves its
        // disc, and no neighbour takes its place.
        if (!label.isEmpty() && i % labelStep == 0) {
            g.setPen(QPen(mTextColor, 0));
            const double lw = labelMetrics.horizontalAdvance(label);
            g.drawText(QPointF(double(x) - lw / 2.0, base + 15.0), label);
        }
        prevX = x;
        prevY = y;
    }

    g.setPen(QPen(mTextColor, 0));
    for (int j = 0; j < ChartGeometry::kTicks; ++j) {
        const double tickY = double(geo.tickY(j));
        g.drawText(QPointF(5.0, tickY - 6.0), ChartGeometry::formatTick(geo.tickValue(j)));
        g.drawLine(QPointF(p - 3.0, tickY), QPointF(p, tickY));
    }
}
