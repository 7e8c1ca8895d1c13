#pragma once
#include <QString>
#include <QtGlobal>

// Where a line chart puts its axes, values and scale ticks inside a drawing
// area. Positions are whole pixels, truncated toward zero; nothing that is not
// a finite number is ever turned into an integer.
class ChartGeometry {
public:
    ChartGeometry(double width, double height, qint64 padding, qsizetype count,
                  double minValue, double maxValue);

    qint64 padding() const { return m_padding; }
    qint64 plotWidth() const { return m_plotWidth; }
    qint64 plotHeight() const { return m_plotHeight; }
    qint64 baseLine() const { return m_baseLine; }

    // The i-th of count values, at its value.
    qint64 x(qsizetype i) const;
    // A range of zero width (or one that is not a number) puts every value on
    // the base line; so does a value that is not a number.
    qint64 y(double value) const;

    // The scale's six ticks, j = 0 (bottom) to 5 (top).
    static constexpr int kTicks = 6;
    double tickValue(int j) const;
    qint64 tickY(int j) const;

    // Every how many values a label goes under the x axis: the smallest of
    // 1, 2, 5, 10, 20, 50, 100... at which labels up to labelWidth wide,
    // centred on their values spread over plotWidth, keep at least gap pixels
    // between them (one pixel more, for positions truncated to whole pixels).
    // When not even two labels fit (a plot of 0 px, a width that is not a
    // number), a step of at least count: only the first value's label shows.
    // 1600 values over 720 px with 30-px labels and a 6-px gap: 100.
    static qint64 labelStep(double plotWidth, qsizetype count, double labelWidth, double gap);

    // A scale text: at least one integer digit, at most two decimals, no
    // grouping, in the C locale ("0", "0.2", "127.5").
    static QString formatTick(double value);

    // Truncation toward zero that stays defined: not-a-number gives fallback,
    // values beyond the drawable range are clamped.
    static qint64 toPixel(double value, qint64 fallback);

private:
    qint64 m_padding;
    qint64 m_plotWidth;
    qint64 m_plotHeight;
    qint64 m_baseLine;
    double m_xStep;
    double m_yScale;
    bool m_flat;
    double m_minValue;
    double m_maxValue;
};
