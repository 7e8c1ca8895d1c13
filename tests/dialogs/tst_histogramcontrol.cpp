// The levels dialog's histogram control: where a press lands, how a drag
// moves a range end, which events it raises in which order, and what it draws.
#include "testsupport.h"

#include "dialogs/histogramcontrol.h"
#include "kit/toneeffects.h"

#include <QStringList>

using namespace HistogramModel;

namespace {

// Height of the control. The rows are counted from the bottom edge: input arrows occupy kH - 72 to
// kH - 60 (y 294 to 306) and output arrows kH - 24 to kH - 12 (y 342 to 354), so presses aim at
// the middles, kH - 66 and kH - 18.
constexpr int kH = 366;

// A control of the dialog's size showing a histogram with two counts (level
// 40 the fullest) and the given ranges, recording its events by name.
struct Fixture {
    HistogramControl control;
    // The control works on these same objects, not on copies. A test sets a range through the
    // pointer before setHistogram() and reads a drag's effect from it afterwards.
    std::shared_ptr<UInt8Range> input = std::make_shared<UInt8Range>(0, 255);
    std::shared_ptr<UInt8Range> output = std::make_shared<UInt8Range>(0, 255);
    QStringList events;

    // The connected lambdas hold the address of this fixture, so it has to stay where it was built
    // and must not be copied or moved.
    explicit Fixture(bool live = false, int type = 0)
    {
        // The width is 10 + 256 + 10: level v lies at x = v + 10, which puts level 0 at x 10 and
        // level 255 at x 265. The coordinates in the tests follow from this.
        control.resize(276, kH);
        control.LivePreview = live;
        control.Type = type;
        // The three signals write to one list, so a single comparison checks which events came,
        // their values and their order.
        QObject::connect(&control, &HistogramControl::InputRangeChanged, [this](HistogramControl*, quint8 a, quint8 b) {
            events << QStringLiteral("In %1 %2").arg(a).arg(b);
        });
        QObject::connect(&control, &HistogramControl::OutputRangeChanged,
                         [this](HistogramControl*, quint8 a, quint8 b) {
                             events << QStringLiteral("Out %1 %2").arg(a).arg(b);
                         });
        QObject::connect(&control, &HistogramControl::UpdatePreview,
                         [this](HistogramControl*) { events << QStringLiteral("Update"); });
    }

    // Raises events of its own, so tests that look only at a drag clear the list after calling it.
    void setHistogram()
    {
        std::array<quint64, 256> counts{};
        counts[40] = 1000;
        counts[100] = 500;
        control.SetHistogram(std::make_shared<RawBitmapChannelHistogram>(counts), input, output);
    }

    QImage rendered() { return control.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // Needed before the simulated mouse input; tests that only draw do without it, since grab()
    // also renders a hidden widget.
    void show()
    {
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
    }
};

} // namespace

// The rules for hits and drags are first tested as plain functions with numbers. The control is
// then driven with mouse events, its signals recorded as text by Fixture, and finally its drawing
// is sampled pixel by pixel. The ranges have to be set before setHistogram(), which announces
// them.
class HistogramControlTest : public QObject {
    Q_OBJECT

private slots:
    // An arrow for level v takes presses from x = v + 6 to v + 14, both included. Input 50
    // therefore covers 56 to 64 and input 100 covers 106 to 114. Output 20 covers 26 to 34 and
    // output 24 covers 30 to 38, so x 30 to 34 lies in both.
    void partAt_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("part");
        // Input 50..100, output 20..24 (overlapping windows).
        QTest::newRow("input min left edge") << 56 << kH - 66 << int(InputMinimum);
        QTest::newRow("input min right edge") << 64 << kH - 66 << int(InputMinimum);
        QTest::newRow("left of input min") << 55 << kH - 66 << int(None);
        QTest::newRow("right of input min") << 65 << kH - 66 << int(None);
        QTest::newRow("input max v+6") << 106 << kH - 66 << int(InputMaximum);
        QTest::newRow("input max v+14") << 114 << kH - 66 << int(InputMaximum);
        QTest::newRow("input max v+15") << 115 << kH - 66 << int(None);
        QTest::newRow("input row top") << 60 << kH - 72 << int(InputMinimum);
        QTest::newRow("input row bottom") << 60 << kH - 60 << int(InputMinimum);
        QTest::newRow("above input row") << 60 << kH - 73 << int(None);
        QTest::newRow("below input row") << 60 << kH - 59 << int(None);
        QTest::newRow("above output row") << 30 << kH - 25 << int(None);
        QTest::newRow("output row top") << 30 << kH - 24 << int(OutputMinimum);
        QTest::newRow("output row bottom") << 30 << kH - 12 << int(OutputMinimum);
        QTest::newRow("below output row") << 30 << kH - 11 << int(None);
        // x 34 is the last column of the minimum's window and already inside the maximum's; the
        // minimum wins. From 35 on only the maximum is left.
        QTest::newRow("overlap takes minimum") << 34 << kH - 18 << int(OutputMinimum);
        QTest::newRow("past minimum takes maximum") << 35 << kH - 18 << int(OutputMaximum);
    }

