/*
 * Turns the main window's picked row or column into a chart that fills the window. The constructor
 * creates the canvas and hooks its paint callback to Canvas1_Paint, then Event_Opening copies the
 * title, styling and values into m_chart. Later paints only draw that stored chart, so they do not
 * depend on the main window any more.
 */
#include "document/winlinechart.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "document/linechart.h"
#include "platform/anchors.h"
#include "platform/logging.h"

#include <QComboBox>
#include <QPainter>
#include <QScreen>

ChartCanvas::ChartCanvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Calling an empty std::function throws, so a canvas without a callback paints nothing.
    if (onPaint)
        onPaint(painter);
}

winLineChart::winLineChart()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("winLineChart"));
    setWindowTitle(QStringLiteral("Zelvin Image Viewer - Line Chart"));
    resize(420, 298);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Canvas1 = new ChartCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(10, 10, 400, 278);
    // Capturing this is sound because the canvas is a child of this window and does not outlive
    // it.
    Canvas1->onPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    auto* anchors = new Anchors(this, QSize(420, 298));
    anchors->add(Canvas1, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);

    if (const QScreen* s = screen()) {
        QRect frame = geometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    Event_Opening();
}

// Defined here, where LineChart is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
winLineChart::~winLineChart() = default;

void winLineChart::Event_Opening()
{
    const winImageViewer* main = winImageViewer::existing();
    // Any action other than GetPixelRow, or no main window at all, counts as a column chart.
    const bool rows = main && main->popMouseAction
        && main->popMouseAction->currentIndex() == CustomCanvas::GetPixelRow;
    const QString prefix = main ? main->WindowTitles : QString();
    setWindowTitle(prefix + (rows ? QStringLiteral(" - Image Line Chart")
                                  : QStringLiteral(" - Image Column Chart")));

    // Replaces any chart from an earlier call, so points do not pile up.
    m_chart = std::make_unique<LineChart>();
    if (rows)
        m_chart->SetTitle(QStringLiteral("Pixel Row Chart - Row %1").arg(main->ScanLineSelected));
    else
        m_chart->SetTitle(QStringLiteral("Pixel Column Chart - Column %1").arg(main ? main->ScanColumnSelected : 0));

    m_chart->SetBorder(true, 1, QColor(0x00, 0x00, 0x00));
    m_chart->SetBackgroundColor(QColor(0xFF, 0xFF, 0xFF));
    m_chart->SetLineColor(QColor(0x2E, 0xCC, 0x71));
    m_chart->SetPointColor(QColor(0x27, 0xAE, 0x60));
    m_chart->SetAxisColor(QColor(0x95, 0xA5, 0xA6));
    m_chart->SetTextColor(QColor(0x2C, 0x3E, 0x50));
    m_chart->SetTitleColor(QColor(0x34, 0x49, 0x5E));
    // A fixed scale keeps charts comparable: a profile running from 100 to 110 stays a shallow
    // line instead of filling the height.
    m_chart->SetManualMinMax(0.0, 255.0);

    if (main) {
        const QVector<double>& profile = main->ScanLine;
        // Each label is the value's index in the profile, counted from 0. Without a main window
        // the chart keeps its title and has no points.
        for (qsizetype i = 0; i < profile.size(); ++i)
            m_chart->AddDataPoint(profile.at(i), QString::number(i));
    }

    Canvas1->update();
    // Adds the maximized flag to the current state, leaving other state flags set.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void winLineChart::Canvas1_Paint(QPainter& g)
{
    qCDebug(lcDocument) << "Paint event fired";
    if (m_chart) {
        qCDebug(lcDocument) << "Chart is not nil";
        m_chart->Draw(g);
    } else {
        qCDebug(lcDocument) << "Chart is nil";
    }
}
