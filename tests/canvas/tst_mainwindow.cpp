/*
 * Drives a real main window through synthetic mouse, wheel, drag and drop events and checks what
 * its widgets, public fields and dialogs show afterwards. Before each test init() clears the
 * recorded dialogs and messages and builds a new window, so the tests share only the temporary
 * folder. Small helpers send events straight to the canvas with sendEvent, which returns after the
 * handlers have run, so results can be compared on the next line. Tests named with a _data twin
 * run once per row of that table. Answers for file dialogs must be queued in TestSupport::ui()
 * before the action that opens the dialog is triggered.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/savelocation.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QBuffer>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <Magick++.h>

namespace {

using TestSupport::filled;

using TestSupport::coordinatePicture;

// A drag that says it carries a picture but hands over none.
class EmptyPictureData : public QMimeData {
public:
    QStringList formats() const override { return {QStringLiteral("application/x-qt-image")}; }
    // hasImage() only asks for this format, so it reports true although retrieveData() then yields
    // an invalid variant. Both overrides must name the same format or the drag would contradict
    // itself in a second way.
    bool hasFormat(const QString& type) const override { return type == QLatin1String("application/x-qt-image"); }

protected:
    // An invalid QVariant converts to a null QImage, which is what the drop handler ends up with.
    QVariant retrieveData(const QString&, QMetaType) const override { return {}; }
};

// A drag from another program: the picture comes encoded and is decoded as
// the platform decodes it.
class EncodedPictureData : public QMimeData {
public:
    explicit EncodedPictureData(QByteArray png) : m_png(std::move(png)) {}
    QStringList formats() const override { return {QStringLiteral("application/x-qt-image")}; }
    bool hasFormat(const QString& type) const override { return type == QLatin1String("application/x-qt-image"); }

protected:
    // Decoding happens at the moment the receiver asks for the data, inside the drop. Qt's
    // allocation limit for image reading therefore applies to this call; a refused or broken
    // picture comes out as a null QImage.
    QVariant retrieveData(const QString&, QMetaType) const override { return QImage::fromData(m_png, "PNG"); }

private:
    QByteArray m_png;
};

// While it lives, the image library may hold only this many bytes of pixels.
class LibraryMemory {
public:
    // The old limits are read in the initialiser list, before the body overwrites them. Both kinds
    // are lowered because the library can turn to mapped memory once its heap limit is used up.
    // Each limit gets the full figure.
    explicit LibraryMemory(qint64 bytes)
        : m_memory(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource)),
          m_map(MagickLib::GetMagickResourceLimit(MagickLib::MapResource))
    {
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, bytes);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource, bytes);
    }
    // The limits are global to the process, so they have to go back before another test loads a
    // picture. Doing it here covers early exits from the scope too.
    ~LibraryMemory()
    {
        MagickLib::SetMagickResourceLimit(MagickLib::MemoryResource, m_memory);
        MagickLib::SetMagickResourceLimit(MagickLib::MapResource, m_map);
    }
    // A copy would put the old limits back when it died, while the first object was still meant to
    // hold them down.
    LibraryMemory(const LibraryMemory&) = delete;
    LibraryMemory& operator=(const LibraryMemory&) = delete;

private:
    // Limits in force before construction, written back by the destructor.
    qint64 m_memory;
    qint64 m_map;
};

// Object names of the actions that ImageIsLoaded() enables and ImageIsNotLoaded() disables, looked
// up through item(). FileLoad and EditPaste are left out because documentItems() expects them to
// keep their state.
const char* const kDocumentItems[] = {"FileSave", "FileSaveAs", "FileExporttoPDF", "FileReload", "FilePrint",
                                      "EditPasteSelection", "EditCopyImage", "EditCopySelection", "EditUndo",
                                      "EditCropToSelection"};

} // namespace

// The main window's view handlers: scrollbars, zoom slider and wheel, pointer
// read-out, drops, the document items and the busy label.
class MainWindowViewTest : public QObject {
    Q_OBJECT

    winImageViewer* w = nullptr;
    // Canvas of the window in w. Whoever replaces w must fetch this again, or the event helpers go
    // on addressing the former window's canvas.
    CustomCanvas* canvas = nullptr;
    // Lives as long as the test object, so files written by one test are still there in the next;
    // several tests reuse the name a.png.
    QTemporaryDir dir;

    // Puts a picture in place without opening or dropping it, so title, size label and file name
    // are not part of the set-up. UpdateScrollbars() comes last because the ranges depend on both
    // picture size and zoom.
    void usePicture(const QImage& picture, double zoom = 1.0)
    {
        w->mypict = picture;
        canvas->setZoomFactor(zoom);
        w->UpdateScrollbars();
    }
    // The position is in canvas coordinates. The event goes directly to the canvas, so points
    // outside its 850 x 587 area are delivered as well.
    void hover(QPoint p)
    {
        QMouseEvent event(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // Only the angle delta carries the turn; the pixel delta stays empty. One notch of an ordinary
    // wheel is 120 units.
    void wheel(QPoint angleDelta)
    {
        const QPointF at(100, 100);
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &event);
    }
    // Returns whether the view took the drag. The event starts out ignored, so the answer is true
    // only when a handler accepts it.
    bool dragEnter(const QMimeData& data)
    {
        QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
        return event.isAccepted();
    }
    // As a real drag does: the view first takes the drag in, then the drop.
    void drop(const QMimeData& data)
    {
        // The answer is dropped on purpose: the drop event follows even when the view refused the
        // drag, which lets remoteUrlIsRefused() test the drop itself.
        dragEnter(data);
        QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    void dropPicture(const QImage& picture)
    {
        QMimeData data;
        data.setImageData(picture);
        drop(data);
    }
    // The URLs keep the order of the list, which matters when only the first one is opened.
    void dropFiles(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        drop(data);
    }
    QString pictureFile(const QString& name, const QImage& picture)
    {
        return TestSupport::writePicture(dir.filePath(name), picture);
    }
    // Gives null if the window has no action of that name. The lookup runs afresh each time, so it
    // follows w when the window is replaced.
    QAction* item(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    // A file that cannot be opened gives an empty array.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions, which would otherwise fail
    // one by one for lack of a folder.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void init()
    {
        // Messages, recorded dialog calls and queued answers must be cleared before the window is
        // built, so that the counts in a test start from zero.
        TestSupport::resetUi();
        w = TestSupport::freshMainWindow();
        canvas = w->Canvas1;
        // Expected scrollbar ranges throughout the tests are derived from this size: picture size
        // times zoom, minus 850 across or 587 down. With another layout the numbers in the tables
        // would no longer hold.
        QCOMPARE(canvas->size(), QSize(850, 587));
    }

    // ---- scrollbars ----

    void scrollbarMaxima_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::newRow("smaller than the view") << QSize(400, 300) << 1.0 << 0 << 0;
        // Across 1000 * 1.5 = 1500, minus 850 leaves 650; down 400 * 1.5 = 600, minus 587 leaves
        // 13.
        QTest::newRow("zoom 1.5") << QSize(1000, 400) << 1.5 << 650 << 13;
        // 1001 * 1.234 = 1235.234 is cut to 1235 before 850 is taken off, giving 385. The height
        // of 12 zoomed pixels fits, so the vertical range is 0.
        QTest::newRow("truncated") << QSize(1001, 10) << 1.234 << 385 << 0;
    }
    void scrollbarMaxima()
    {
        QFETCH(QSize, picture);
        QFETCH(double, zoom);
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        usePicture(filled(picture.width(), picture.height()), zoom);
        QCOMPARE(w->hScrollbar->maximum(), horizontal);
        QCOMPARE(w->vScrollbar->maximum(), vertical);
        // A maximum that came out negative must not drag the minimum below 0.
        QCOMPARE(w->hScrollbar->minimum(), 0);
        QCOMPARE(w->vScrollbar->minimum(), 0);
    }

    // A null picture makes UpdateScrollbars() leave the ranges as they were. Had it used the old
    // width at the new zoom, the horizontal maximum would be 1000 * 2 - 850 = 1150 instead of the
    // earlier 150.
    void noPictureLeavesTheScrollbars()
    {
        usePicture(filled(1000, 700));
        w->mypict = QImage();
        canvas->setZoomFactor(2.0);
        w->UpdateScrollbars();
        QCOMPARE(w->hScrollbar->maximum(), 150);
        QCOMPARE(w->vScrollbar->maximum(), 113);
    }

    void scrollbarsMoveTheOffsets()
    {
        usePicture(filled(2000, 2000));
        w->hScrollbar->setValue(37);
        QCOMPARE(w->scrollOffsetX, 37);
        QCOMPARE(w->scrollOffsetY, 0);
        w->vScrollbar->setValue(12);
        QCOMPARE(w->scrollOffsetY, 12);
        // Zooming recomputes the ranges but keeps the offsets.
        w->sldZoom->setValue(150);
        QCOMPARE(w->scrollOffsetX, 37);
        // 2000 * 1.5 - 850 = 2150. The offset of 37 still lies within the new range, so nothing
        // forces it to change.
        QCOMPARE(w->hScrollbar->maximum(), 2150);
    }

    // ---- zoom slider, 100 % and wheel ----

    void zoomSlider_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("label");
        QTest::newRow("down to 20") << 100 << 20 << 0.2 << QStringLiteral("20%");
        // The slider itself may go below 20, but the zoom and its label then stay at the last
        // accepted value.
        QTest::newRow("below 20 is refused") << 20 << 19 << 0.2 << QStringLiteral("20%");
        // A refused value is not rounded up to 20: going from 30 to 10 leaves the zoom at 0.3.
        QTest::newRow("a page below 20") << 30 << 10 << 0.3 << QStringLiteral("30%");
        QTest::newRow("top") << 100 << 500 << 5.0 << QStringLiteral("500%");
    }
    void zoomSlider()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, zoom);
        QFETCH(QString, label);
        usePicture(filled(3000, 2000));
        w->sldZoom->setValue(from);
        w->sldZoom->setValue(to);
        QCOMPARE(canvas->ZoomFactor(), zoom);
        QCOMPARE(w->lblZoom->text(), label);
        // The same rule as in scrollbarMaxima(): at 500% it gives 15000 - 850 = 14150, at 20% 600
        // - 850 is negative and becomes 0. In the refused rows the range must match the zoom kept,
        // not the slider.
        QCOMPARE(w->hScrollbar->maximum(), std::max(0, int(zoom * 3000) - 850));
    }

    // Starting from 250% makes the click do real work; slider, canvas zoom and label must come
    // back to 100% together.
    void actualSize()
    {
        w->sldZoom->setValue(250);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("250%"));
        QTest::mouseClick(w->btnSet1to1, Qt::LeftButton);
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(canvas->ZoomFactor(), 1.0);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("100%"));
    }

    void wheel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<int>("slider");
        QTest::addColumn<double>("zoom");
        // Qt counts a turn away from the user as positive: that zooms in.
        QTest::newRow("away from the user") << 100 << QPoint(0, 120) << 101 << 1.01;
        // Only the sign of the vertical turn counts, not its size: 3 units move the slider by one,
        // just as 120 do.
        QTest::newRow("a small turn away") << 100 << QPoint(0, 3) << 101 << 1.01;
        QTest::newRow("toward the user") << 100 << QPoint(0, -120) << 99 << 0.99;
        QTest::newRow("a big turn is one step") << 100 << QPoint(0, -960) << 99 << 0.99;
        // A vertical delta of 0 must not be taken for a turn in either direction.
        QTest::newRow("sideways only") << 100 << QPoint(120, 0) << 100 << 1.0;
        // The slider moves on to 19 while the zoom remains 0.2, since the lower bound is applied
        // to the zoom and not to the slider.
        QTest::newRow("below the lowest zoom") << 20 << QPoint(0, -120) << 19 << 0.2;
    }
    void wheel()
    {
        QFETCH(int, start);
        QFETCH(QPoint, angleDelta);
        QFETCH(int, slider);
        QFETCH(double, zoom);
        w->sldZoom->setValue(start);
        wheel(angleDelta);
        QCOMPARE(w->sldZoom->value(), slider);
        QCOMPARE(canvas->ZoomFactor(), zoom);
    }

    // ---- pointer read-out and cursor ----

    void readOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("pixel"); // (-1, -1): not over the picture
        const QSize small(600, 400);
        const QSize large(2000, 1400);
        QTest::newRow("top left") << small << 1.0 << QPoint(0, 0) << QPoint(0, 0) << QPoint(0, 0);
        // The scroll offset is added before dividing by the zoom: (5 + 10) / 2 = 7.5 is cut to 7,
        // and 3 / 2 to 1.
        QTest::newRow("zoom 2, scrolled") << small << 2.0 << QPoint(10, 0) << QPoint(5, 3) << QPoint(7, 1);
        QTest::newRow("zoom 3 truncates") << small << 3.0 << QPoint(0, 0) << QPoint(8, 8) << QPoint(2, 2);
        // Below 100% one view pixel covers several picture pixels: (300 + 40) / 0.5 = 680 and (100
        // + 20) / 0.5 = 240.
        QTest::newRow("zoom 0.5, scrolled") << large << 0.5 << QPoint(40, 20) << QPoint(300, 100) << QPoint(680, 240);
        QTest::newRow("last column") << small << 1.0 << QPoint(0, 0) << QPoint(599, 10) << QPoint(599, 10);
        // Columns run from 0 to 599, so 600 already counts as outside; together with the row above
        // this pins the edge exactly.
        QTest::newRow("one past the last column") << small << 1.0 << QPoint(0, 0) << QPoint(600, 10) << QPoint(-1, -1);
        QTest::newRow("below the picture") << small << 1.0 << QPoint(0, 0) << QPoint(10, 500) << QPoint(-1, -1);
    }
    void readOut()
    {
        QFETCH(QSize, size);
        QFETCH(double, zoom);
        QFETCH(QPoint, scroll);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, pixel);
        usePicture(coordinatePicture(size.width(), size.height()), zoom);
        w->hScrollbar->setValue(scroll.x());
        w->vScrollbar->setValue(scroll.y());
        // A scrollbar clamps values beyond its maximum, and the expected pixel would then be wrong
        // for a reason unrelated to the read-out. At zoom 0.5 the large picture allows 1000 - 850
        // = 150, enough for 40.
        QCOMPARE(w->scrollOffsetX, scroll.x());
        // Neither the old value nor zero by chance: starting at 5 shows that leaving the picture
        // really resets both fields to 0.
        w->PointerImgX = w->PointerImgY = 5;
        hover(pointer);
        if (pixel.x() < 0) {
            QCOMPARE(w->lblStatusLine->text(), QStringLiteral("Pixel X = , Y = , RGB = ( , )"));
            QCOMPARE(w->PointerImgX, 0);
            QCOMPARE(w->PointerImgY, 0);
            return;
        }
        // The colour is read from the unzoomed picture, at the pixel the pointer was mapped to.
        const QRgb c = w->mypict.pixel(pixel);
        QCOMPARE(w->lblStatusLine->text(), QStringLiteral("Pixel X = %1, Y = %2, RGB = (%3, %4, %5)")
                                               .arg(pixel.x()).arg(pixel.y())
                                               .arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)));
        QCOMPARE(w->PointerImgX, pixel.x());
        QCOMPARE(w->PointerImgY, pixel.y());
    }

    void readOutGivesTheColour()
    {
        QImage picture = filled(100, 100);
        picture.setPixel(12, 7, qRgba(255, 0, 128, 40)); // alpha is not shown
        usePicture(picture);
        hover({12, 7});
        QCOMPARE(w->lblStatusLine->text(), QStringLiteral("Pixel X = 12, Y = 7, RGB = (255, 0, 128)"));
    }

    // No picture is set here. A new window already holds one of its own in mypict, and the
    // read-out works on it like on a loaded picture; its pixel at (5, 5) is white.
    void readOutOfThePrompt()
    {
        hover({5, 5});
        QCOMPARE(w->lblStatusLine->text(), QStringLiteral("Pixel X = 5, Y = 5, RGB = (255, 255, 255)"));
    }

    void cursorFollowsTheTool_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("shape");
        QTest::newRow("Drag") << 0 << int(Qt::OpenHandCursor);
        for (int row = 1; row <= 6; ++row)
            QTest::addRow("row %d", row) << row << int(Qt::BitmapCursor);
        // With no tool selected the handler leaves the cursor alone, so the wait cursor set at the
        // start of the test must survive.
        QTest::newRow("no row") << -1 << int(Qt::WaitCursor);
    }
    void cursorFollowsTheTool()
    {
        QFETCH(int, row);
        QFETCH(int, shape);
        canvas->setCursor(Qt::WaitCursor);
        w->popMouseAction->setCurrentIndex(row);
        hover({900, 900}); // off the picture: the cursor does not depend on the read-out
        QCOMPARE(int(canvas->cursor().shape()), shape);
        if (shape == Qt::BitmapCursor) {
            const QPixmap pixmap = canvas->cursor().pixmap();
            // The tool has to act at the centre of its cursor picture, whatever size that picture
            // has.
            QCOMPARE(canvas->cursor().hotSpot(), QPoint(pixmap.width() / 2, pixmap.height() / 2));
        }
    }

    // Leaving takes away only the cursor. The status line and the last picture position stay as
    // the hover at (10, 20) left them.
    void leavingRestoresThePointer()
    {
        w->popMouseAction->setCurrentIndex(CustomCanvas::Drag);
        hover({10, 20});
        // Qt sets this attribute while a widget has a cursor of its own; unsetting the cursor
        // clears it and the parent's cursor applies again.
        QVERIFY(canvas->testAttribute(Qt::WA_SetCursor));
        const QString status = w->lblStatusLine->text();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas, &leave);
        QVERIFY(!canvas->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(w->lblStatusLine->text(), status);
        QCOMPARE(w->PointerImgX, 10);
        QCOMPARE(w->PointerImgY, 20);
    }

    // ---- drops ----

    void dropsThatComeIn()
    {
        QMimeData picture;
        picture.setImageData(filled(10, 10));
        QVERIFY(dragEnter(picture));
        QMimeData file;
        // No such file is written. The drag is accepted because the URL is local; neither its
        // existence nor its extension is looked at until the drop.
        file.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("any.xyz")))});
        QVERIFY(dragEnter(file));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
        QVERIFY(!dragEnter(remote));
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!dragEnter(text));
    }

    void droppedFileOpens()
    {
        const QString path = pictureFile(QStringLiteral("b.png"), filled(300, 200, qRgb(10, 20, 30)));
        // Away from 100% first, so that the checks below show opening a file resets slider, zoom
        // and label.
        w->sldZoom->setValue(250);
        dropFiles({path});
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        QCOMPARE(w->mypict.size(), QSize(300, 200));
        QCOMPARE(w->mypict.pixel(5, 5), qRgb(10, 20, 30));
        QCOMPARE(w->OriginalFile, path);
        QCOMPARE(w->ImageWidth, 300);
        QCOMPARE(w->ImageHeight, 200);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = b.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 300, Height: 200"));
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(canvas->ZoomFactor(), 1.0);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("100%"));
        QVERIFY(item("FileSave")->isEnabled());
        QVERIFY(w->lblWorking->isHidden());
    }

    void onlyTheFirstOfSeveralFiles()
    {
        const QString first = pictureFile(QStringLiteral("first.png"), filled(30, 20));
        const QString second = pictureFile(QStringLiteral("second.png"), filled(40, 50));
        dropFiles({first, second, second});
        QCOMPARE(w->OriginalFile, first);
        QCOMPARE(w->mypict.size(), QSize(30, 20));
    }

    // Separates what a dropped picture replaces from what it leaves. Picture, sizes, canvas zoom
    // and scroll position are renewed; slider, zoom label, file name and undo picture are kept.
    // The title goes on naming the file dropped earlier.
    void droppedPictureAfterAFile()
    {
        const QString path = pictureFile(QStringLiteral("a.png"), filled(900, 900));
        dropFiles({path});
        const QImage undo = filled(3, 3);
        // A small picture that differs from both documents, so that a drop touching the undo state
        // would show up.
        w->UndoMypict = undo;
        w->sldZoom->setValue(250);
        canvas->mXScroll = 17;
        QImage picture = coordinatePicture(640, 480);
        dropPicture(picture);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict.size(), QSize(640, 480));
        QCOMPARE(w->mypict.pixel(300, 200), picture.pixel(300, 200));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = a.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 640, Height: 480"));
        QCOMPARE(w->ImageWidth, 640);
        QCOMPARE(w->ImageHeight, 480);
        QCOMPARE(canvas->ZoomFactor(), 1.0);
        QCOMPARE(w->sldZoom->value(), 250);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("250%"));
        QCOMPARE(canvas->mXScroll, 0);
        QCOMPARE(canvas->mYScroll, 0);
        QCOMPARE(w->OriginalFile, path);
        QCOMPARE(w->UndoMypict, undo);
        // 640 x 480 fits into 850 x 587 at zoom 1, so the ranges left by the 900 x 900 file have
        // to shrink to 0.
        QCOMPARE(w->hScrollbar->maximum(), 0);
        QCOMPARE(w->vScrollbar->maximum(), 0);
    }

    // With no file dropped before, the title carries no name, yet the size fields and scroll
    // ranges follow the picture: 1000 - 850 = 150 and 700 - 587 = 113.
    void droppedPictureBeforeAnyFile()
    {
        dropPicture(filled(1000, 700, qRgb(1, 2, 3)));
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        QCOMPARE(w->mypict.size(), QSize(1000, 700));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 1000, Height: 700"));
        QCOMPARE(w->ImageWidth, 1000);
        QCOMPARE(w->hScrollbar->maximum(), 150);
        QCOMPARE(w->vScrollbar->maximum(), 113);
        // A picture from a drop enables nothing.
        QVERIFY(!item("FileSave")->isEnabled());
    }

    // Dropped picture data is no file's content: Save asks for a name instead
    // of replacing the file opened before, and Reload has nothing to read.
    void droppedPictureNeverReplacesTheOpenedFile()
    {
        const QString path = pictureFile(QStringLiteral("a.png"), coordinatePicture(90, 60));
        const QByteArray bytes = contents(path);
        TestSupport::ui().openAnswers << path;
        item("FileLoad")->trigger();
        QCOMPARE(w->OriginalFile, path);
        dropPicture(filled(40, 30, qRgb(200, 10, 10)));

        // No answer is queued for the save dialog, so it is asked once and nothing gets written;
        // the unchanged bytes prove the old file was not used as the target.
        item("FileSave")->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QCOMPARE(contents(path), bytes);
        item("FileReload")->trigger();
        QCOMPARE(w->mypict.size(), QSize(40, 30));
        QCOMPARE(w->mypict.pixel(5, 5), qRgb(200, 10, 10));
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join('|')));
        QVERIFY(w->lblWorking->isHidden());

        // Once the user has named a file, it is the document's file again.
        const QString chosen = dir.filePath(QStringLiteral("dropped.png"));
        TestSupport::ui().saveAnswers << chosen;
        item("FileSave")->trigger();
        QCOMPARE(QImage(chosen).pixel(5, 5), qRgb(200, 10, 10));
        QCOMPARE(contents(path), bytes);
        // Blackening the picture in memory makes the reload visible: the red can come back only
        // from the file just saved.
        w->mypict.fill(qRgb(0, 0, 0));
        item("FileReload")->trigger();
        QCOMPARE(w->mypict.pixel(5, 5), qRgb(200, 10, 10));
        QCOMPARE(TestSupport::ui().saveCalls.size(), 2);
    }

    // After a dropped picture, Save and Save As offer the name the title
    // shows, however the file before it was opened.
    void droppedPictureIsOfferedUnderItsTitle_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<bool>("titleNamesTheFile");
        // The title names a file only if it came through Open or a drop. One given on the command
        // line sets OriginalFile too, but after a picture drop the title is plain and the dialogs
        // offer the untitled name.
        QTest::newRow("command line") << "command line" << false;
        QTest::newRow("Open") << "Open" << true;
        QTest::newRow("dropped file") << "dropped file" << true;
    }
    void droppedPictureIsOfferedUnderItsTitle()
    {
        QFETCH(QString, opening);
        QFETCH(bool, titleNamesTheFile);
        const QString path = pictureFile(QStringLiteral("a.png"), coordinatePicture(90, 60));
        if (opening == QLatin1String("command line")) {
            // This replaces the window made by init(), so the canvas pointer has to be renewed
            // before dropPicture() sends events to it.
            w = TestSupport::freshMainWindow({path});
            canvas = w->Canvas1;
        } else if (opening == QLatin1String("Open")) {
            TestSupport::ui().openAnswers << path;
            item("FileLoad")->trigger();
        } else {
            dropFiles({path});
        }
        QCOMPARE(w->OriginalFile, path);
        dropPicture(filled(40, 30, qRgb(200, 10, 10)));

        const QString title = titleNamesTheFile ? QStringLiteral("Zelvin OCR - Image Name = a.png")
                                                : QStringLiteral("Zelvin OCR");
        const QString offered = titleNamesTheFile ? path : SaveLocation::suggestedPath(QStringLiteral("Untitled.png"));
        QCOMPARE(w->windowTitle(), title);
        // The dialog gets no answer here, so the document stays unnamed and Save As must offer the
        // same path as Save.
        item("FileSave")->trigger();
        item("FileSaveAs")->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 2);
        QCOMPARE(TestSupport::ui().saveCalls[0].directory, offered);
        QCOMPARE(TestSupport::ui().saveCalls[1].directory, offered);
        QCOMPARE(w->windowTitle(), title);
    }

    void transparentPartsOfADroppedPictureStayTransparent()
    {
        QImage picture = filled(20, 20, qRgba(0, 0, 0, 0));
        // An opaque pixel passes through premultiplication unchanged, so its colour can be
        // compared exactly after the conversion back to plain ARGB.
        picture.setPixel(3, 4, qRgb(9, 8, 7));
        dropPicture(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(w->mypict.format(), QImage::Format_ARGB32);
        QCOMPARE(qAlpha(w->mypict.pixel(0, 0)), 0);
        QCOMPARE(w->mypict.pixel(3, 4), qRgb(9, 8, 7));
    }

    void droppedPictureTooLarge_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        // Just 40000 pixels in total, so only the limit per side can refuse it.
        QTest::newRow("too wide") << QSize(40000, 1)
                                  << QStringLiteral("The picture is 40000 x 1 pixels; pictures larger than "
                                                    "32767 pixels on a side cannot be opened.");
        // Each side is well under 32767, so only the total counts: 16385 * 16385 = 268,468,225
        // pixels, shown as 268.5.
        QTest::newRow("over the pixel budget")
            << QSize(16385, 16385)
            << QStringLiteral("The picture is 16385 x 16385 pixels (268.5 megapixels); pictures larger than "
                              "268.4 megapixels cannot be opened.");
    }

    // Refused as opening refuses a file of that size; the document stays.
    void droppedPictureTooLarge()
    {
        QFETCH(QSize, size);
        QFETCH(QString, message);
        const QImage before = w->mypict;
        const QString title = w->windowTitle();
        // One bit a pixel: the size without the memory of a full picture.
        QImage dropped(size, QImage::Format_Mono);
        QVERIFY(!dropped.isNull());
        dropped.fill(1);
        dropPicture(dropped);
        QCOMPARE(TestSupport::ui().messages, QStringList{message});
        QCOMPARE(w->mypict, before);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->ImageWidth, before.width());
    }

    // Picture data another program hands over encoded is decoded here: one
    // far beyond Qt's default 128 MB cap, but within the program's limits,
    // becomes the document.
    void largeEncodedPictureDropped()
    {
        // 9000 * 4000 pixels at 4 bytes each are 144,000,000 bytes, about 137 MB in units of 1024
        // * 1024 and so over the cap, while 36 megapixels stay far below the program's 268.4.
        QImage picture(9000, 4000, QImage::Format_RGB32);
        picture.fill(qRgb(10, 120, 230));
        // Marks the very last pixel. PNG is lossless, so finding this colour after the drop shows
        // the picture was decoded to its end.
        picture.setPixel(8999, 3999, qRgb(1, 2, 3));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG", 0));
        EncodedPictureData data(buffer.data());
        drop(data);
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QCOMPARE(w->mypict.size(), QSize(9000, 4000));
        QCOMPARE(w->mypict.pixel(0, 0), qRgb(10, 120, 230));
        QCOMPARE(w->mypict.pixel(8999, 3999), qRgb(1, 2, 3));
        QCOMPARE(w->ImageWidth, qint64(9000));
    }

    void dropAnnouncingAPictureButGivingNone()
    {
        const QImage before = w->mypict;
        const QString size = w->lblHeightWidth->text();
        EmptyPictureData data;
        // Confirms the premise: the data must claim a picture, otherwise the drop would be turned
        // away before the handler asks for one.
        QVERIFY(data.hasImage());
        drop(data);
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("NIL")});
        QCOMPARE(w->mypict, before);
        QCOMPARE(w->lblHeightWidth->text(), size);
        QCOMPARE(w->ImageWidth, before.width());
    }

    // A file that fails to load leaves picture and OriginalFile untouched, but its name is
    // remembered apart from them as the last one dropped.
    void droppedFileThatIsNoPicture()
    {
        const QString path = pictureFile(QStringLiteral("good.png"), filled(50, 60));
        dropFiles({path});
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("just some words\n");
        file.close();
        const QImage before = w->mypict;
        dropFiles({notes});
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Failed to load image.")});
        QCOMPARE(w->mypict, before);
        QCOMPARE(w->OriginalFile, path);
        QVERIFY(w->lblWorking->isHidden());
        // The failed file is still the one last dropped: a picture drop names it.
        dropPicture(filled(10, 10));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = notes.txt"));
    }

    // The memory for a dropped file's picture cannot be had: the drop says so
    // in its own words, and the document stays as it was.
    void droppedFileWithoutMemory()
    {
        const QString kept = pictureFile(QStringLiteral("kept.png"), filled(30, 20, qRgb(4, 5, 6)));
        dropFiles({kept});
        const QImage before = w->mypict;
        // Written before the limit is lowered, so that only loading the file runs short of memory.
        const QString path = pictureFile(QStringLiteral("large.png"), coordinatePicture(600, 400));
        {
            // The image library may hold less than the picture needs, as on a
            // machine without the memory.
            const LibraryMemory scarce(64 * 1024);
            dropFiles({path});
        }
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("No memory for image!  ")});
        QCOMPARE(w->mypict, before);
        QCOMPARE(w->OriginalFile, kept);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = kept.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 30, Height: 20"));
        QVERIFY(w->lblWorking->isHidden());
    }

    // A document item gone missing while a dropped file is taken on: the
    // drop's own text for a missing object, and the document stays.
    void droppedFileWithAMissingObject()
    {
        const QImage before = w->mypict;
        // Deleting the action also removes it from its parent, so later lookups find nothing. The
        // damage ends with this window, as init() builds a new one for the next test.
        delete item("FileReload");
        dropFiles({pictureFile(QStringLiteral("c.png"), filled(30, 20))});
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Nil error - nothing created!  ")});
        QCOMPARE(w->mypict, before);
        QVERIFY(w->OriginalFile.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
        QVERIFY(w->lblWorking->isHidden());
    }

    // Picture data takes precedence over a file in the same drag. The file is neither opened nor
    // recorded, which the title without a name shows.
    void pictureAndFileTogether()
    {
        const QString path = pictureFile(QStringLiteral("both.png"), filled(50, 60));
        QMimeData data;
        data.setImageData(filled(70, 80));
        data.setUrls({QUrl::fromLocalFile(path)});
        drop(data);
        QCOMPARE(w->mypict.size(), QSize(70, 80));
        QVERIFY(w->OriginalFile.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
    }

    void remoteUrlIsRefused()
    {
        const QImage before = w->mypict;
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("https://example.com/c.png"))});
        drop(data);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict, before);
        QVERIFY(w->OriginalFile.isEmpty());
        // Not recorded as the dropped file either.
        w->Canvas1_DropObject(&data);
        dropPicture(filled(10, 10));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
    }

    // ---- document items and busy label ----

    void documentItems()
    {
        QAction* open = item("FileLoad");
        QAction* paste = item("EditPaste");
        QVERIFY(open && paste);
        for (const char* name : kDocumentItems) {
            QVERIFY2(item(name), name);
            QVERIFY2(!item(name)->isEnabled(), name);
        }
        // Disabled beforehand to show that ImageIsLoaded() does not switch on more than the listed
        // items.
        open->setEnabled(false);
        w->ImageIsLoaded();
        // The second call must change nothing, because pictures are loaded one after another
        // without ImageIsNotLoaded() in between.
        w->ImageIsLoaded();
        for (const char* name : kDocumentItems)
            QVERIFY2(item(name)->isEnabled(), name);
        QVERIFY(!open->isEnabled());
        QVERIFY(paste->isEnabled());
        w->ImageIsNotLoaded();
        for (const char* name : kDocumentItems)
            QVERIFY2(!item(name)->isEnabled(), name);
        QVERIFY(paste->isEnabled());
    }

    // The label is a plain switch and not a counter: one WorkingOff() ends two WorkingOn() calls,
    // and a further one has no effect. isHidden() is asked because it reflects the label's own
    // state even if the window is not on screen.
    void busyLabel()
    {
        QVERIFY(w->lblWorking->isHidden());
        w->WorkingOn();
        QVERIFY(!w->lblWorking->isHidden());
        w->WorkingOn();
        w->WorkingOff();
        QVERIFY(w->lblWorking->isHidden());
        w->WorkingOff();
        QVERIFY(w->lblWorking->isHidden());
    }
};

// The test class is declared with Q_OBJECT in a source file, so its generated meta-object code
// must be included after the class; Qt Test finds the private slots through it.
ZELVIN_TEST_MAIN(MainWindowViewTest)
#include "tst_mainwindow.moc"
