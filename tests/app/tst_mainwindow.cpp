/*
 * Checks the main window's start state, its layout, the opening of a picture named on the command
 * line, the rollback of failed commands and the keyboard focus. Tests that need a window build a
 * fresh one through TestSupport::freshMainWindow, act on it and then read its public fields and
 * widgets directly. What the window tells the user is compared as text from the shared Ui's
 * message list. Several tests rest on one relation: a client area of 870 x 660 leaves a view of
 * 850 x 587, exactly the size of the prompt picture that stands in while no document is open.
 */
#include "testsupport.h"

#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/errors.h"
#include "platform/scriptedui.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <Magick++.h>

namespace {

// Menu items that need an open document: expectStartState wants them disabled,
// commandLinePictureBecomesTheDocument wants them enabled.
const QStringList kDocumentItems = {
    "FileSave", "FileSaveAs", "FileExporttoPDF", "FileReload", "FilePrint",
    "EditPasteSelection", "EditCopyImage", "EditCopySelection", "EditUndo", "EditCropToSelection"};

// Smoothed glyph edges blend red into the white ground, so exact red would miss them. At coverage
// c, green and blue are 255 * (1 - c): 60 % coverage gives 102 and counts as red, 50 % gives about
// 128 and does not.
bool isRed(QRgb p) { return qRed(p) > 150 && qGreen(p) < 120 && qBlue(p) < 120; }
// The mask drops the alpha byte, so a transparent white pixel passes too; opacity needs its own
// qAlpha check.
bool isWhite(QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }

// Rows of the picture that hold any reddish pixel.
QList<int> redRows(const QImage& picture)
{
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isRed(picture.pixel(x, y))) {
                // Leaving the row at its first hit lists it once. As y only rises, first() is the
                // topmost red row and last() the lowest.
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// Shared by the plain start and by command-line arguments that open nothing, so a failed open must
// leave no trace in title, picture, sizes or menu. A failing QCOMPARE returns from this helper
// only, but still marks the running test as failed.
void expectStartState(winImageViewer* w)
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
    QCOMPARE(w->WindowTitles, QStringLiteral("Zelvin OCR"));
    QCOMPARE(w->mypict.size(), QSize(850, 587));
    QCOMPARE(w->ImageWidth, 850);
    QCOMPARE(w->ImageHeight, 587);
    QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 850, Height: 587"));
    QVERIFY(w->OriginalFile.isEmpty());
    for (const QString& name : kDocumentItems)
        QVERIFY2(!w->menuItem(name)->isEnabled(), qPrintable(name));
}

} // namespace

