/*
 * Maps chart values to pixels. The constructor reduces the canvas size, padding and value range to
 * a base line, a plot size and two scales, which x, y and tickY then apply. Pixel results pass
 * through toPixel, which keeps them finite and bounded.
 */
#include "document/chartgeometry.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {
// Far outside any screen, well inside what the painter's fixed-point maths holds.
constexpr double kPixelLimit = 1.0e6;
} // namespace

// NaN is sorted out first, as it would slip past both comparisons into an undefined cast.
// Infinities end at the limits, and fractions are cut toward zero: 12.9 gives 12.
qint64 ChartGeometry::toPixel(double value, qint64 fallback)
{
    if (std::isnan(value))
        return fallback;
    if (value > kPixelLimit)
        return qint64(kPixelLimit);
    if (value < -kPixelLimit)
        return -qint64(kPixelLimit);
    return qint64(std::trunc(value));
}

ChartGeometry::ChartGeometry(double width, double height, qint64 padding, qsizetype count,
                             double minValue, double maxValue)
    : m_padding(padding)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
{
    const double p = double(padding);
    m_plotWidth = toPixel(width - 2 * p, 0);
    m_baseLine = toPixel(height - p, 0);
    m_plotHeight = toPixel(height - 2 * p, 0);
    // Points are one more than the gaps between them: 5 points over 520 pixels lie 130 apart. A
    // single point has no gap, hence the guard.
    m_xStep = count > 1 ? double(m_plotWidth) / double(count - 1) : 0.0;
    const double range = maxValue - minValue;
    // An empty or non-finite range has no usable scale; y then puts every value on the base line.
    m_flat = !std::isfinite(range) || range == 0.0;
    m_yScale = m_flat ? 0.0 : double(m_plotHeight) / range;
}

// Finds the first step of 1, 2, 5, 10, 20, 50 and so on at which labels fit. With 101 values over
// 520 pixels, a label of 30 and a gap of 6, 37 pixels are needed; step 5 gives 26 and step 10
// gives 52, so 10 is returned. If none fits, the result is the count, a step past the last index.
qint64 ChartGeometry::labelStep(double plotWidth, qsizetype count, double labelWidth, double gap)
{
    const qint64 none = std::max<qint64>(count, 1);
    if (count < 2)
        return none;
    const double perValue = plotWidth / double(count - 1);
    const double needed = std::max(0.0, labelWidth) + std::max(0.0, gap) + 1.0;
    if (!(perValue > 0.0) || !std::isfinite(needed))
        return none;
    for (qint64 decade = 1; decade < none; decade *= 10) {
        for (const qint64 factor : {1, 2, 5}) {
            const qint64 step = decade * factor;
            if (step >= none)
                return none;
            if (double(step) * perValue >= needed)
                return step;
        }
    }
    return none;
}

qint64 ChartGeometry::x(qsizetype i) const
{
    return toPixel(double(m_padding) + double(i) * m_xStep, m_padding);
}

qint64 ChartGeometry::y(double value) const
{
    if (m_flat)
        return m_baseLine;
    // Subtracted, because pixel rows grow downward while values grow upward.
    return toPixel(double(m_baseLine) - (value - m_minValue) * m_yScale, m_baseLine);
}

// Five equal intervals: j = 0 gives the minimum and j = 5 the maximum.
double ChartGeometry::tickValue(int j) const
{
    const double step = (m_maxValue - m_minValue) / 5.0;
    return m_minValue + j * step;
}

qint64 ChartGeometry::tickY(int j) const
{
    return toPixel(double(m_baseLine) - j * (double(m_plotHeight) / 5.0), m_baseLine);
}

QString ChartGeometry::formatTick(double value)
{
    if (!std::isfinite(value))
        return QLocale::c().toString(value);
    // The C locale fixes the decimal mark as a point, which the trimming below relies on: 2.50
    // becomes "2.5" and 3.00 becomes "3".
    QString text = QLocale::c().toString(value, 'f', 2);
    // "0.##": drop trailing zeros and a bare decimal mark.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative such as -0.001 is rounded to "-0.00" and trimmed to "-0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
