#pragma once
#include "dialogs/histogrammodel.h"

#include <QWidget>
#include <memory>

class QPainter;
class RawBitmapChannelHistogram;
class UInt8Range;

// One channel's histogram with its input and output level ranges below it;
// the four range ends are dragged sideways. The control keeps the very range
// objects it is given and changes them in place, so a drag edits what the
// levels effect applies. Its events are signals; one with nothing connected
// is skipped. Until SetHistogram has given it ranges it draws no arrows and
// takes no press.
class HistogramControl : public QWidget {
    Q_OBJECT
public:
    explicit HistogramControl(QWidget* parent = nullptr);

    // The channel shown: 0 combined RGB, 1 red, 2 green, 3 blue; only the
    // colours depend on it. Set it before SetHistogram: the range handlers read it.
    int Type = 0;
    // True: every range change also asks for a preview.
    bool LivePreview = false;

    // Keeps the three objects (no copies), reports both ranges (input first)
    // and repaints.
    void SetHistogram(std::shared_ptr<const RawBitmapChannelHistogram> histogram,
                      std::shared_ptr<UInt8Range> inputRange, std::shared_ptr<UInt8Range> outputRange);
    // The range objects given to SetHistogram; empty before it.
    std::shared_ptr<UInt8Range> InputRange() const { return m_InputRange; }
    std::shared_ptr<UInt8Range> OutputRange() const { return m_OutputRange; }

    // After a change of a range's ends: raises the range's event with its
    // ends, repaints, and asks for a preview while LivePreview is on.
    void NotifyInputValueChanged();
    void NotifyOutputValueChanged();
    // Asks for a preview whatever LivePreview.
    void NotifyUpdatePreview();

signals:
    void InputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum);
    void OutputRangeChanged(HistogramControl* sender, quint8 minimum, quint8 maximum);
    void UpdatePreview(HistogramControl* sender);
    void PrePaint(HistogramControl* sender, QPainter* g);
    void PostPaint(HistogramControl* sender, QPainter* g);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawArrow(QPainter& g, int x, int y);
    UInt8Range* rangeOf(HistogramModel::Part part) const;
    template <class Signal>
    bool attached(Signal signal) const;

    std::shared_ptr<const RawBitmapChannelHistogram> m_Histogram;
    std::shared_ptr<UInt8Range> m_InputRange;
    std::shared_ptr<UInt8Range> m_OutputRange;
    int m_MouseDownX = 0;
    HistogramModel::Part m_MovingPart = HistogramModel::None;
    int m_CurrentValue = 0;
    bool m_pressTaken = false; // drags and the release belong to a taken press only
};