// Qt Test runs each private slot as a test, except init and the slots ending in _data. A _data
// slot fills a table, and the test of the same name then runs once per row, reading its values
// with QFETCH.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row. The exact message
    // lists compared below count on starting from a reset Ui.
    void init() { TestSupport::resetUi(); }

    void startsInItsStartState()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        expectStartState(w);
        QCOMPARE(w->Threshhold, 50);
        QCOMPARE(w->mypict.format(), QImage::Format_ARGB32);
        // The slider counts in percent and the canvas in factors, so 100 here matches ZoomFactor
        // 1.0 below. Their ranges differ: the slider spans 2 to 500 %, the canvas 20 to 4000 %.
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(w->sldZoom->minimum(), 2);
        QCOMPARE(w->sldZoom->maximum(), 500);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("100%"));
        QCOMPARE(w->popMouseAction->currentText(), QStringLiteral("Crosshairs Only"));
        QCOMPARE(w->popMouseAction->count(), 7);
        QVERIFY(!w->lblWorking->isVisible());
        QCOMPARE(w->lblStatusLine->text(), QStringLiteral("Pixel Position X = , Y = "));
        QCOMPARE(w->lblAnnotationColor->text(), QStringLiteral("Annotation Color = Red"));
        // The range 0 to 100 holds only until the first resize. After that the maximum follows
        // from the picture and view sizes, as resizingRecomputesTheScrollbars shows.
        for (QScrollBar* bar : {w->hScrollbar, w->vScrollbar}) {
            QCOMPARE(bar->value(), 0);
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 100);
        }
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QCOMPARE(w->Canvas1->MinZoom, 0.2);
        QCOMPARE(w->Canvas1->MaxZoom, 40.0);
        QCOMPARE(w->Canvas1->mXScroll, 0);
        QCOMPARE(w->Canvas1->mYScroll, 0);
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void fileItemsAreShownAtOpening()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        for (const char* name : {"FileCameraCapture", "FileScanImageWindows", "UntitledSeparator9", "FilePrint"})
            QVERIFY2(w->menuItem(QString::fromLatin1(name))->isVisible(), name);
    }

    void storedParametersStartAtTheirDefaults()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        QCOMPARE(w->PageSegmentation, 2);
        QCOMPARE(w->PosterizeLevel, 128);
        QCOMPARE(w->PencilColorWeight, 6.0);
        QCOMPARE(w->AWBgamma, 1.0);
        QCOMPARE(w->AWBbrightnessOffset, 0);
        QCOMPARE(w->BiasValue, 50);
        QCOMPARE(w->GainValue, 50);
        QCOMPARE(w->BrightnessValue, 0);
        QCOMPARE(w->ContrastValue, 50);
        QCOMPARE(w->AnnotationColor, QColor(255, 0, 0));
        QCOMPARE(w->ModalResult, 0);
        // -1 marks a coordinate as unset, since 0 is a valid pixel position.
        for (qint64 v : {w->startX, w->startY, w->endX, w->endY})
            QCOMPARE(v, -1);
        QVERIFY(!w->mSelectedRect.has_value());
        QVERIFY(w->UndoMypict.isNull());
        QVERIFY(w->HistoResult.isNull());
        QVERIFY(w->processedPreview.isNull());
        QVERIFY(w->ScanLine.isEmpty());
        QCOMPARE(w->ImageBitDepth, 0u);
    }

    void promptPictureIsWhiteWithTwoRedLines()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        const QImage& p = w->mypict;
        const QList<int> rows = redRows(p);
        QVERIFY(!rows.isEmpty());
        // Baselines at 293.5 and 323.5: glyphs stand above them, descenders a little below.
        QVERIFY2(rows.first() > 293 - 30, qPrintable(QString::number(rows.first())));
        QVERIFY2(rows.last() < 324 + 10, qPrintable(QString::number(rows.last())));
        // One red row in 271 to 293 proves the first line, one in 301 to 323 the second. Rows 294
        // to 300 count for neither, so descenders of the first line are not taken for the second.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](int y) { return y < 294 && y > 270; }));
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](int y) { return y > 300 && y < 324; }));
        // Text starts at x 20; everything left of it and far from the lines stays white.
        for (int y = 0; y < p.height(); ++y) {
            // Stops at column 18: column 19 touches the start of the text, where a smoothed glyph
            // edge may fall.
            for (int x = 0; x < 19; ++x)
                QVERIFY(isWhite(p.pixel(x, y)));
        }
        // Samples the middle column above and below the text, and the last pixel, which shows that
        // the fill reaches the far corner.
        QVERIFY(isWhite(p.pixel(425, 100)) && isWhite(p.pixel(425, 500)) && isWhite(p.pixel(849, 586)));
        QCOMPARE(qAlpha(p.pixel(0, 0)), 255);
    }

    // Each side is limited on its own to 1 through 32767: 850 x -14 keeps its width and becomes
    // 850 x 1, while 40000 x 10 keeps its height and becomes 32767 x 10.
    void promptPictureNeverHasZeroSize_data()
    {
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("made");
        QTest::newRow("form size") << QSize(850, 587) << QSize(850, 587);
        QTest::newRow("no room") << QSize(0, 0) << QSize(1, 1);
        QTest::newRow("negative height") << QSize(850, -14) << QSize(850, 1);
        QTest::newRow("beyond the largest picture") << QSize(40000, 10) << QSize(32767, 10);
        QTest::newRow("odd height") << QSize(300, 101) << QSize(300, 101);
    }

    void promptPictureNeverHasZeroSize()
    {
        QFETCH(QSize, requested);
        QFETCH(QSize, made);
        QCOMPARE(winImageViewer::promptPicture(requested.width(), requested.height()).size(), made);
    }

    // The sizes are those of the central widget, without the menu bar. The last row equals the
    // minimum that windowCannotShrinkBelowItsMinimum expects, where some computed heights turn
    // negative.
    void controlsFollowTheWindowSize_data()
    {
        QTest::addColumn<QSize>("form");
        QTest::newRow("form size") << QSize(870, 660);
        QTest::newRow("wider and taller") << QSize(1270, 960);
        QTest::newRow("narrowest, tall") << QSize(678, 400);
        QTest::newRow("smallest") << QSize(678, 64);
    }

    void controlsFollowTheWindowSize()
    {
        QFETCH(QSize, form);
        winImageViewer* w = TestSupport::freshMainWindow();
        QWidget* body = w->centralWidget();
        // resize() takes the height of the whole window, but the form's places are measured inside
        // the central widget. The difference is added back so that the body gets exactly the
        // requested size; the check after the resize confirms this before any place is compared.
        const int menuHeight = w->height() - body->height();
        w->resize(form.width(), form.height() + menuHeight);
        QCOMPARE(body->size(), form);
        const int W = form.width();
        const int H = form.height();
        // Differences below zero become empty sizes. At H = 64 the canvas height is 64 - 73 = -9
        // and the vertical scrollbar's 64 - 76 = -12, and both are expected as 0.
        const auto at = [](int l, int t, int width, int height) {
            return QRect(l, t, std::max(0, width), std::max(0, height));
        };
        // The form's places; the caption and the button's text widen for our face,
        // keeping clear of their neighbours.
        const QRect zoomTitle = w->lblZoomTitle->geometry();
        // The title's right edge is fixed at column 50 and any extra width grows to the left, so
        // only the top right corner is compared. The check on left() then keeps it inside the
        // window.
        QCOMPARE(QRect(zoomTitle.topRight(), QSize(1, 20)), at(50, 0, 1, 20));
        QVERIFY(zoomTitle.width() >= std::max(41, w->lblZoomTitle->sizeHint().width()));
        QVERIFY(zoomTitle.left() >= 0);
        QCOMPARE(w->sldZoom->geometry(), at(63, 3, W - 341, 28));
        QCOMPARE(w->lblZoom->geometry(), at(W - 266, 0, 36, 20));
        const QRect set1to1 = w->btnSet1to1->geometry();
        // The button is anchored the other way: its left edge stays at W - 218 and it grows to the
        // right. The mouse popup begins at W - 126, which leaves at most 92 pixels.
        QCOMPARE(QRect(set1to1.topLeft(), QSize(1, 22)), at(W - 218, 2, 1, 22));
        QVERIFY(set1to1.width() >= std::max(80, w->btnSet1to1->sizeHint().width()));
        QVERIFY(set1to1.right() < W - 126);
        QCOMPARE(w->popMouseAction->geometry(), at(W - 126, 2, 120, 22));
        // With the form size this is 870 - 20 by 660 - 73, or 850 x 587, so the prompt picture
        // fills the view exactly at 100 %.
        QCOMPARE(w->Canvas1->geometry(), at(0, 32, W - 20, H - 73));
        // Beside the view, not over its last column.
        QCOMPARE(w->vScrollbar->geometry(), at(W - 20, 32, 17, H - 76));
        QCOMPARE(w->hScrollbar->geometry(), at(0, H - 41, W - 20, 17));
        QCOMPARE(w->lblStatusLine->geometry(), at(8, H - 21, W - 528, 20));
        QCOMPARE(w->lblHeightWidth->geometry(), at(W - 508, H - 21, 217, 20));
        QCOMPARE(w->lblAnnotationColor->geometry(), at(W - 279, H - 21, 195, 20));
        QCOMPARE(w->lblWorking->geometry(), at(W - 72, H - 25, 66, 20));
    }

    void windowCannotShrinkBelowItsMinimum()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        // Asks for far less than the minimum in both directions; the limit applies to the central
        // widget, so the menu bar comes on top of it.
        w->resize(100, 30);
        QVERIFY(w->centralWidget()->width() >= 678);
        QVERIFY(w->centralWidget()->height() >= 64);
    }

    // A scrollbar's maximum is the part of the picture that does not fit the view, and 0 when all
    // of it fits.
    void resizingRecomputesTheScrollbars()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        QWidget* body = w->centralWidget();
        const int menuHeight = w->height() - body->height();
        // The prompt picture keeps its 850 x 587; the view narrows by 100.
        w->resize(770, 660 + menuHeight);
        // The view is 770 - 20 = 750 wide, so 850 - 750 = 100 columns are hidden. Its height is
        // 660 - 73 = 587, the picture's own, so the vertical maximum drops from its starting 100
        // to 0.
        QCOMPARE(w->hScrollbar->maximum(), 100);
        QCOMPARE(w->vScrollbar->maximum(), 0);
        QCOMPARE(w->hScrollbar->minimum(), 0);
        QCOMPARE(w->vScrollbar->minimum(), 0);
        w->resize(970, 700 + menuHeight);
        // The view is now 950 x 627, larger than the picture both ways. The differences of -100
        // and -40 must give 0, not a negative maximum, and neither picture nor zoom may change to
        // fill the space.
        QCOMPARE(w->hScrollbar->maximum(), 0);
        QCOMPARE(w->vScrollbar->maximum(), 0);
        QCOMPARE(w->mypict.size(), QSize(850, 587));
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
    }

    void commandLineFileThatIsNoPictureKeepsTheStartState()
    {
        QTemporaryDir dir;
        // The name ends like a picture's while the content is text, so the failure has to come
        // from reading the file and not from its extension.
        const QString path = dir.filePath("notes.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is text, not a picture\n");
        file.close();

        winImageViewer* w = TestSupport::freshMainWindow({path});
        // The whole list is compared, so a second message for the same failure would fail the test
        // as well.
        QCOMPARE(TestSupport::ui().messages, QStringList{QStringLiteral("Failed to load image.")});
        expectStartState(w);
        QVERIFY(!w->lblWorking->isVisible());
    }

    // A web address is answered like a missing file, with one message. An empty argument counts as
    // no file at all and stays silent.
    void commandLineArgumentsThatAreNoLocalPicture_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("missing file") << "/no/such/folder/picture.png" << QStringList{"Failed to load image."};
        QTest::newRow("web address") << "http://127.0.0.1:9/picture.png" << QStringList{"Failed to load image."};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void commandLineArgumentsThatAreNoLocalPicture()
    {
        QFETCH(QString, argument);
        QFETCH(QStringList, messages);
        winImageViewer* w = TestSupport::freshMainWindow({argument});
        QCOMPARE(TestSupport::ui().messages, messages);
        expectStartState(w);
    }

    // A link on the command line opens the picture it points to, under its own
    // name, so that Save writes that picture.
    void commandLineLinkOpensItsTarget()
    {
        QTemporaryDir dir;
        const QString target = TestSupport::writePicture(dir.filePath("leaf.png"), TestSupport::filled(8, 6));
        const QString link = dir.filePath("shortcut.png");
        QVERIFY(QFile::link(target, link));
        winImageViewer* w = TestSupport::freshMainWindow({link});
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // canonicalFilePath resolves links in the whole path, so the comparison also holds where
        // the temporary folder itself is reached through a link.
        QCOMPARE(w->OriginalFile, QFileInfo(target).canonicalFilePath());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = leaf.png"));
    }

    void commandLinePictureBecomesTheDocument()
    {
        QTemporaryDir dir;
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        // One odd pixel off the diagonal shows that the picture arrives unturned: with x and y
        // swapped, the colour would sit at (7, 5).
        picture.setPixel(5, 7, qRgb(255, 0, 255));
        const QString path = TestSupport::writePicture(dir.filePath("leaf.png"), picture);

        // A relative path names a file in the working directory.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        winImageViewer* w = TestSupport::freshMainWindow({QStringLiteral("leaf.png")});
        // Restored before the first check, because a failing check leaves the function at once and
        // the later tests would then run in a folder that QTemporaryDir has deleted.
        QDir::setCurrent(before);

        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->mypict.size(), QSize(40, 30));
        QCOMPARE(w->mypict.pixel(5, 7), qRgb(255, 0, 255));
        QCOMPARE(w->mypict.pixel(0, 0), qRgb(10, 200, 30));
        QCOMPARE(w->OriginalFile, QFileInfo(path).canonicalFilePath());
        QCOMPARE(w->ImageBitDepth, 8u);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = leaf.png"));
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 40, Height: 30"));
        QCOMPARE(w->ImageWidth, 40);
        QCOMPARE(w->ImageHeight, 30);
        QCOMPARE(w->sldZoom->value(), 100);
        QCOMPARE(w->Canvas1->ZoomFactor(), 1.0);
        QCOMPARE(w->lblZoom->text(), QStringLiteral("100%"));
        for (const QString& name : kDocumentItems)
            QVERIFY2(w->menuItem(name)->isEnabled(), qPrintable(name));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The kind selects what the command throws. A UserError is shown in its own words, the others
    // behind "Error processing image: ". For the image library only that prefix is given, as the
    // test does not fix the library's wording.
    void failingCommandLeavesTheDocumentAsItWas_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("runtime error") << 0 << "Error processing image: boom";
        QTest::newRow("own message") << 1 << "Nothing to do.";
        QTest::newRow("image library") << 2 << "Error processing image: ";
        QTest::newRow("out of memory") << 3 << "Error processing image: Out of memory";
    }

    // runCommand acts as a transaction: when the work throws, it reports one message, returns
    // false and puts the document back. The command therefore changes picture, undo picture,
    // width, file name, title and busy label before it throws, so that each of them has something
    // to restore.
    void failingCommandLeavesTheDocumentAsItWas()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        winImageViewer* w = TestSupport::freshMainWindow();
        // A deep copy with its own pixels, so that nothing done to the window's picture can reach
        // the value it is compared with.
        const QImage before = w->mypict.copy();
        const QString title = w->windowTitle();
        const bool finished = w->runCommand([&] {
            w->WorkingOn();
            w->UndoMypict = w->mypict;
            w->mypict.fill(Qt::black);
            w->ImageWidth = 1;
            w->OriginalFile = QStringLiteral("/tmp/elsewhere.png");
            w->setWindowTitle(QStringLiteral("changed"));
            // Every branch throws, so the work never returns normally; kind 3 takes the default.
            switch (kind) {
            case 0: throw std::runtime_error("boom");
            case 1: throw UserError(QStringLiteral("Nothing to do."));
            case 2: throw Magick::ErrorOption("bad option");
            default: throw std::bad_alloc();
            }
        });
        QVERIFY(!finished);
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY2(TestSupport::ui().messages.first().startsWith(message), qPrintable(TestSupport::ui().messages.first()));
        // QImage equality covers size, format and pixels, so a restored picture in another format
        // would not pass.
        QCOMPARE(w->mypict, before);
        QVERIFY(w->UndoMypict.isNull());
        QCOMPARE(w->ImageWidth, 850);
        QVERIFY(w->OriginalFile.isEmpty());
        QCOMPARE(w->windowTitle(), title);
        QVERIFY(!w->lblWorking->isVisible());
        QVERIFY(w->isVisible());
    }

    // The counterpart of the rollback: work that returns normally gives true, keeps its changes
    // and tells the user nothing.
    void finishedCommandKeepsItsChanges()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        QVERIFY(w->runCommand([&] { w->mypict.fill(Qt::black); }));
        QCOMPARE(w->mypict.pixel(3, 3), qRgb(0, 0, 0));
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void busyLabelShowsAndHides()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        w->WorkingOn();
        QVERIFY(w->lblWorking->isVisible());
        QCOMPARE(w->lblWorking->text(), QStringLiteral("Working"));
        w->WorkingOff();
        QVERIFY(!w->lblWorking->isVisible());
    }

    void controlsTakeFocusAsTheFormSays_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("policy");
        // Tab stops: the slider and both scrollbars. The view takes focus only
        // when clicked; the button and the popup never.
        QTest::newRow("sldZoom") << "sldZoom" << int(Qt::StrongFocus);
        QTest::newRow("hScrollbar") << "hScrollbar" << int(Qt::StrongFocus);
        QTest::newRow("vScrollbar") << "vScrollbar" << int(Qt::StrongFocus);
        QTest::newRow("Canvas1") << "Canvas1" << int(Qt::ClickFocus);
        QTest::newRow("btnSet1to1") << "btnSet1to1" << int(Qt::NoFocus);
        QTest::newRow("popMouseAction") << "popMouseAction" << int(Qt::NoFocus);
        for (const char* label : {"lblZoom", "lblWorking", "lblStatusLine", "lblZoomTitle", "lblAnnotationColor",
                                  "lblHeightWidth"})
            QTest::newRow(label) << label << int(Qt::NoFocus);
    }

    void controlsTakeFocusAsTheFormSays()
    {
        QFETCH(QString, control);
        QFETCH(int, policy);
        winImageViewer* w = TestSupport::freshMainWindow();
        // The lookup goes by object name, so the names in the table must be those the window gives
        // its widgets.
        QWidget* widget = w->findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(int(widget->focusPolicy()), policy);
    }

    // Tab goes slider, horizontal scrollbar, vertical scrollbar and round
    // again; Shift+Tab goes back. The view is never reached by Tab.
    void tabVisitsTheTabStopsInOrder()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        w->activateWindow();
        // QApplication::focusWidget() reports a widget only while one of the program's windows is
        // active, so the test waits for activation before it sets or reads the focus.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->sldZoom->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), w->sldZoom);
        // The fourth step returns to the horizontal scrollbar, which proves that the order wraps
        // after the slider. The backward list starts from there.
        const QList<QWidget*> forward = {w->hScrollbar, w->vScrollbar, w->sldZoom, w->hScrollbar};
        for (QWidget* next : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        const QList<QWidget*> backward = {w->sldZoom, w->vScrollbar, w->hScrollbar};
        for (QWidget* previous : backward) {
            // Shift+Tab reaches a Qt widget as Key_Backtab with the Shift modifier, not as
            // Key_Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), previous);
        }
        // A click gives the view the focus; Tab moves on from there.
        QTest::mouseClick(w->Canvas1, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(QApplication::focusWidget(), w->Canvas1);
        QTest::keyClick(w->Canvas1, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != w->Canvas1);
    }

    // Every zoom the view can take, 20 % to 4000 %, shows whole in the label.
    void zoomLabelFitsEveryZoomText()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        const int room = w->lblZoom->contentsRect().width();
        QCOMPARE(room, 36);
        const QFontMetrics metrics(w->lblZoom->font());
        // Takes its limits from the canvas, not from the slider, which ends at 500. Rounding
        // guards the whole percent: a product just below 20 would otherwise be cut to 19.
        for (int percent = qRound(w->Canvas1->MinZoom * 100); percent <= qRound(w->Canvas1->MaxZoom * 100); ++percent) {
            const QString text = QString::number(percent) + QLatin1Char('%');
            QVERIFY2(metrics.horizontalAdvance(text) <= room, qPrintable(text));
        }
        // Measures the text the window itself writes, from the canvas's lowest zoom to the
        // slider's highest, and ends back at 100.
        for (int value : {20, 500, 100}) {
            w->sldZoom->setValue(value);
            QVERIFY2(metrics.horizontalAdvance(w->lblZoom->text()) <= room, qPrintable(w->lblZoom->text()));
        }
        // Bold text is wider, so the widths above mean something only if the measured font is the
        // bold one.
        QVERIFY(w->lblZoom->font().bold());
    }

    void sharedInstanceIsOneWindow()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        QCOMPARE(winImageViewer::instance(), w);
        QCOMPARE(winImageViewer::instance(), w);
    }

    void closingTheMainWindowEndsTheProgram()
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        // A zero timer fires only once the event loop runs, so the close happens inside exec() and
        // not before it.
        QTimer::singleShot(0, w, [w] { w->close(); });
        // Should the close not end the loop, end it with a code the test refuses.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });
        QCOMPARE(qApp->exec(), 0);
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
ZELVIN_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
