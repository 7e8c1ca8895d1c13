#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;

// A series of values with labels, drawn as a line chart into whatever painter
// it is handed: background, optional border, centred title, axes, the line with
// a disc on every value, labels under the x axis and a six-tick value scale.
// Of the labels, those at every step-th value show, the step (1, 2, 5, 10,
// 20...) chosen from the area's width so that no two labels touch.
// Laid out afresh from the painter's device size at every Draw.
class LineChart {
public:
    LineChart();

    // Appends a value; in the automatic range mode the range takes it in.
    void AddDataPoint(double value, const QString& label);
    // Removes every value and label; the range mode stays.
    void ClearData();
    // Draws into the painter's whole device; fewer than two values draw nothing.
    void Draw(QPainter& g) const;
    // Draws into an area of the given size at the painter's origin.
    void Draw(QPainter& g, double width, double height) const;

    void SetAxisColor(const QColor& c) { mAxisColor = c; }
    void SetBackgroundColor(const QColor& c) { mBackgroundColor = c; }
    void SetBorder(bool show, qint64 width, const QColor& c);
    void SetLineColor(const QColor& c) { mLineColor = c; }
    // Fixes the range; two zeros make it automatic again (bounds 0 and 0).
    void SetManualMinMax(double minValue, double maxValue);
    void SetPointColor(const QColor& c) { mPointColor = c; }
    void SetTextColor(const QColor& c) { mTextColor = c; }
    void SetTitle(const QString& s) { mTitle = s; }
    void SetTitleColor(const QColor& c) { mTitleColor = c; }

    // Read-outs for the window that owns the chart and for tests.
    const QString& title() const { return mTitle; }
    qsizetype count() const { return mData.size(); }
    double value(qsizetype i) const { return mData.at(i); }
    const QString& label(qsizetype i) const { return mLabels.at(i); }
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }
    bool manualRange() const { return mManualMinMax; }

private:
    QColor mAxisColor{0x00, 0x00, 0x00};
    QColor mBackgroundColor{0xFF, 0xFF, 0xFF};
    QColor mBorderColor{0x00, 0x00, 0x00};
    qint64 mBorderWidth = 1;
    QVector<double> mData;
    QStringList mLabels;
    QColor mLineColor{0x2E, 0x86, 0xC1};
    bool mManualMinMax = false;
    double mMaxValue = 0.0;
    double mMinValue = 0.0;
    qint64 mPadding = 40;
    // Pixels kept clear between two labels under the x axis.
    static constexpr double kLabelGap = 8.0;
    QColor mPointColor{0x28, 0x74, 0xA6};
    bool mShowBorder = false;
    QColor mTextColor{0x33, 0x33, 0x33};
    QString mTitle;
    QColor mTitleColor{0x17, 0x20, 0x2A};
};
