/*
 * Checks what the image view paints by writing the window's and canvas's fields directly, grabbing
 * the canvas into an image and comparing or counting its pixels. Before every test a fresh window
 * gets a grey picture as large as the view, so a test changes just the fields it is about. No
 * mouse events are sent: the state a tool would leave behind is set by hand, and the tool list
 * then decides which overlay appears. Text is checked against the same string drawn onto a second
 * image.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"

#include <QComboBox>
#include <QPainter>
#include <QScrollBar>

namespace {

// Equal red and green make the grey count as no ink, while pure red differs by 255, so the
// threshold of 40 also catches blended glyph edges.
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kRed = qRgb(255, 0, 0);

using TestSupport::filled;

using TestSupport::coordinatePicture;

// Counts exact matches only, so pixels blended by anti-aliasing are left out. The area is clipped
// to the image first; one wholly outside gives 0 instead of an invalid read.
int count(const QImage& image, const QRect& area, QRgb color)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

} // namespace

// What the image view paints, read back from a grab of the real view.
class PaintTest : public QObject {
    Q_OBJECT

    winImageViewer* w = nullptr;
    CustomCanvas* canvas = nullptr;

    // RGB32 makes each pixel opaque, so it can be compared directly with the qRgb constants.
    QImage grab() { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The text as the view writes it: same font, size and baseline, alone on grey.
    QImage expectedText(const QString& text, QPointF baseline, double pointSize)
    {
        QImage image(canvas->size(), QImage::Format_RGB32);
        image.fill(kGrey);
        QPainter g(&image);
        // Starting from the canvas's own font keeps family and style the same; only the size is
        // replaced.
        QFont font = canvas->font();
        font.setPointSizeF(pointSize);
        g.setFont(font);
        g.setPen(QColor(kRed));
        g.drawText(baseline, text);
        return image;
    }
    // Red ink (pure or blended by anti-aliasing) on the grey picture.
    static bool ink(QRgb p) { return qRed(p) - qGreen(p) > 40; }
    // Inside area, actual carries red ink exactly where expected does.
    static bool sameRed(const QImage& actual, const QImage& expected, const QRect& area)
    {
        // Counts the expected ink so that two blank areas do not pass as a match.
        int inked = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (ink(actual.pixel(x, y)) != ink(expected.pixel(x, y)))
                    return false;
                inked += ink(expected.pixel(x, y));
            }
        }
        return inked > 0;
    }

private slots:
    void init()
    {
        w = TestSupport::freshMainWindow();
        canvas = w->Canvas1;
        // At zoom 1 this covers the whole view, leaving no uncovered border to confuse the colour
        // counts.
        w->mypict = filled(850, 587, kGrey);
        w->UpdateScrollbars();
    }

    void pictureIsScaledAndScrolled_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("scrollX");
        QTest::addColumn<int>("scrollY");
        QTest::newRow("zoom 1") << 1.0 << 0 << 0;
        QTest::newRow("zoom 1, scrolled") << 1.0 << 150 << 40;
        QTest::newRow("zoom 2, scrolled") << 2.0 << 10 << 6;
        QTest::newRow("zoom 3, scrolled") << 3.0 << 301 << 77;
    }
    void pictureIsScaledAndScrolled()
    {
        QFETCH(double, zoom);
        QFETCH(int, scrollX);
        QFETCH(int, scrollY);
        w->mypict = coordinatePicture(1000, 800);
        canvas->setZoomFactor(zoom);
        // The ranges must be renewed before the values are set, because a scroll bar clamps to its
        // range. At zoom 1 there are 1000 - 850 = 150 pixels to scroll, just enough for the second
        // row.
        w->UpdateScrollbars();
        w->hScrollbar->setValue(scrollX);
        w->vScrollbar->setValue(scrollY);
        // Fails early if the bar clamped the value or the window did not take it over.
        QCOMPARE(w->scrollOffsetX, scrollX);
        const QImage view = grab();
        for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(5, 3), QPoint(333, 222), QPoint(849, 586)}) {
            // The offset counts scaled pixels, so it is added before dividing. At zoom 3, scrolled
            // to (301, 77), view point (333, 222) shows picture pixel (211, 99): 634 / 3 and 299 /
            // 3, both truncated.
            const int px = int((p.x() + scrollX) / zoom);
            const int py = int((p.y() + scrollY) / zoom);
            QCOMPARE(view.pixel(p), w->mypict.pixel(px, py));
        }
    }

    void pictureEndsAtItsScaledSize()
    {
        w->mypict = filled(100, 50, kRed);
        canvas->setZoomFactor(2.5);
        const QImage view = grab();
        // 100 by 50 at zoom 2.5 covers 250 by 125 view pixels, so (249, 124) is the last one
        // painted.
        QCOMPARE(view.pixel(249, 124), kRed);
        QVERIFY(view.pixel(250, 10) != kRed);
        QVERIFY(view.pixel(10, 125) != kRed);
    }

    void tinyPictureVanishesAtLowZoom()
    {
        w->mypict = filled(4, 4, kRed);
        canvas->setZoomFactor(0.2); // 0.8 pixels: nothing to draw
        QCOMPARE(count(grab(), QRect(0, 0, 10, 10), kRed), 0);
    }

    void ruler_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("middle");
        QTest::addColumn<QPointF>("labelAt");
        // The ends (10, 20) and (40, 60) are 30 and 40 apart, which makes the length 50 and the
        // middle (25, 40). The label starts 10 to the right of it.
        QTest::newRow("zoom 1") << 1.0 << QPoint(25, 40) << QPointF(35, 40);
        // The ends scale with the zoom, but the label's gap shrinks to 10 / 2 = 5 and its font to
        // 6 points; the length stays 50 because it is measured in picture pixels.
        QTest::newRow("zoom 2") << 2.0 << QPoint(50, 80) << QPointF(55, 80);
    }
    void ruler()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, middle);
        QFETCH(QPointF, labelAt);
        canvas->setZoomFactor(zoom);
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawRuler);
        w->startX = 10;
        w->startY = 20;
        w->endX = 40;
        w->endY = 60;
        const QImage view = grab();
        QVERIFY(count(view, QRect(middle - QPoint(1, 1), QSize(3, 3)), kRed) > 0);
        // "50 px" with its baseline starting beside the middle of the steep ruler.
        const QRect label(labelAt.toPoint() + QPoint(-1, int(-20 / zoom)), QSize(int(60 / zoom), int(26 / zoom)));
        // Only a box around the label is compared, which keeps the red ruler itself out of the
        // match. At zoom 2 the box is 30 by 13 pixels from (54, 70).
        QVERIFY(sameRed(view, expectedText(QStringLiteral("50 px"), labelAt, 12 / zoom), label));
    }

    void rulerHeadsPointInward()
    {
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawRuler);
        w->startX = 100;
        w->startY = 100;
        w->endX = 200;
        w->endY = 100;
        const QImage view = grab();
        // Strokes run 10 pixels back from each tip at 150 degrees: outside the segment.
        QVERIFY(count(view, QRect(90, 93, 4, 4), kRed) > 0);
        // Ten pixels at 150 degrees are 8.66 across and 5 up or down, so the strokes end near (91,
        // 95) and (91, 105) on the left and near (209, 95) on the right.
        QVERIFY(count(view, QRect(90, 103, 4, 4), kRed) > 0);
        QVERIFY(count(view, QRect(207, 93, 4, 4), kRed) > 0);
        // A head turned the other way would leave ink here, inside the segment.
        QCOMPARE(count(view, QRect(103, 93, 5, 4), kRed), 0);
    }

    void rulerWithAnEndUnsetIsNotDrawn()
    {
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawRuler);
        w->startX = 10;
        w->startY = 20;
        // One coordinate of -1 is enough to suppress the whole ruler, although the other three are
        // valid.
        w->endX = -1;
        w->endY = 60;
        QCOMPARE(count(grab(), canvas->rect(), kRed), 0);
    }

    void rulerStaysWhenThePictureScrolls()
    {
        w->mypict = filled(2000, 2000, kGrey);
        w->UpdateScrollbars();
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawRuler);
        w->startX = 10;
        w->startY = 20;
        w->endX = 40;
        w->endY = 60;
        const QImage before = grab();
        w->hScrollbar->setValue(300);
        w->vScrollbar->setValue(100);
        // The picture is uniformly grey, so scrolling alone changes no pixel; a difference would
        // mean the ruler had moved.
        QCOMPARE(grab(), before);
    }

    void protractor()
    {
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawProtractor);
        // All three points are set up front, so clickCount alone decides how much is drawn. The
        // arms point right and up, 90 degrees apart.
        canvas->vertexX = 100;
        canvas->vertexY = 100;
        canvas->arm1X = 200;
        canvas->arm1Y = 100;
        canvas->arm2X = 100;
        canvas->arm2Y = 0;

        canvas->clickCount = 1;
        QImage view = grab();
        QCOMPARE(view.pixel(100, 100), kRed);
        // The first arm's end is already filled in but must not show while only the vertex counts
        // as clicked.
        QCOMPARE(view.pixel(200, 100), kGrey);
        QCOMPARE(view.pixel(150, 100), kGrey);

        canvas->clickCount = 2;
        view = grab();
        QCOMPARE(view.pixel(200, 100), kRed);
        QVERIFY(count(view, QRect(150, 99, 1, 3), kRed) > 0); // the first arm
        QCOMPARE(count(view, QRect(99, 20, 3, 60), kRed), 0); // no second arm yet
        QCOMPARE(count(view, QRect(108, 70, 60, 25), kRed), 0); // no angle yet

        canvas->clickCount = 3;
        view = grab();
        QVERIFY(count(view, QRect(99, 50, 3, 1), kRed) > 0); // the second arm
        QVERIFY(count(view, QRect(98, 1, 5, 3), kRed) > 0);  // its dot, half off the view
        // The label sits 10 right of and 10 above the vertex.
        const QPointF baseline(110, 90);
        QVERIFY(sameRed(view, expectedText(QStringLiteral("90.0") + QChar(0x00B0), baseline, 12),
                        QRect(106, 66, 70, 30)));
    }

    void protractorOfOppositeArmsShowsANumber()
    {
        // The cosine rounds to just below -1 here; its arc cosine would be NaN.
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawProtractor);
        canvas->vertexX = 100;
        canvas->vertexY = 100;
        canvas->arm1X = 103;
        canvas->arm1Y = 103;
        canvas->arm2X = 97;
        canvas->arm2Y = 97;
        canvas->clickCount = 3;
        QVERIFY(sameRed(grab(), expectedText(QStringLiteral("180.0") + QChar(0x00B0), QPointF(110, 90), 12),
                        QRect(106, 66, 80, 30)));
    }

    void selectionBeingDragged()
    {
        w->mypict = filled(850, 587, qRgb(255, 255, 255));
        w->popMouseAction->setCurrentIndex(CustomCanvas::Select);
        w->mSelectedRect = QRectF(300, 300, 50, 50);
        // While this is set, the band runs between start and current point, here dragged up and
        // left, and covers (50, 60) to (100, 100).
        w->mDragging = true;
        w->mStartX = 100;
        w->mStartY = 100;
        w->mCurrentX = 50;
        w->mCurrentY = 60;
        const QImage view = grab();
        // Blue laid over white keeps the blue channel at 255 and lowers red and green to 80, as an
        // opacity of 175 out of 255 gives. The tolerance of 1 allows for rounding.
        const QColor inside = view.pixelColor(75, 80);
        QVERIFY2(qAbs(inside.red() - 80) <= 1 && qAbs(inside.green() - 80) <= 1 && inside.blue() == 255,
                 qPrintable(inside.name()));
        QVERIFY(count(view, QRect(50, 60, 51, 1), qRgb(0, 0, 255)) > 10); // dashed top edge
        QCOMPARE(view.pixel(75, 120), qRgb(255, 255, 255));              // below the band
        QCOMPARE(count(view, QRect(295, 295, 60, 60), qRgb(0, 0, 255)), 0); // the old one is hidden
    }

    void finishedSelection()
    {
        w->popMouseAction->setCurrentIndex(CustomCanvas::Select);
        w->mSelectedRect = QRectF(200, 150, 100, 50);
        const QImage view = grab();
        const QRect topEdge(200, 150, 100, 1);
        const int blue = count(view, topEdge, qRgb(0, 0, 255));
        const int white = count(view, topEdge, qRgb(255, 255, 255));
        // A 100-pixel edge holds about 50 pixels of each colour; 40 leaves room for the dash phase
        // and the corners.
        QVERIFY(blue >= 40 && white >= 40); // alternating 4-pixel dashes
        // Unlike the band being dragged, a finished selection has no fill.
        QCOMPARE(view.pixel(250, 175), kGrey);
        QCOMPARE(view.pixel(150, 150), kGrey);

        w->mSelectedRect = QRectF(80, 40, 0, 0); // a click still shows
        // At least one of the nine pixels must differ from the grey, even for an empty rectangle.
        QVERIFY(count(grab(), QRect(79, 39, 3, 3), kGrey) < 9);
    }

    void otherToolsShowNoOverlay_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("Drag") << int(CustomCanvas::Drag);
        QTest::newRow("Crosshairs Only") << int(CustomCanvas::CrosshairsOnly);
        QTest::newRow("Get Pixel Row") << int(CustomCanvas::GetPixelRow);
        QTest::newRow("Get Pixel Column") << int(CustomCanvas::GetPixelColumn);
        // A combo box has index -1 when nothing is selected.
        QTest::newRow("none") << -1;
    }
    void otherToolsShowNoOverlay()
    {
        QFETCH(int, row);
        // Data for ruler, protractor and selection is all present, so only the chosen row can keep
        // the overlays away.
        w->startX = 10;
        w->startY = 20;
        w->endX = 40;
        w->endY = 60;
        canvas->vertexX = canvas->vertexY = 100;
        canvas->clickCount = 1;
        w->mSelectedRect = QRectF(200, 150, 100, 50);
        w->popMouseAction->setCurrentIndex(row);
        QCOMPARE(grab(), filled(850, 587, kGrey).convertToFormat(QImage::Format_RGB32));
    }

    void overlayWithoutAPicture()
    {
        w->mypict = QImage();
        w->popMouseAction->setCurrentIndex(CustomCanvas::DrawRuler);
        w->startX = 10;
        w->startY = 20;
        w->endX = 40;
        w->endY = 60;
        // The box surrounds (25, 40), the middle of the ruler at zoom 1.
        QVERIFY(count(grab(), QRect(24, 39, 3, 3), kRed) > 0);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated .moc has to be included after it or
// the program will not link.
ZELVIN_TEST_MAIN(PaintTest)
#include "tst_paint.moc"
