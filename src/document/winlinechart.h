#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/sharedinstance.h"

class LineChart;
class QPainter;

// A plain drawing surface whose paint work belongs to the window that holds it.
class ChartCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ChartCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> onPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The brightness profile of one pixel row or column of the document as a line
// chart. The chart is built once, from the main window's ScanLine when the
// window opens; a later pick only brings the open window forward.
class winLineChart : public QWidget, public SharedInstance<winLineChart> {
    Q_OBJECT
    friend class SharedInstance<winLineChart>;

public:
    ChartCanvas* Canvas1 = nullptr;

    // The chart built when the window opened.
    const LineChart* chart() const { return m_chart.get(); }

    void Event_Opening();
    void Canvas1_Paint(QPainter& g);

    ~winLineChart() override;

protected:
    winLineChart();

private:
    std::unique_ptr<LineChart> m_chart;
};
