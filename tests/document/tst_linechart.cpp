/*
 * Checks the line chart at three levels: the arithmetic of ChartGeometry, the pixels LineChart
 * paints, and the window that turns a scanned row or column into a chart. Pixel tests build a
 * chart with styled(), paint it with draw() and read single pixels with at(). Window tests call
 * mainWithProfile() before openChart(), because the chart window keeps the data it first finds.
 * That window is a shared instance, so init() deletes it before each test. TextRecorder stands in
 * for an image where the position of texts matters.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "document/chartgeometry.h"
#include "document/linechart.h"
#include "document/winlinechart.h"

#include <QComboBox>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

const QRgb kBackground = qRgb(255, 255, 255);
const QRgb kAxis = qRgb(0, 0, 255);
const QRgb kLine = qRgb(0, 200, 0);
const QRgb kPoint = qRgb(255, 0, 255);
const QRgb kText = qRgb(200, 100, 0);
// No part of a styled chart uses this colour, so a pixel that still has it was not painted.
const QRgb kSentinel = qRgb(1, 2, 3);

// A chart in colours that tell its parts apart.
LineChart styled(const QList<double>& values)
{
    // The points are added with empty labels, which keeps the area below the x axis free of text
    // for the pixel checks. The range is still automatic here, and callers may set a manual one
    // afterwards.
    LineChart chart;
    chart.SetBackgroundColor(QColor(kBackground));
    chart.SetAxisColor(QColor(kAxis));
    chart.SetLineColor(QColor(kLine));
    chart.SetPointColor(QColor(kPoint));
    chart.SetTextColor(QColor(kText));
    for (const double v : values)
        chart.AddDataPoint(v, QString());
    return chart;
}

// The worked example's area: 400 x 278.
QImage draw(const LineChart& chart, QSize size = QSize(400, 278))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined content. Filling it makes unpainted areas recognisable and two
    // drawings comparable.
    image.fill(kSentinel);
    QPainter painter(&image);
    chart.Draw(painter);
    // The painter has to let go of the image before it is returned, as a paint device must not be
    // moved or destroyed while a painter is active on it.
    painter.end();
    return image;
}

// Forces the alpha byte to opaque, so that the result can be compared directly with the qRgb
// constants.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// Tool 5 selects a row and stores its number in ScanLineSelected. Other values take the column
// path, for which these tests use 6. The profile goes into ScanLine in both cases.
winImageViewer* mainWithProfile(int tool, qint64 selected, const QVector<double>& profile)
{
    winImageViewer* w = TestSupport::freshMainWindow();
    w->popMouseAction->setCurrentIndex(tool);
    if (tool == 5)
        w->ScanLineSelected = selected;
    else
        w->ScanColumnSelected = selected;
    w->ScanLine = profile;
    return w;
}

// Creates the window on the first call and returns the same one on later calls, until it is
// deleted. Showing it again doesn't replace its chart.
winLineChart* openChart()
{
    winLineChart* window = winLineChart::instance();
    window->show();
    return window;
}

// A paint device that keeps the texts drawn on it, where and in which font.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QPointF at; // the baseline's left end
        QString text;
        QFont font;
    };

    explicit TextRecorder(QSize size)
        : m_size(size)
    {
    }
    ~TextRecorder() override = default;
    // Qt declares this function const but wants a pointer it can modify, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<Text>& texts() const { return m_engine.texts; }

protected:
    // QPainter and the font metrics ask the device for its measures here. Fixed answers make text
    // sizes independent of the screen the test runs on.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // At 96 dots per inch 960 pixels are 254 mm. Integer division drops the fraction: 400
            // pixels give 105 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // Accepts all drawing calls but keeps only the texts. The list isn't cleared in begin(), so
    // painting twice on one recorder would collect both sets.
    class Engine : public QPaintEngine {
    public:
        QList<Text> texts;
        // QPainter becomes active only if this returns true.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawRects(const QRectF*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The text item is valid only during this call, so its text and font are copied out.
            texts.append({at, item.text(), item.font()});
        }
        Type type() const override { return QPaintEngine::User; }
    };
    QSize m_size;
    mutable Engine m_engine;
};

} // namespace

class LineChartTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::resetUi();
        // A window left from an earlier test would keep its old chart and ignore the new profile.
        // Deleting null does nothing, so the call also works when there is no window.
        delete winLineChart::existing();
    }

    void workedExampleGeometry()
    {
        // The arguments are width, height, margin, number of values, minimum and maximum. The
        // margin is taken off both sides: 400 - 80 = 320 and 278 - 80 = 198, with the base line at
        // 278 - 40 = 238. Three values have two gaps of 160 between them. 127.5 is half the range
        // and lies 99 above the base line, at 139.
        const ChartGeometry geo(400, 278, 40, 3, 0.0, 255.0);
        QCOMPARE(geo.plotWidth(), 320);
        QCOMPARE(geo.baseLine(), 238);
        QCOMPARE(geo.plotHeight(), 198);
        QCOMPARE(QList<qint64>({geo.x(0), geo.x(1), geo.x(2)}), QList<qint64>({40, 200, 360}));
        QCOMPARE(geo.y(127.5), 139);
        QList<qint64> ticks;
        QStringList texts;
        for (int j = 0; j < ChartGeometry::kTicks; ++j) {
            ticks << geo.tickY(j);
            texts << ChartGeometry::formatTick(geo.tickValue(j));
        }
        // The ticks are 198 / 5 = 39.6 apart and fractions are cut off, not rounded: 238 - 2 *
        // 39.6 = 158.8 gives 158.
        QCOMPARE(ticks, QList<qint64>({238, 198, 158, 119, 79, 40}));
        QCOMPARE(texts, QStringList({"0", "51", "102", "153", "204", "255"}));
    }

    void workedExamplePixels()
    {
        LineChart chart = styled({0.0, 127.5, 255.0});
        chart.SetManualMinMax(0.0, 255.0);
        const QImage image = draw(chart);
        QCOMPARE(at(image, 300, 200), kBackground);
        QCOMPARE(at(image, 0, 0), kBackground); // no border unless asked
        // The axes: x from (40, 238) to (360, 238), y from there up to (40, 40).
        QCOMPARE(at(image, 120, 238), kAxis);
        QCOMPARE(at(image, 300, 238), kAxis);
        QCOMPARE(at(image, 300, 239), kBackground);
        QCOMPARE(at(image, 40, 150), kAxis);
        QCOMPARE(at(image, 39, 150), kBackground);
        // Markers centred on (40, 238), (200, 139) and (360, 40); the segment
        // that leaves a marker is drawn over it.
        QCOMPARE(at(image, 41, 239), kPoint);
        QCOMPARE(at(image, 199, 140), kPoint);
        // The centre of this marker is covered by the segment leaving it, so the marker colour is
        // looked for one pixel to the side. The last marker has no segment leaving it and keeps
        // its colour in the centre.
        QCOMPARE(at(image, 200, 139), kLine);
        QCOMPARE(at(image, 360, 40), kPoint);
        // Six pixels below the centre is already outside the marker, which bounds its size.
        QCOMPARE(at(image, 200, 145), kBackground);
        // The line between the last two values passes (280, 89.5).
        QVERIFY(at(image, 280, 89) == kLine || at(image, 280, 90) == kLine);
        // Scale ticks from (37, y) to (40, y) in the text colour.
        for (const int y : {198, 158, 119, 79})
            QCOMPARE(at(image, 38, y), kText);
    }

    void automaticRangeFollowsTheValues()
    {
        // The smallest value lies on the base line and the largest at the top: 5 is half-way from
        // 3 to 7 and lands at 139, just as 127.5 does in the range 0 to 255.
        const LineChart chart = styled({3.0, 7.0, 5.0});
        QCOMPARE(chart.minValue(), 3.0);
        QCOMPARE(chart.maxValue(), 7.0);
        const QImage image = draw(chart);
        QCOMPARE(at(image, 41, 239), kPoint);  // 3 on the x axis
        QCOMPARE(at(image, 199, 39), kPoint);  // 7 at the top of the plot area
        QCOMPARE(at(image, 360, 139), kPoint); // 5 half-way
    }

    void manualRangeStaysAndDoesNotClip()
    {
        LineChart chart = styled({});
        // The range is fixed before any value is added, and the two outliers added next must not
        // widen it.
        chart.SetManualMinMax(0.0, 255.0);
        chart.AddDataPoint(300.0, QString());
        chart.AddDataPoint(-10.0, QString());
        QCOMPARE(chart.minValue(), 0.0);
        QCOMPARE(chart.maxValue(), 255.0);
        // 300 comes out near y = 5 and -10 near y = 245. Both are outside the plot area but inside
        // the 278 pixel high image, so the markers can be seen there.
        const ChartGeometry geo(400, 278, 40, 2, 0.0, 255.0);
        QVERIFY(geo.y(300.0) < 40);
        QVERIFY(geo.y(-10.0) > 238);
        const QImage image = draw(chart);
        QCOMPARE(at(image, 39, geo.y(300.0) - 1), kPoint);
        QCOMPARE(at(image, 360, geo.y(-10.0)), kPoint);
    }

    void twoZerosMakeTheRangeAutomaticAgain()
    {
        LineChart chart = styled({3.0, 7.0});
        chart.SetManualMinMax(0.0, 255.0);
        // The pair 0, 0 is the signal for an automatic range, not a range of its own. Both bounds
        // start at 0 and grow with values added later; the 3 and 7 already stored aren't looked at
        // again, so adding 5 gives 0 to 5.
        chart.SetManualMinMax(0.0, 0.0);
        QVERIFY(!chart.manualRange());
        QCOMPARE(chart.minValue(), 0.0);
        QCOMPARE(chart.maxValue(), 0.0);
        chart.AddDataPoint(5.0, QString());
        QCOMPARE(chart.minValue(), 0.0);
        QCOMPARE(chart.maxValue(), 5.0);
    }

    void reversedRangeDrawsUpsideDown()
    {
        LineChart chart = styled({255.0, 0.0});
        // The position is (value - min) / (max - min). With min 255 and max 0, the value 255 gives
        // 0 and lies on the base line, while 0 gives 1 and lies at the top.
        chart.SetManualMinMax(255.0, 0.0);
        const QImage image = draw(chart);
        QCOMPARE(at(image, 41, 239), kPoint);
        QCOMPARE(at(image, 360, 40), kPoint);
        const ChartGeometry geo(400, 278, 40, 2, 255.0, 0.0);
        QCOMPARE(ChartGeometry::formatTick(geo.tickValue(0)), QStringLiteral("255"));
        QCOMPARE(ChartGeometry::formatTick(geo.tickValue(5)), QStringLiteral("0"));
    }

    void zeroWidthRangeLiesOnTheBaseLine_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("manual");
        // The bounds in this row aren't used. The range is left automatic and three equal values
        // of 5 make its width zero.
        QTest::newRow("all values equal") << 0.0 << 0.0 << false;
        QTest::newRow("equal manual bounds") << 100.0 << 100.0 << true;
        QTest::newRow("NaN bound") << std::numeric_limits<double>::quiet_NaN() << 255.0 << true;
        QTest::newRow("infinite bound") << 0.0 << std::numeric_limits<double>::infinity() << true;
    }
    void zeroWidthRangeLiesOnTheBaseLine()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, manual);
        LineChart chart = styled({});
        if (manual)
            chart.SetManualMinMax(min, max);
        // Equal, NaN and infinite bounds still count as a manual range. They are dealt with when
        // positions are computed, not refused when set.
        QCOMPARE(chart.manualRange(), manual);
        for (int i = 0; i < 3; ++i)
            chart.AddDataPoint(manual ? double(i * 50) : 5.0, QString());
        const QImage image = draw(chart);
        QCOMPARE(at(image, 200, 239), kPoint);
        QCOMPARE(at(image, 360, 238), kPoint);
        // A range without a usable width must not put the values half-way up, where a fraction of
        // 0.5 would place them.
        QCOMPARE(at(image, 200, 139), kBackground);
    }

    void valuesThatAreNotNumbers()
    {
        // Four values are 320 / 3 pixels apart, which puts the NaN at x = 146. It and the two huge
        // values must not disturb the drawing of the rest.
        LineChart chart = styled({0.0, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300});
        chart.SetManualMinMax(0.0, 255.0);
        const QImage image = draw(chart);
        QCOMPARE(ChartGeometry(400, 278, 40, 4, 0.0, 255.0).y(std::nan("")), 238);
        QCOMPARE(at(image, 144, 239), kPoint); // the NaN sits on the base line, at x = 146
        // Positions are limited to a million either way, since converting 1e300 to an integer
        // would be undefined behaviour.
        QCOMPARE(ChartGeometry::toPixel(1e300, 0), 1000000);
        QCOMPARE(ChartGeometry::toPixel(-1e300, 0), -1000000);
        // Fractions are cut towards zero; rounding down would give -3.
        QCOMPARE(ChartGeometry::toPixel(-2.7, 0), -2);
    }

    void fewerThanTwoValuesDrawNothing_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("none") << QList<double>{};
        QTest::newRow("one") << QList<double>{42.0};
    }
    void fewerThanTwoValuesDrawNothing()
    {
        QFETCH(QList<double>, values);
        QImage untouched(400, 278, QImage::Format_ARGB32);
        untouched.fill(kSentinel);
        // The whole image must keep the sentinel colour, so not even the background is painted.
        // One value is too few as well, because the spacing is the plot width divided by the
        // number of values minus one.
        QCOMPARE(draw(styled(values)), untouched);
    }

    void border_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rings");
        QTest::newRow("three rings") << true << 3 << 3;
        // A shown border of width 0 must leave no ring. Qt draws a pen of width 0 one pixel wide,
        // so passing the width on to a pen isn't enough.
        QTest::newRow("width zero") << true << 0 << 0;
        QTest::newRow("hidden") << false << 3 << 0;
    }
    void border()
    {
        QFETCH(bool, show);
        QFETCH(int, width);
        QFETCH(int, rings);
        LineChart chart = styled({1.0, 2.0});
        const QRgb black = qRgb(0, 0, 0);
        chart.SetBorder(show, width, QColor(black));
        const QImage image = draw(chart);
        // Ring i lies i pixels in from each side: for i = 2 that is x = 2 and 397, y = 2 and 275.
        // The checks after the loop make sure that the next pixel inwards is background.
        for (int i = 0; i < rings; ++i) {
            QCOMPARE(at(image, i, 150), black);
            QCOMPARE(at(image, 200, i), black);
            QCOMPARE(at(image, 399 - i, 150), black);
            QCOMPARE(at(image, 200, 277 - i), black);
        }
        QCOMPARE(at(image, rings, 150), kBackground);
        QCOMPARE(at(image, 399 - rings, 150), kBackground);
        QCOMPARE(at(image, 200, 277 - rings), kBackground);
    }

    void drawingTwiceGivesTheSamePicture()
    {
        LineChart chart = styled({10.0, 200.0, 30.0, 90.0});
        chart.SetTitle(QStringLiteral("Pixel Row Chart - Row 3"));
        // draw() starts from a fresh image each time, so a difference could come only from state
        // that drawing left behind. The title brings text into the comparison.
        QCOMPARE(draw(chart), draw(chart));
    }

    void tickTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("whole") << 51.0 << "51";
        QTest::newRow("one decimal") << 0.2 << "0.2";
        // 3 * 0.2 gives this value in binary floating point. Limiting the text to two decimals and
        // dropping trailing zeros removes the noise.
        QTest::newRow("binary noise") << 0.6000000000000001 << "0.6";
        QTest::newRow("two decimals at most") << 1.0 / 3.0 << "0.33";
        QTest::newRow("half") << 127.5 << "127.5";
        // Rounding to two decimals leaves a negative zero, whose sign must not show in the text.
        QTest::newRow("no negative zero") << -0.001 << "0";
        QTest::newRow("negative") << -12.25 << "-12.25";
        QTest::newRow("no grouping") << 1234567.0 << "1234567";
    }
    void tickTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ChartGeometry::formatTick(value), text);
    }

    void windowTitles_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<qint64>("selected");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("chartTitle");
        QTest::newRow("row") << 5 << qint64(12) << "Zelvin OCR - Image Line Chart" << "Pixel Row Chart - Row 12";
        QTest::newRow("column") << 6 << qint64(7) << "Zelvin OCR - Image Column Chart" << "Pixel Column Chart - Column 7";
    }
    void windowTitles()
    {
        QFETCH(int, tool);
        QFETCH(qint64, selected);
        QFETCH(QString, windowTitle);
        QFETCH(QString, chartTitle);
        // The returned main window isn't needed here, as the chart window finds the tool, the
        // number and the profile by itself.
        mainWithProfile(tool, selected, QVector<double>(250, 128.0));
        winLineChart* window = openChart();
        QCOMPARE(window->windowTitle(), windowTitle);
        QVERIFY(window->chart());
        QCOMPARE(window->chart()->title(), chartTitle);
        QVERIFY(window->windowState().testFlag(Qt::WindowMaximized));
    }

    void profileBecomesTheChart()
    {
        QVector<double> profile(250);
        for (int i = 0; i < profile.size(); ++i)
            profile[i] = i % 256;
        mainWithProfile(5, 1, profile);
        const LineChart* chart = openChart()->chart();
        QCOMPARE(chart->count(), 250);
        // The largest value is 249, so a maximum of 255 shows that the window sets the full range
        // instead of following the data.
        QVERIFY(chart->manualRange());
        QCOMPARE(chart->minValue(), 0.0);
        QCOMPARE(chart->maxValue(), 255.0);
        QCOMPARE(chart->value(249), 249.0);
        // Every value carries its place; the chart shows as many as fit.
        for (int i = 0; i < 250; ++i)
            QCOMPARE(chart->label(i), QString::number(i));
    }

    void keepsTheFirstPick()
    {
        winImageViewer* w = mainWithProfile(5, 12, QVector<double>(10, 0.0));
        winLineChart* window = openChart();
        // These changes come after the chart was made. The open window must keep row 12 with its
        // 10 values, so it can't be reading the main window afresh.
        w->ScanLineSelected = 40;
        w->ScanLine = QVector<double>(20, 255.0);
        QCOMPARE(openChart(), window);
        QCOMPARE(window->chart()->title(), QStringLiteral("Pixel Row Chart - Row 12"));
        QCOMPARE(window->chart()->count(), 10);

        window->close();
        // Closing alone isn't relied on to destroy the window. Once it is deleted, the next
        // openChart() has to build a new one, which takes up row 40.
        delete winLineChart::existing();
        winLineChart* fresh = openChart();
        QCOMPARE(fresh->chart()->title(), QStringLiteral("Pixel Row Chart - Row 40"));
        QCOMPARE(fresh->chart()->count(), 20);
    }

    void canvasShowsTheChart()
    {
        // A white row lies along the top of the plot area.
        mainWithProfile(5, 0, QVector<double>(3, 255.0));
        winLineChart* window = openChart();
        // The window opens maximized, so it has to return to its normal state before a fixed size
        // can be given. 420 x 298 less 10 pixels on each side leaves the 400 x 278 of the worked
        // example, and its pixel positions apply here.
        window->setWindowState(Qt::WindowNoState);
        window->resize(420, 298);
        QCOMPARE(window->Canvas1->geometry(), QRect(10, 10, 400, 278));
        const QImage image = window->Canvas1->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(400, 278));
        QCOMPARE(at(image, 0, 0), qRgb(0, 0, 0));            // border
        QCOMPARE(at(image, 300, 238), qRgb(0x95, 0xA5, 0xA6)); // x axis
        // The line runs along y = 40 and covers the marker's centre, so the marker is checked one
        // pixel lower.
        QCOMPARE(at(image, 200, 41), qRgb(0x27, 0xAE, 0x60));  // marker
        QCOMPARE(at(image, 280, 40), qRgb(0x2E, 0xCC, 0x71));  // line
        QCOMPARE(at(image, 200, 150), qRgb(0xFF, 0xFF, 0xFF)); // background
    }

    void labelStep_data()
    {
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<double>("labelWidth");
        QTest::addColumn<double>("gap");
        QTest::addColumn<qint64>("step");
        QTest::newRow("three values, room for all") << 320.0 << qint64(3) << 10.0 << 8.0 << qint64(1);
        // Eleven values leave ten gaps of 10 pixels. A label of 9 fits with one pixel to spare,
        // while 9.5 doesn't, so labels have to be at least a pixel apart in addition to the gap.
        QTest::newRow("exactly enough room") << 100.0 << qint64(11) << 9.0 << 0.0 << qint64(1);
        QTest::newRow("half a pixel short") << 100.0 << qint64(11) << 9.5 << 0.0 << qint64(2);
        QTest::newRow("a pixel each") << 100.0 << qint64(101) << 18.0 << 0.0 << qint64(20);
        // The gaps are 720 / 1599 = 0.45 pixels wide and a label needs 30 + 6 + 1 = 37, so at
        // least 83 values must lie between labels. The step is the next round number of the form
        // 1, 2 or 5 times a power of ten, here 100.
        QTest::newRow("1600 px row on a 720 px plot") << 720.0 << qint64(1600) << 30.0 << 6.0 << qint64(100);
        QTest::newRow("1600 px row on a 1520 px plot") << 1520.0 << qint64(1600) << 30.0 << 8.0 << qint64(50);
        QTest::newRow("20000 px row on a 720 px plot") << 720.0 << qint64(20000) << 38.0 << 8.0 << qint64(2000);
        QTest::newRow("50000 px row on a 720 px plot") << 720.0 << qint64(50000) << 38.0 << 8.0 << qint64(5000);
        QTest::newRow("50000 px row on a 50000 px plot") << 50000.0 << qint64(50000) << 38.0 << 8.0 << qint64(50);
        // Two gaps of 5 pixels can't hold a second label, and the step is limited to the number of
        // values. A step equal to the count leaves just the label 0, which is also the answer when
        // the widths are unusable.
        QTest::newRow("room for one label only") << 10.0 << qint64(3) << 30.0 << 8.0 << qint64(3);
        QTest::newRow("2 px picture") << 320.0 << qint64(2) << 10.0 << 8.0 << qint64(1);
        QTest::newRow("1 px picture") << 320.0 << qint64(1) << 10.0 << 8.0 << qint64(1);
        QTest::newRow("no values") << 320.0 << qint64(0) << 10.0 << 8.0 << qint64(1);
        QTest::newRow("no plot") << 0.0 << qint64(100) << 10.0 << 8.0 << qint64(100);
        QTest::newRow("negative plot") << -40.0 << qint64(100) << 10.0 << 8.0 << qint64(100);
        QTest::newRow("width not a number") << std::nan("") << qint64(100) << 10.0 << 8.0 << qint64(100);
        QTest::newRow("infinite label") << 320.0 << qint64(100) << std::numeric_limits<double>::infinity() << 8.0
                                        << qint64(100);
    }
    void labelStep()
    {
        QFETCH(double, plotWidth);
        QFETCH(qint64, count);
        QFETCH(double, labelWidth);
        QFETCH(double, gap);
        QTEST(ChartGeometry::labelStep(plotWidth, count, labelWidth, gap), "step");
    }

    // The labels the chart window draws under its x axis never touch, for
    // any picture width and any window size, and they count from 0 up.
    void drawnLabelsKeepApart_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("values");
        QTest::addColumn<QSize>("canvas");
        for (const int tool : {5, 6}) {
            const char* kind = tool == 5 ? "row" : "column";
            for (const int values : {2, 10, 1600, 20000, 32767}) {
                for (const QSize canvas : {QSize(400, 278), QSize(1600, 278), QSize(20000, 278), QSize(80, 100)})
                    QTest::addRow("%s of %d px, %dx%d", kind, values, canvas.width(), canvas.height())
                        << tool << values << canvas;
            }
        }
    }
    void drawnLabelsKeepApart()
    {
        QFETCH(int, tool);
        QFETCH(int, values);
        QFETCH(QSize, canvas);
        mainWithProfile(tool, 1, QVector<double>(values, 100.0));
        winLineChart* window = openChart();
        TextRecorder recorder(canvas);
        {
            // The inner block ends the painter before the recorder is read. Calling the paint
            // function directly allows canvas sizes that no screen could show.
            QPainter painter(&recorder);
            window->Canvas1_Paint(painter);
        }
        // The x axis labels are the texts on the lowest baseline.
        double lowest = -1.0;
        // y grows downwards, so the lowest baseline has the largest y.
        for (const TextRecorder::Text& t : recorder.texts())
            lowest = std::max(lowest, t.at.y());
        QList<QRectF> boxes;
        QStringList texts;
        for (const TextRecorder::Text& t : recorder.texts()) {
            // Skips the title and the scale texts. Comparing doubles exactly works because lowest
            // is a copy of one of these same values.
            if (t.at.y() != lowest)
                continue;
            // The metrics are taken for the recorder, so that the boxes are measured at the
            // resolution the labels were drawn at.
            const QFontMetricsF metrics(t.font, &recorder);
            boxes << QRectF(t.at.x(), t.at.y() - metrics.ascent(), metrics.horizontalAdvance(t.text),
                            metrics.height());
            texts << t.text;
        }
        // Must come before first(), which requires a list that isn't empty.
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.first(), QStringLiteral("0"));
        // Compares neighbours in drawing order, and the strict comparison also rejects boxes that
        // just meet. The 80 pixel wide canvas has no plot width left after two margins of 40, so a
        // single label is enough there.
        for (qsizetype k = 1; k < boxes.size(); ++k) {
            QVERIFY2(boxes[k - 1].right() < boxes[k].left(),
                     qPrintable(texts[k - 1] + QStringLiteral(" touches ") + texts[k]));
        }
        // Room is used: on a plot wide enough for it, more than one label shows.
        if (canvas.width() >= 400)
            QVERIFY(texts.size() > 1);
    }

    void emptyProfileDrawsNoChart()
    {
        mainWithProfile(6, 3, {});
        winLineChart* window = openChart();
        // An empty profile still produces a chart object, one without values, so callers needn't
        // expect a null pointer.
        QCOMPARE(window->chart()->count(), 0);
        window->Canvas1->grab(); // paints without a chart to draw; nothing to fail
    }
};

ZELVIN_TEST_MAIN(LineChartTest)
#include "tst_linechart.moc"
