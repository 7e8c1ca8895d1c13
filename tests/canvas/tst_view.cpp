/*
 * Drives the image view with mouse events and checks the state they leave in the window and its
 * canvas: zoom, scroll position, selection, ruler, protractor and pixel profiles. A typical tool
 * test installs a picture with usePicture, picks a tool with useTool and then sends press, move
 * and release in that order. Every test starts from a fresh window, so nothing carries over. The
 * fit tests build a canvas of their own, because there the control's size has to vary.
 */
#include "testsupport.h"

#include "document/winlinechart.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/errors.h"

#include <QComboBox>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using TestSupport::filled;

} // namespace

// The image view's zoom, fit and mouse tools, driven with real mouse events.
class ViewTest : public QObject {
    Q_OBJECT

    winImageViewer* w = nullptr;
    CustomCanvas* canvas = nullptr;

    // Stores the picture directly instead of going through setPic, so no fit changes the requested
    // zoom. The scroll bars come last because their ranges depend on both picture and zoom.
    void usePicture(const QImage& picture, double zoom = 1.0)
    {
        w->mypict = picture;
        canvas->setZoomFactor(zoom);
        w->UpdateScrollbars();
    }
    void useTool(int row) { w->popMouseAction->setCurrentIndex(row); }
    void press(QPoint p) { QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, p); }
    void move(QPoint p) { QTest::mouseMove(canvas, p); }
    // A move with no button held (QTest would only move the system cursor).
    void hover(QPoint p)
    {
        // Both button arguments are NoButton, which is what tells a hover from a drag. sendEvent
        // delivers at once, so the effects can be checked right after the call.
        QMouseEvent event(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    void release(QPoint p) { QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, p); }

private slots:
    void init()
    {
        w = TestSupport::freshMainWindow();
        canvas = w->Canvas1;
        // The scroll ranges and positions expected below are worked out for this view size.
        QCOMPARE(canvas->size(), QSize(850, 587));
    }

    // ---- zoom and fit ----

    void zoomLimits_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lowest") << 0.2 << true;
        QTest::newRow("highest") << 40.0 << true;
        QTest::newRow("just below") << 0.19999 << false;
        QTest::newRow("just above") << 40.00001 << false;
        QTest::newRow("zero") << 0.0 << false;
        // NaN compares false with both limits, so a check that only refuses values below or above
        // them would let it through.
        QTest::newRow("NaN") << std::nan("") << false;
    }
    void zoomLimits()
    {
        QFETCH(double, zoom);
        QFETCH(bool, accepted);
        QCOMPARE(canvas->ZoomFactor(), 1.0); // the form's 0.0 was refused; the prompt fits at 1
        // A start value other than 1.0 shows that a refused zoom keeps the previous one rather
        // than resetting it.
        canvas->setZoomFactor(2.5);
        canvas->setZoomFactor(zoom);
        QCOMPARE(canvas->ZoomFactor(), accepted ? zoom : 2.5);
    }

    void newViewStopsAtTwenty()
    {
        CustomCanvas fresh;
        // The upper limit belongs to each canvas: a bare one refuses 30 and stays at 1, while the
        // window's own canvas accepts it.
        fresh.setZoomFactor(30.0);
        QCOMPARE(fresh.ZoomFactor(), 1.0);
        canvas->setZoomFactor(30.0);
        QCOMPARE(canvas->ZoomFactor(), 30.0);
    }

    void fit_data()
    {
        QTest::addColumn<QSize>("control");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("xScroll");
        QTest::addColumn<int>("yScroll");
        QTest::newRow("same size") << QSize(850, 587) << QSize(850, 587) << 1.0 << 0 << 0;
        // Only the width decides the zoom: 850 / 1700 = 0.5, though the height would give about
        // 0.489. The scrolls are half the difference between view and unscaled picture: (850 -
        // 1700) / 2 = -425, and (587 - 1200) / 2 = -306.5, truncated toward zero to -306.
        QTest::newRow("twice the size") << QSize(850, 587) << QSize(1700, 1200) << 0.5 << -425 << -306;
        // 851 / 100 = 8.51 enlarges the picture. The scrolls again ignore the zoom: 751 / 2 and
        // 537 / 2 truncate to 375 and 268.
        QTest::newRow("small picture") << QSize(851, 587) << QSize(100, 50) << 8.51 << 375 << 268;
        // 850 / 20000 = 0.0425 is under the lowest zoom, so the 3.0 set earlier stays, yet the
        // picture is still centred: (850 - 20000) / 2 = -9575.
        QTest::newRow("too wide to fit: zoom kept") << QSize(850, 587) << QSize(20000, 10) << 3.0 << -9575 << 288;
        // 850 / 10 = 85 is over the highest zoom, so again only the scroll changes.
        QTest::newRow("too narrow to fit: zoom kept") << QSize(850, 587) << QSize(10, 10) << 3.0 << 420 << 288;
    }
    void fit()
    {
        QFETCH(QSize, control);
        QFETCH(QSize, picture);
        QFETCH(double, zoom);
        QFETCH(int, xScroll);
        QFETCH(int, yScroll);
        CustomCanvas view;
        // Gives the bare canvas the same upper limit as the window's.
        view.MaxZoom = 40.0;
        view.resize(control);
        view.setZoomFactor(3.0);
        view.setPic(filled(picture.width(), picture.height()));
        QCOMPARE(view.ZoomFactor(), zoom);
        QCOMPARE(view.mXScroll, xScroll);
        QCOMPARE(view.mYScroll, yScroll);
        QCOMPARE(view.Pic().size(), picture);
    }

    void nullPictureIsRefused()
    {
        CustomCanvas view;
        view.resize(850, 587);
        view.setPic(filled(100, 50));
        const int xScroll = view.mXScroll;
        const double zoom = view.ZoomFactor();
        QVERIFY_THROWS_EXCEPTION(NilObjectError, view.setPic(QImage()));
        // The null picture has replaced the old one by the time the exception leaves setPic, while
        // scroll and zoom still belong to the old one.
        QVERIFY(view.Pic().isNull());
        QCOMPARE(view.mXScroll, xScroll);
        QCOMPARE(view.ZoomFactor(), zoom);
        QVERIFY_THROWS_EXCEPTION(NilObjectError, view.ScaledWidth());
    }

    void scaledSize()
    {
        CustomCanvas view;
        view.resize(500, 500);
        view.setPic(filled(333, 100));
        // Set after setPic, which fits the picture and would overwrite the zoom.
        view.setZoomFactor(1.5);
        // 333 * 1.5 = 499.5 is truncated, not rounded up.
        QCOMPARE(view.ScaledWidth(), 499);
        QCOMPARE(view.ScaledHeight(), 150);
    }

    void measuresTheCurrentPicture()
    {
        // The canvas measures the window's current picture, so assigning it is enough; setPic is
        // not involved.
        w->mypict = filled(400, 300);
        QCOMPARE(canvas->GetImageWidth(), 400);
        QCOMPARE(canvas->GetImageHeight(), 300);
        // The far edges are inclusive: 400 and 300 count although the last pixel is (399, 299).
        QVERIFY(canvas->IsPointInsideImage(400, 300));
        QVERIFY(!canvas->IsPointInsideImage(400.5, 10));
        w->mypict = QImage();
        QCOMPARE(canvas->GetImageWidth(), 0);
        // Without a picture the size is 0 by 0, which leaves the origin as the only point inside.
        QVERIFY(canvas->IsPointInsideImage(0, 0));
        QVERIFY(!canvas->IsPointInsideImage(0.5, 0));
    }

    // ---- Drag ----

    void dragMovesTheView()
    {
        usePicture(filled(2000, 2000), 2.0);
        useTool(CustomCanvas::Drag);
        canvas->mXScroll = 100;
        canvas->mYScroll = 40;
        // The key changes when the image is replaced or its data is detached, so an equal key at
        // the end shows the same pixels were used.
        const qint64 key = w->mypict.cacheKey();
        press({50, 30});
        QCOMPARE(canvas->cursor().shape(), Qt::ClosedHandCursor);
        move({60, 30});
        // Ten view pixels at zoom 2 are five scroll steps, and moving right scrolls back: 100 - 10
        // / 2 = 95.
        QCOMPARE(canvas->mXScroll, 95);
        QCOMPARE(canvas->mYScroll, 40);
        QCOMPARE(w->hScrollbar->value(), 95);
        QCOMPARE(w->scrollOffsetX, 95);
        QCOMPARE(w->scrollOffsetY, 40);
        QCOMPARE(canvas->PrevMouseX, 60);
        release({60, 30});
        QCOMPARE(canvas->cursor().shape(), Qt::OpenHandCursor);
        // Scrolling repaints from the same picture: nothing copied or converted.
        QCOMPARE(w->mypict.cacheKey(), key);
    }

    void dragStepsAtHighZoom()
    {
        usePicture(filled(2000, 2000), 4.0);
        useTool(CustomCanvas::Drag);
        canvas->mXScroll = 10;
        press({50, 50});
        move({51, 50});
        // 10 - 1 / 4 = 9.75 truncates to 9, so one pixel to the right already takes a whole step.
        QCOMPARE(canvas->mXScroll, 9);
        // Restored so that the move back starts from the same value: 10 + 1 / 4 = 10.25 truncates
        // to 10, so a single pixel to the left does not scroll.
        canvas->mXScroll = 10;
        move({50, 50});
        QCOMPARE(canvas->mXScroll, 10);
    }

    void dragStaysInTheScrollRange()
    {
        usePicture(filled(400, 300), 1.0);
        QCOMPARE(w->hScrollbar->maximum(), 0);
        useTool(CustomCanvas::Drag);
        press({100, 100});
        // Moving 80 left would scroll to 80, but the picture is smaller than the view and the
        // range is 0 to 0.
        move({20, 30});
        move({300, 400});
        QCOMPARE(canvas->mXScroll, 0);
        QCOMPARE(canvas->mYScroll, 0);
        QCOMPARE(w->scrollOffsetX, 0);
    }

    void dragContinuesFromItsOwnPosition()
    {
        usePicture(filled(2000, 2000), 2.0);
        useTool(CustomCanvas::Drag);
        canvas->mXScroll = 95;
        w->hScrollbar->setValue(500); // the user scrolled with the bar
        QCOMPARE(w->scrollOffsetX, 500);
        press({10, 10});
        move({12, 10});
        // The drag starts from the canvas's own 95, not from the bar's 500: 95 - 2 / 2 = 94. The
        // bar and the window's offset then jump to that value.
        QCOMPARE(canvas->mXScroll, 94);
        QCOMPARE(w->hScrollbar->value(), 94);
        QCOMPARE(w->scrollOffsetX, 94);
    }

    void scrollChangeOnlyOnMovingSteps()
    {
        usePicture(filled(2000, 2000), 2.0);
        useTool(CustomCanvas::Drag);
        // The spy has to exist before the moves, since it records only later emissions.
        QSignalSpy spy(canvas, &CustomCanvas::ScrollChange);
        press({50, 50});
        move({50, 50}); // at the recorded position: nothing happens
        QCOMPARE(spy.count(), 0);
        move({40, 45});
        QCOMPARE(spy.count(), 1);
        // Both arguments are 0 even though the step went 10 left and 5 up, so a receiver cannot
        // read the distance from them.
        QCOMPARE(spy.at(0).at(0).toInt(), 0);
        QCOMPARE(spy.at(0).at(1).toInt(), 0);
    }

    // ---- Select ----

    void select_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRectF>("rect");
        // The corners are sorted: the left is the smaller x, 50, the top the smaller y, 150, and
        // both sides measure 150.
        QTest::newRow("up and left") << QPoint(200, 150) << QPoint(50, 300) << QRectF(50, 150, 150, 150);
        QTest::newRow("a click") << QPoint(80, 40) << QPoint(80, 40) << QRectF(80, 40, 0, 0);
        // The selection is not clipped to the view: the left stays at -20 and the width is 100 +
        // 20 = 120.
        QTest::newRow("beyond the left edge") << QPoint(100, 100) << QPoint(-20, 50) << QRectF(-20, 50, 120, 50);
    }
    void select()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRectF, rect);
        useTool(CustomCanvas::Select);
        // An older selection is planted to show at which point it gets replaced.
        w->mSelectedRect = QRectF(1, 2, 3, 4);
        press(from);
        QVERIFY(w->mDragging);
        QCOMPARE(w->mStartX, from.x());
        if (from != to) {
            const QPoint middle = (from + to) / 2;
            move(middle);
            QCOMPARE(w->mCurrentX, middle.x());
            QCOMPARE(w->mCurrentY, middle.y());
            QCOMPARE(*w->mSelectedRect, QRectF(1, 2, 3, 4)); // the old one stays until the release
        }
        release(to);
        QVERIFY(!w->mDragging);
        QVERIFY(w->mSelectedRect.has_value());
        QCOMPARE(*w->mSelectedRect, rect);
        QCOMPARE(canvas->cursor().shape(), Qt::BitmapCursor); // the cross-hair picture
    }

    // ---- Ruler ----

    void ruler()
    {
        usePicture(filled(400, 300), 2.0);
        useTool(CustomCanvas::DrawRuler);
        press({900, 10});
        // 900 / 2 = 450 lies beyond the picture and is held at 400, the width itself rather than
        // the last pixel. Both ends start at the pressed point.
        QCOMPARE(w->startX, 400);
        QCOMPARE(w->startY, 5);
        QCOMPARE(w->endX, 400);
        QCOMPARE(w->endY, 5);
        QVERIFY(w->isDrawing);
        move({799, 601});
        // View positions become whole picture pixels: 799 / 2 = 399.5 gives 399.
        QCOMPARE(w->endX, 399);
        QCOMPARE(w->endY, 300);
        release({10, 10}); // the release point is not used
        QVERIFY(!w->isDrawing);
        QCOMPARE(w->endX, 399);
        QCOMPARE(w->endY, 300);
        QCOMPARE(w->startX, 400);
    }

    // ---- Protractor ----

    void protractor()
    {
        usePicture(filled(400, 300), 2.0);
        useTool(CustomCanvas::DrawProtractor);
        press({800, 600});
        release({800, 600});
        QCOMPARE(canvas->clickCount, 1);
        // 800 / 2 and 600 / 2 hit the far corner exactly, which still counts as inside; 801 / 2 =
        // 400.5 below does not.
        QCOMPARE(canvas->vertexX, 400.0);
        QCOMPARE(canvas->vertexY, 300.0);
        press({801, 10}); // outside the picture: ignored
        release({801, 10});
        QCOMPARE(canvas->clickCount, 1);
        press({3, 5});
        release({3, 5});
        press({10, 20});
        release({10, 20});
        QCOMPARE(canvas->clickCount, 3);
        // Unlike the ruler, the protractor keeps fractions: 3 / 2 = 1.5.
        QCOMPARE(canvas->arm1X, 1.5);
        QCOMPARE(canvas->arm1Y, 2.5);
        QCOMPARE(canvas->arm2X, 5.0);
        QCOMPARE(canvas->arm2Y, 10.0);
        // A fourth point inside starts a new protractor at it.
        press({100, 50});
        release({100, 50});
        QCOMPARE(canvas->clickCount, 1);
        QCOMPARE(canvas->vertexX, 50.0);
        QCOMPARE(canvas->vertexY, 25.0);
        // Starting over also puts the old arms back to -1, the value for a point not set.
        QCOMPARE(canvas->arm1X, -1.0);
        QCOMPARE(canvas->arm2Y, -1.0);
    }

    void protractorResetByAPointOutside()
    {
        usePicture(filled(400, 300), 1.0);
        useTool(CustomCanvas::DrawProtractor);
        for (QPoint p : {QPoint(10, 10), QPoint(20, 10), QPoint(10, 20)}) {
            press(p);
            release(p);
        }
        QCOMPARE(canvas->clickCount, 3);
        // A point outside is ignored while points are still being collected, but once all three
        // are set it clears them.
        press({500, 10});
        release({500, 10});
        QCOMPARE(canvas->clickCount, 0);
        for (double v : {canvas->vertexX, canvas->vertexY, canvas->arm1X, canvas->arm1Y, canvas->arm2X, canvas->arm2Y})
            QCOMPARE(v, -1.0);
    }

    // ---- Crosshairs only ----

    void crosshairsOnlyChangesNothing()
    {
        usePicture(filled(2000, 2000), 1.0);
        // A fresh window already has this tool selected, so no useTool call is needed.
        QCOMPARE(w->popMouseAction->currentIndex(), int(CustomCanvas::CrosshairsOnly));
        press({30, 40});
        move({70, 90});
        release({70, 90});
        // The press records its position, but the later move to (70, 90) does not update it.
        QCOMPARE(canvas->PrevMouseX, 30);
        QCOMPARE(canvas->PrevMouseY, 40);
        QVERIFY(!w->mSelectedRect.has_value());
        QVERIFY(!w->mDragging);
        QCOMPARE(w->startX, -1);
        QCOMPARE(canvas->clickCount, 0);
        QCOMPARE(canvas->mXScroll, 0);
        QCOMPARE(w->scrollOffsetX, 0);
    }

    // ---- Pixel row and column ----

    void pixelRowAndColumn()
    {
        QImage picture = filled(60, 50, qRgb(255, 255, 255));
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, 37, qRgb(128, 128, 128));
        // Drawn after the grey row, so the crossing at (12, 37) ends up red and gives the row a
        // value that stands out.
        for (int y = 0; y < 50; ++y)
            picture.setPixel(12, y, qRgb(255, 0, 0));
        usePicture(picture, 1.0);

        useTool(CustomCanvas::GetPixelRow);
        hover({5, 37}); // the read-out records the pixel under the pointer
        press({5, 37});
        release({5, 37});
        QCOMPARE(w->ScanLineSelected, 37);
        QCOMPARE(w->ScanLine.size(), 60);
        // Compared with == because QCOMPARE's fuzzy comparison of doubles would also accept 128.
        QVERIFY(w->ScanLine.at(0) == 127.99999999999999);
        QVERIFY(w->ScanLine.at(12) == 76.5);
        // The profile is charted in its own window.
        QVERIFY(winLineChart::existing());
        QVERIFY(winLineChart::existing()->isVisible());
        QCOMPARE(winLineChart::existing()->windowTitle(), QStringLiteral("Zelvin OCR - Image Line Chart"));
        delete winLineChart::existing();

        useTool(CustomCanvas::GetPixelColumn);
        hover({12, 3});
        press({12, 3});
        release({12, 3});
        QCOMPARE(w->ScanColumnSelected, 12);
        QCOMPARE(w->ScanLine.size(), 50);
        QVERIFY(w->ScanLine.at(3) == 76.5);

        // Off the picture the read-out leaves 0: row 0 is charted.
        useTool(CustomCanvas::GetPixelRow);
        hover({700, 500});
        press({700, 500});
        release({700, 500});
        QCOMPARE(w->ScanLineSelected, 0);
        QCOMPARE(w->ScanLine.size(), 60);
        QVERIFY(w->ScanLine.at(0) == 255.0);
    }

    void profileOfARowNoLongerThere()
    {
        usePicture(filled(60, 50), 1.0);
        // Has to come before the picture is swapped: row 45 exists in the 50 rows of this one but
        // not in the 10 of the next.
        hover({5, 45});
        QCOMPARE(w->PointerImgY, 45);
        w->mypict = filled(10, 10); // the picture changed since the pointer moved
        useTool(CustomCanvas::GetPixelRow);
        press({5, 45});
        release({5, 45});
        // The chosen row is stored even though no profile can be read for it.
        QCOMPARE(w->ScanLineSelected, 45);
        QVERIFY(w->ScanLine.isEmpty());
        w->mypict = QImage();
        w->GetScanColumn(0);
        QVERIFY(w->ScanLine.isEmpty());
    }

    void changingToolsKeepsTheirData()
    {
        usePicture(filled(400, 300), 1.0);
        useTool(CustomCanvas::DrawRuler);
        press({10, 10});
        move({50, 10});
        release({50, 10});
        useTool(CustomCanvas::Select);
        useTool(CustomCanvas::DrawRuler);
        // Ruler coordinates survive a change to another tool and back.
        QCOMPARE(w->startX, 10);
        QCOMPARE(w->endX, 50);
    }
};

ZELVIN_TEST_MAIN(ViewTest)
#include "tst_view.moc"