    void partAt()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, part);
        const UInt8Range input(50, 100), output(20, 24);
        // Qualified because this slot has the same name and would otherwise be found first.
        QCOMPARE(int(HistogramModel::partAt(x, y, kH, &input, &output)), part);
    }

    void noRangeTakesNoPress()
    {
        // x 10 is where the arrow of level 0 would stand, so only the null range can be the reason
        // for None.
        QCOMPARE(int(HistogramModel::partAt(10, kH - 66, kH, nullptr, nullptr)), int(None));
        QCOMPARE(int(HistogramModel::partAt(10, kH - 18, kH, nullptr, nullptr)), int(None));
    }

    // The result is start + dx, held between 0 and the maximum for a minimum, and between the
    // minimum and 255 for a maximum. So 50 + 20 gives 70, 50 - 300 gives 0, and 100 - 300 stops at
    // 50. With a range of 0/0 the minimum cannot move at all.
    void draggedValue_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("expected");
        QTest::newRow("minimum follows") << int(InputMinimum) << 50 << 100 << 20 << 70;
        QTest::newRow("minimum stops at 0") << int(InputMinimum) << 50 << 100 << -300 << 0;
        QTest::newRow("minimum stops at maximum") << int(InputMinimum) << 50 << 100 << 300 << 100;
        QTest::newRow("maximum stops at 255") << int(OutputMaximum) << 50 << 100 << 300 << 255;
        QTest::newRow("maximum stops at minimum") << int(OutputMaximum) << 50 << 100 << -300 << 50;
        QTest::newRow("0/0 minimum up") << int(InputMinimum) << 0 << 0 << 40 << 0;
        QTest::newRow("0/0 minimum down") << int(InputMinimum) << 0 << 0 << -40 << 0;
    }

    void draggedValue()
    {
        QFETCH(int, part);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, dx);
        QFETCH(int, expected);
        const UInt8Range range{quint8(minimum), quint8(maximum)};
        // The start value is that of the end being dragged, as it stood at the press.
        const int start = part == InputMinimum || part == OutputMinimum ? minimum : maximum;
        QCOMPARE(HistogramModel::draggedValue(Part(part), start, dx, range), expected);
    }

    void setHistogramEventOrder_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("live off") << false << QStringList{"In 3 200", "Out 10 250"};
        // With live preview on, each range event is followed by its own update, so setting a
        // histogram asks for two previews.
        QTest::newRow("live on") << true << QStringList{"In 3 200", "Update", "Out 10 250", "Update"};
    }

    void setHistogramEventOrder()
    {
        QFETCH(bool, live);
        QFETCH(QStringList, expected);
        Fixture f(live);
        *f.input = UInt8Range(3, 200);
        *f.output = UInt8Range(10, 250);
        f.setHistogram();
        QCOMPARE(f.events, expected);
        // Compares pointers: the control must return the very range objects it was given.
        QCOMPARE(f.control.InputRange(), f.input);
        QCOMPARE(f.control.OutputRange(), f.output);
        f.events.clear();
        f.control.NotifyUpdatePreview();
        // Expected in both rows, so an explicit request raises Update even with live preview off.
        QCOMPARE(f.events, QStringList{"Update"});
    }

    // Dragging the input maximum: the end follows the x travel, not y; it
    // stops at the minimum; a release back at the start asks for no preview.
    void dragInputMaximum()
    {
        Fixture f(false);
        *f.input = UInt8Range(30, 255);
        f.setHistogram();
        f.show();
        f.events.clear();
        const int y = kH - 66;
        QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(265, y));
        // 55 pixels to the left of the press turn 255 into 200. The y is far below the arrow row,
        // which no longer matters once the arrow is held.
        QTest::mouseMove(&f.control, QPoint(210, y + 40));
        QCOMPARE(int(f.input->Maximum), 200);
        // 255 - 365 would be -110, so the drag stops at the minimum, 30.
        QTest::mouseMove(&f.control, QPoint(-100, y));
        QCOMPARE(int(f.input->Maximum), 30);
        QTest::mouseMove(&f.control, QPoint(1000, y));
        QCOMPARE(int(f.input->Maximum), 255);
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, QPoint(1000, y));
        // No Update at the end, because the release finds the maximum back at 255, its value at
        // the press. The extra parentheses keep the macro from splitting the braced list at its
        // commas.
        QCOMPARE(f.events, (QStringList{"In 30 200", "In 30 30", "In 30 255"}));

        f.events.clear();
        QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(265, y));
        QTest::mouseMove(&f.control, QPoint(250, y));
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, QPoint(250, y));
        // 255 - 15 is 240, which differs from the start value, so this release asks for one
        // preview. The move itself asked for none, as live preview is off.
        QCOMPARE(f.events, (QStringList{"In 30 240", "Update"}));
    }

    void releaseAtStartValueAsksNothing()
    {
        Fixture f(true);
        f.setHistogram();
        f.show();
        f.events.clear();
        const int y = kH - 18;
        // x 12 is two pixels right of the arrow's centre. Only the travel counts, so moving to 40
        // gives 28 and not 30.
        QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(12, y));
        QTest::mouseMove(&f.control, QPoint(40, y));
        QTest::mouseMove(&f.control, QPoint(12, y));
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, QPoint(12, y));
        // Both updates belong to the moves; the release adds no third one.
        QCOMPARE(f.events, (QStringList{"Out 28 255", "Update", "Out 0 255", "Update"}));
    }

    // Before any ranges: ramps but no arrows, and a press where an arrow
    // would be takes nothing.
    void withoutRanges()
    {
        Fixture f(true);
        const QImage image = f.rendered();
        QCOMPARE(image.pixel(10, kH - 55), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(265, kH - 55), qRgb(255, 255, 255));
        // The spot where an input arrow for level 0 would be painted black.
        QVERIFY(image.pixel(10, kH - 63) != qRgb(0, 0, 0));
        f.show();
        QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(10, kH - 66));
        QTest::mouseMove(&f.control, QPoint(60, kH - 66));
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, QPoint(60, kH - 66));
        QVERIFY(f.events.isEmpty());
        f.control.NotifyInputValueChanged();
        f.control.NotifyOutputValueChanged();
        // Without ranges there are no values to report, so only the live updates are raised.
        QCOMPARE(f.events, (QStringList{"Update", "Update"}));
    }

    void rendered_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRgb>("full");
        QTest::addColumn<QRgb>("bar");
        // The one row where the two colours differ: its ramps end in white while its bars are
        // black.
        QTest::newRow("RGB") << 0 << qRgb(255, 255, 255) << qRgb(0, 0, 0);
        QTest::newRow("Red") << 1 << qRgb(255, 0, 0) << qRgb(255, 0, 0);
        QTest::newRow("Green") << 2 << qRgb(0, 255, 0) << qRgb(0, 255, 0);
        QTest::newRow("Blue") << 3 << qRgb(0, 0, 255) << qRgb(0, 0, 255);
    }

    // Ramps from black to the channel colour, a full bar up to y 35, arrows black.
    void rendered()
    {
        QFETCH(int, type);
        QFETCH(QRgb, full);
        QFETCH(QRgb, bar);
        Fixture f(false, type);
        *f.input = UInt8Range(60, 200);
        f.setHistogram();
        const QImage image = f.rendered();
        // One line through the input ramp and one through the output ramp, each sampled at levels
        // 0 and 255.
        for (int y : {kH - 55, kH - 7}) {
            QCOMPARE(image.pixel(10, y), qRgb(0, 0, 0));
            QCOMPARE(image.pixel(265, y), full);
        }
        // Level 40 stands at x 50. Its bar covers y 35 to 290, which is 256 pixels for the fullest
        // count; y 33 lies above it.
        QCOMPARE(image.pixel(50, 35), bar);
        QCOMPARE(image.pixel(50, kH - 76), bar);
        QVERIFY(image.pixel(50, 33) != bar);
        // Half the fullest count: 127 + 2 above the base line.
        QCOMPARE(image.pixel(110, kH - 75 - 128), bar);
        QVERIFY(image.pixel(110, kH - 75 - 131) != bar);
        QVERIFY(image.pixel(51, kH - 80) != bar); // a level without pixels has no line
        // The arrows of levels 60 and 200 have their centres at x 70 and 210.
        QCOMPARE(image.pixel(70, kH - 63), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(210, kH - 64), qRgb(0, 0, 0));
    }
};

ZELVIN_TEST_MAIN(HistogramControlTest)
#include "tst_histogramcontrol.moc"
