// Rotation, resize, border, threshold and sharpen: library operations with
// parameters from the main window and, for some, a new size to record.
#include "imageopstest.h"

#include <QScrollBar>
#include <QSlider>

using namespace ImageOpsTest;

namespace {

// Builds the full text that lblHeightWidth must show, so sizeLabel(5, 3) gives "Width: 5, Height:
// 3". The tests compare the whole string, so a change of wording in the window has to be made here
// too.
QString sizeLabel(int w, int h)
{
    return QStringLiteral("Width: %1, Height: %2").arg(w).arg(h);
}

// A grey ramp: column x has level x.
QImage greyRamp()
{
    // 256 columns give each 8-bit level exactly one column, so a test can read a pixel's x as its
    // level before the command ran.
    QImage picture(256, 2, QImage::Format_ARGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            picture.setPixel(x, y, qRgb(x, x, x));
    return picture;
}

} // namespace

// The tests share one pattern: windowWith puts a picture in a window, a DialogScript answers the
// parameter dialog if there is one, and trigger runs the menu command by its item name. The result
// in mypict is then compared with known pixels or with the same library call made directly through
// magick. Commands that change the size are also checked for ImageWidth, ImageHeight and the
// label, which must agree with mypict. Qt Test runs a function ending in _data first, then its
// partner once for each row.
class GeometryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. Several tests
    // compare the complete message list, so messages left by an earlier row would make them fail.
    void init() { TestSupport::resetUi(); }

    void fixedRotationsRecordTheSize_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QSize>("size");
        // A quarter turn swaps the sides, so 64 x 48 becomes 48 x 64; the half turn keeps them.
        QTest::newRow("90") << QStringLiteral("Rotate90Deg") << QSize(48, 64);
        QTest::newRow("180") << QStringLiteral("Rotate180Deg") << QSize(64, 48);
        QTest::newRow("270") << QStringLiteral("Rotate270Deg") << QSize(48, 64);
    }

    void fixedRotationsRecordTheSize()
    {
        QFETCH(QString, item);
        QFETCH(QSize, size);
        const QImage picture = pattern(64, 48);
        winImageViewer* w = windowWith(picture);
        // The label is emptied so that the text compared below must have been written by the
        // rotation itself.
        w->lblHeightWidth->setText(QString());
        // Slider position 50 means a zoom factor of 0.5. The check after the command shows that a
        // rotation leaves the zoom alone.
        w->sldZoom->setValue(50);
        trigger(w, item);
        QCOMPARE(w->mypict.size(), size);
        QCOMPARE(w->ImageWidth, qint64(size.width()));
        QCOMPARE(w->ImageHeight, qint64(size.height()));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(size.width(), size.height()));
        QCOMPARE(w->Canvas1->ZoomFactor(), 0.5);
        // The undo picture must hold the pixels from before the rotation, not the rotated ones.
        QVERIFY(samePixels(w->UndoMypict, picture));
    }

    void quarterTurnsMovePixels()
    {
        // Unequal sides make a mix-up of x and y show. Turned clockwise, 5 x 3 becomes 3 x 5 and
        // pixel (x, y) moves to (2 - y, x).
        const QImage picture = pattern(5, 3);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("Rotate90Deg"));
        // Clockwise: the top-left corner goes to the top right.
        QCOMPARE(w->mypict.pixel(2, 0), picture.pixel(0, 0));
        // The opposite corner: (4, 2) moves to (2 - 2, 4), which is (0, 4), the bottom left.
        QCOMPARE(w->mypict.pixel(0, 4), picture.pixel(4, 2));
        // 90 and 270 degrees add up to a full turn, so the starting pixels and the starting size
        // must both come back.
        trigger(w, QStringLiteral("Rotate270Deg"));
        QVERIFY(samePixels(w->mypict, picture));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(5, 3));
    }

    // The menu's quarter turns give what the library's rotation gives, byte
    // for byte, on every shape and on an opaque picture of another format.
    void quarterTurnsAreTheLibrarys_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<QImage>("picture");
        // The sizes include single rows, columns and pixels, where an error at an edge or in the
        // stride would show, and RGB32, which has no alpha channel to carry over.
        const QList<QPair<const char*, QImage>> pictures = {
            {"noise 23 x 97", noise(23, 97, 1)},
            {"noise 130 x 67", noise(130, 67, 2)},
            {"one row", noise(57, 1, 3)},
            {"one column", noise(1, 83, 4)},
            {"one pixel", noise(1, 1, 5)},
            {"opaque RGB32", noise(71, 29, 6).convertToFormat(QImage::Format_RGB32)},
        };
        const QList<QPair<const char*, double>> turns = {
            {"Rotate90Deg", 90.0}, {"Rotate180Deg", 180.0}, {"Rotate270Deg", 270.0}};
        // Each turn is combined with each picture, 3 x 6 = 18 rows. The item stays a plain C
        // string until here because addRow formats the row name in printf style and %s needs a
        // char pointer.
        for (const auto& [item, degrees] : turns)
            for (const auto& [name, picture] : pictures)
                QTest::addRow("%s, %s", item, name) << QString::fromLatin1(item) << degrees << picture;
    }

    void quarterTurnsAreTheLibrarys()
    {
        QFETCH(QString, item);
        QFETCH(double, degrees);
        QFETCH(QImage, picture);
        const QImage expected = magick(picture, [degrees](Magick::Image& image) { image.rotate(degrees); });
        winImageViewer* w = windowWith(picture);
        trigger(w, item);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // Format and size are compared before the pixels because QCOMPARE prints both values on
        // failure, while the QVERIFY below could only say that the pictures differ.
        QCOMPARE(w->mypict.format(), expected.format());
        QCOMPARE(w->mypict.size(), expected.size());
        QVERIFY(w->mypict == expected);
    }

    void freeRotationPassesTheAngle_data()
    {
        QTest::addColumn<qint64>("angle");
        QTest::newRow("45") << qint64(45);
        QTest::newRow("negative") << qint64(-30);
        // An angle of 0 is not a shortcut: the command must still run and put a new picture in
        // place, which the cacheKey check in the test relies on.
        QTest::newRow("0 still runs") << qint64(0);
        QTest::newRow("180") << qint64(180);
        QTest::newRow("-180") << qint64(-180);
    }

    void freeRotationPassesTheAngle()
    {
        QFETCH(qint64, angle);
        const QImage picture = pattern(30, 30);
        winImageViewer* w = windowWith(picture);
        w->lblHeightWidth->setText(QString());
        // The script must exist before trigger, as the dialog opens during the command. It plays
        // the user by writing the parameter into the window's own field; ModalResult 1 is the
        // answer OK.
        DialogScript dialogs([angle](winImageViewer& window, ParameterDialog) {
            window.Rotation = angle;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("RotateFreeRotation"));
        const QImage expected = magick(picture, [angle](Magick::Image& i) { i.rotate(double(angle)); });
        QVERIFY(samePixels(w->mypict, expected));
        // Copies of a QImage share a cacheKey until one is changed, so a different key proves that
        // mypict was replaced, even at 0 degrees where the pixels alone could not show it.
        QVERIFY(w->mypict.cacheKey() != picture.cacheKey());
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(expected.width(), expected.height()));
        QCOMPARE(w->ImageWidth, qint64(expected.width()));
        // Checks the reference itself: a 30 x 30 square turned by 45 degrees needs about 30 x 1.41
        // = 42 pixels each way, so a library call that did nothing would be noticed.
        if (angle == 45)
            QVERIFY(expected.width() > 30 && expected.height() > 30);
    }

    void resizeToTheAskedSize_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QSize>("result");
        QTest::newRow("half") << QSize(32, 24) << false << QSize(32, 24);
        // Without the exact flag the asked size is a box to fit into. The smaller of 24/64 and
        // 24/48 is 0.375, which gives 24 x 18.
        QTest::newRow("fit keeps the aspect") << QSize(24, 24) << false << QSize(24, 18);
        QTest::newRow("forced size") << QSize(30, 30) << true << QSize(30, 30);
        QTest::newRow("same size") << QSize(64, 48) << false << QSize(64, 48);
        // Fitting also enlarges: the smaller of 128/64 = 2 and 100/48 = 2.08 wins, so the height
        // becomes 96 and not 100.
        QTest::newRow("larger") << QSize(128, 100) << false << QSize(128, 96);
    }

    void resizeToTheAskedSize()
    {
        QFETCH(QSize, asked);
        QFETCH(bool, exact);
        QFETCH(QSize, result);
        const QImage picture = pattern(64, 48);
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(50);
        // Taken before the command so that its cacheKey can show afterwards that the canvas still
        // holds the very same picture.
        const QImage canvasPic = w->Canvas1->Pic();
        DialogScript dialogs([&](winImageViewer& window, ParameterDialog) {
            window.ImageWidth = asked.width();
            window.ImageHeight = asked.height();
            // Despite its name, true here means that the exact size is forced and the proportions
            // may change; false keeps the proportions.
            window.AspectRatio = exact;
            window.ImageResizeFilter = 0;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageResize"));
        QCOMPARE(w->mypict.size(), result);
        QCOMPARE(w->ImageWidth, qint64(result.width()));
        QCOMPARE(w->ImageHeight, qint64(result.height()));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(result.width(), result.height()));
        QVERIFY(samePixels(w->UndoMypict, picture));
        // The view keeps its zoom and the canvas its own picture; the scrollbars follow the new size.
        QCOMPARE(w->Canvas1->ZoomFactor(), 0.5);
        QCOMPARE(w->Canvas1->Pic().cacheKey(), canvasPic.cacheKey());
        // At half zoom even the widest result, 128 pixels, takes only 64 on the screen, so there
        // is nothing to scroll.
        QCOMPARE(w->hScrollbar->maximum(), 0);
    }

    void resizeFilters_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("filter");
        QTest::newRow("Lanczos") << qint64(1) << int(Magick::LanczosFilter);
        QTest::newRow("Cubic") << qint64(2) << int(Magick::CubicFilter);
        QTest::newRow("Box") << qint64(3) << int(Magick::BoxFilter);
        QTest::newRow("Triangle") << qint64(4) << int(Magick::TriangleFilter);
        QTest::newRow("Gaussian") << qint64(5) << int(Magick::GaussianFilter);
        // -1 is this test's own mark for calling resize without a filter argument, which leaves
        // the choice of filter to the library.
        QTest::newRow("None") << qint64(0) << -1;
    }

    void resizeFilters()
    {
        QFETCH(qint64, index);
        QFETCH(int, filter);
        const QImage picture = pattern(40, 30);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([index](winImageViewer& d) {
            d.ImageWidth = 17;
            d.ImageHeight = 13;
            d.AspectRatio = true;
            d.ImageResizeFilter = index;
        }));
        trigger(w, QStringLiteral("ImageResize"));
        // The reference makes the same library call directly. Its aspect(true) forces 17 x 13 just
        // as AspectRatio = true does in the dialog, so the filter is what differs between the
        // rows.
        const QImage expected = magick(picture, [filter](Magick::Image& i) {
            Magick::Geometry g(17, 13);
            g.aspect(true);
            if (filter < 0)
                i.resize(g);
            else
                i.resize(g, Magick::FilterTypes(filter));
        });
        QVERIFY(samePixels(w->mypict, expected));
    }

    void unknownFilterKeepsTheSize()
    {
        const QImage picture = pattern(40, 30);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.ImageWidth = 17;
            d.ImageHeight = 13;
            // The filters in resizeFilters have the indexes 0 to 5, so 6 is the first one without
            // a meaning.
            d.ImageResizeFilter = 6;
        }));
        trigger(w, QStringLiteral("ImageResize"));
        QVERIFY(samePixels(w->mypict, picture));
        // The dialog wrote 17 into ImageWidth. As no resize took place, the command has to put
        // back the width of the real picture.
        QCOMPARE(w->ImageWidth, qint64(40));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(40, 30));
    }

    void resizeRefusesSizesOutOfRange_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        QTest::newRow("zero width") << qint64(0) << qint64(10);
        QTest::newRow("zero height") << qint64(10) << qint64(0);
        QTest::newRow("negative") << qint64(-5) << qint64(10);
        // One more than the largest side allowed, 32767.
        QTest::newRow("too wide") << qint64(32768) << qint64(10);
        // Cut down to 32 bits this width would be 20 and pass, so the range must be checked on the
        // full 64-bit value.
        QTest::newRow("beyond 32 bits") << (qint64(1) << 32) + 20 << qint64(10);
    }

    // Refused with a message; the recorded size is the real picture's again.
    void resizeRefusesSizesOutOfRange()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        const QImage picture = pattern(40, 30);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([&](winImageViewer& d) {
            d.ImageWidth = width;
            d.ImageHeight = height;
        }));
        trigger(w, QStringLiteral("ImageResize"));
        // Comparing the whole list also proves that the message appears once and that no other
        // comes with it.
        QCOMPARE(TestSupport::ui().messages,
                 QStringList({QStringLiteral("The new width and height must be from 1 to 32767 pixels.")}));
        // The same key means the picture was not touched at all, not even replaced by an equal
        // copy.
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QCOMPARE(w->ImageWidth, qint64(40));
        QCOMPARE(w->ImageHeight, qint64(30));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(40, 30));
        // A refusal leaves the command early, and the working label must not stay on the screen
        // after that.
        QVERIFY(!w->lblWorking->isVisible());
    }

    void resizeOverThePixelBudgetSaysItsSize_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QString>("message");
        // 20000 x 20000 is 400,000,000 pixels, shown as 400.0 megapixels.
        QTest::newRow("20000 x 20000") << QSize(4, 4) << QSize(20000, 20000) << true
                                       << "The picture is 20000 x 20000 pixels (400.0 megapixels); pictures larger "
                                          "than 268.4 megapixels cannot be opened.";
        // The message gives the size after fitting, not the asked one: 48 x 32767 / 64 = 24575.25,
        // so the height is 24575 and the product about 805.2 million pixels.
        QTest::newRow("32767 wide, the aspect kept") << QSize(64, 48) << QSize(32767, 32767) << false
                                                     << "The picture is 32767 x 24575 pixels (805.2 megapixels); "
                                                        "pictures larger than 268.4 megapixels cannot be opened.";
        QTest::newRow("largest sides") << QSize(4, 4) << QSize(32767, 32767) << true
                                       << "The picture is 32767 x 32767 pixels (1073.7 megapixels); pictures "
                                          "larger than 268.4 megapixels cannot be opened.";
    }

    // Within the side limit, but far beyond the pixels the library may hold:
    // the size message of opening such a picture, and the recorded size is
    // the real picture's again.
    void resizeOverThePixelBudgetSaysItsSize()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, asked);
        QFETCH(bool, exact);
        QFETCH(QString, message);
        // The column named picture holds only a size; the picture itself is made here, small
        // enough that just the asked size can break the limit.
        const QImage start = pattern(picture.width(), picture.height());
        winImageViewer* w = windowWith(start);
        DialogScript dialogs(okWith([&](winImageViewer& d) {
            d.ImageWidth = asked.width();
            d.ImageHeight = asked.height();
            d.AspectRatio = exact;
        }));
        trigger(w, QStringLiteral("ImageResize"));
        QCOMPARE(TestSupport::ui().messages, QStringList{message});
        QCOMPARE(w->mypict.cacheKey(), start.cacheKey());
        // The dialog left the asked size in these fields, so they must be set back to match the
        // unchanged picture.
        QCOMPARE(w->ImageWidth, qint64(picture.width()));
        QCOMPARE(w->ImageHeight, qint64(picture.height()));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(picture.width(), picture.height()));
    }

    void undoReachesTheCommandBeforeARefusedOne_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        // The two resize rows are refused for different reasons, the first for a side out of range
        // and the second for the total number of pixels. Each must leave the undo picture alone.
        QTest::newRow("resize to width 0") << "ImageResize" << qint64(0) << qint64(30);
        QTest::newRow("resize over the pixel budget") << "ImageResize" << qint64(20000) << qint64(20000);
        // Only the width is used for the border; the second number just fills the column.
        QTest::newRow("refused border width") << "ImageAddBorder" << qint64(-1) << qint64(0);
    }

    // Gray Scale, then a command refused after its dialog's OK: Edit > Undo
    // still gives the colour picture back.
    void undoReachesTheCommandBeforeARefusedOne()
    {
        QFETCH(QString, command);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        const QImage picture = pattern(40, 30);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageGrayScale"));
        const QImage grey = w->mypict;
        // If the picture were already grey, the undo check at the end would pass without proving
        // anything.
        QVERIFY(!samePixels(grey, picture));
        {
            // The script lives in its own block, so it is gone before Edit > Undo is triggered.
            DialogScript dialogs(okWith([&](winImageViewer& d) {
                if (command == QLatin1String("ImageAddBorder")) {
                    d.BorderWidth = width;
                } else {
                    d.ImageWidth = width;
                    d.ImageHeight = height;
                    d.AspectRatio = true;
                }
            }));
            trigger(w, command);
        }
        // Exactly one message shows that the command really was refused and did not simply run.
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(samePixels(w->mypict, grey));
        // If the refused command had stored its own undo picture, this would bring back the grey
        // one instead of the colours.
        trigger(w, QStringLiteral("EditUndo"));
        QVERIFY(samePixels(w->mypict, picture));
    }

    void borderIsDrawnInTheChosenColour_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("inner");
        QTest::addColumn<qint64>("outer");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("dialog start: 5, blue") << qint64(5) << qint64(0) << qint64(0) << qRgb(0, 0, 255);
        // Three different channel values, so that swapped channels would show.
        QTest::newRow("odd colour") << qint64(3) << qint64(0) << qint64(0) << qRgb(200, 100, 51);
        QTest::newRow("bevelled") << qint64(10) << qint64(3) << qint64(3) << qRgb(0, 128, 0);
        // A width of 0 is allowed: the command runs without a message and the size stays 20 x 16.
        QTest::newRow("none") << qint64(0) << qint64(0) << qint64(0) << qRgb(0, 0, 0);
    }

    // The picture grows by the width on every side, and its new size is recorded.
    void borderIsDrawnInTheChosenColour()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, inner);
        QFETCH(qint64, outer);
        QFETCH(QRgb, colour);
        const QImage picture = filled(20, 16, qRgb(90, 90, 90));
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs([&](winImageViewer& window, ParameterDialog) {
            window.BorderWidth = width;
            window.BorderInnerBevel = inner;
            window.BorderOuterBevel = outer;
            window.BorderRed = qRed(colour);
            window.BorderGreen = qGreen(colour);
            window.BorderBlue = qBlue(colour);
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageAddBorder"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        const int b = int(width);
        // The border is added on both sides, so a width of 5 turns 20 x 16 into 30 x 26.
        QCOMPARE(w->mypict.size(), QSize(20 + 2 * b, 16 + 2 * b));
        QCOMPARE(w->ImageWidth, qint64(20 + 2 * b));
        QCOMPARE(w->ImageHeight, qint64(16 + 2 * b));
        QCOMPARE(w->lblHeightWidth->text(), sizeLabel(20 + 2 * b, 16 + 2 * b));
        // This is pixel (10, 8) of the old picture, moved by the border. It must keep its grey and
        // stay opaque.
        QCOMPARE(rgba(w->mypict.pixel(b + 10, b + 8)), QList<int>({90, 90, 90, 255}));
        // Bevels shade the border, so its pixels equal the chosen colour only when both are 0.
        // With a width of 0 there are no border pixels, and b - 1 would lie outside the picture.
        if (b > 0 && inner == 0 && outer == 0) {
            const QList<int> border = {qRed(colour), qGreen(colour), qBlue(colour), 255};
            QCOMPARE(rgba(w->mypict.pixel(0, 0)), border);
            // The innermost column of the left border, right beside the picture.
            QCOMPARE(rgba(w->mypict.pixel(b - 1, b + 3)), border);
            // The first column to the right of the picture, in the bottom row; for a width of 5
            // that is (25, 25).
            QCOMPARE(rgba(w->mypict.pixel(b + 20, 16 + 2 * b - 1)), border);
        }
    }

    // After a border, Resize offers the new size, and OK without a change
    // leaves the bordered picture as it is.
    void resizeAfterABorderOffersTheNewSize()
    {
        const QImage picture = pattern(300, 200);
        winImageViewer* w = windowWith(picture);
        {
            DialogScript dialogs(okWith([](winImageViewer& d) { d.BorderWidth = 5; }));
            trigger(w, QStringLiteral("ImageAddBorder"));
        }
        const QImage bordered = w->mypict;
        QCOMPARE(bordered.size(), QSize(310, 210));
        qint64 offeredWidth = 0;
        qint64 offeredHeight = 0;
        {
            // The script only reads the offered size and answers OK. Had the border not recorded
            // its new size, 300 x 200 would be offered and OK would shrink the picture.
            DialogScript dialogs(okWith([&](winImageViewer& d) {
                offeredWidth = d.ImageWidth;
                offeredHeight = d.ImageHeight;
            }));
            trigger(w, QStringLiteral("ImageResize"));
        }
        QCOMPARE(offeredWidth, qint64(310));
        QCOMPARE(offeredHeight, qint64(210));
        QCOMPARE(w->mypict.size(), QSize(310, 210));
        // Equal pixels, not just an equal size: resizing to the present size must not blur the
        // picture.
        QVERIFY(samePixels(w->mypict, bordered));
    }

    void borderRefusesNegativeSizes_data()
    {
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("inner");
        QTest::addColumn<qint64>("outer");
        QTest::newRow("width") << qint64(-1) << qint64(0) << qint64(0);
        // The width is valid in both bevel rows, so only the bevel can be the cause of the
        // refusal.
        QTest::newRow("inner bevel") << qint64(5) << qint64(-2) << qint64(0);
        QTest::newRow("outer bevel") << qint64(5) << qint64(0) << qint64(-2);
        // In 32 bits this would become a harmless-looking 5, so the check has to see the full
        // value.
        QTest::newRow("beyond 32 bits") << (qint64(1) << 32) + 5 << qint64(0) << qint64(0);
    }

    void borderRefusesNegativeSizes()
    {
        QFETCH(qint64, width);
        QFETCH(qint64, inner);
        QFETCH(qint64, outer);
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([&](winImageViewer& d) {
            d.BorderWidth = width;
            d.BorderInnerBevel = inner;
            d.BorderOuterBevel = outer;
        }));
        trigger(w, QStringLiteral("ImageAddBorder"));
        QCOMPARE(TestSupport::ui().messages,
                 QStringList({QStringLiteral("The border width and the bevels must be from 0 to 32767 pixels.")}));
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The basic threshold of 50 splits a 0..255 ramp at 50.
    void bitoneSplitsARampAtTheThreshold()
    {
        winImageViewer* w = windowWith(greyRamp());
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) {
            // The flag works against its name: false selects the single threshold, true the
            // adaptive one, as in adaptiveBitone.
            window.BitoneBasic = false;
            window.Threshhold = 50;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageBitone"));
        QCOMPARE(dialogs.opened, QList<ParameterDialog>({ParameterDialog::BitoneThreshold}));
        QCOMPARE(w->mypict.size(), QSize(256, 2));
        for (int x = 0; x < 256; ++x) {
            // The threshold itself belongs to the dark side: level 50 turns black and 51 is the
            // first white one.
            const int expected = x <= 50 ? 0 : 255;
            QCOMPARE(rgba(w->mypict.pixel(x, 1)), QList<int>({expected, expected, expected, 255}));
        }
    }

    // A coloured picture is made grey first, so the result is black and white.
    void basicBitoneOfColours()
    {
        // Thresholding each channel alone would keep colours here: red would stay red, and (40,
        // 60, 40) would become pure green. By luma, 76 and 52 lie above 50 and turn white, while
        // 29 turns black.
        QImage picture(3, 1, QImage::Format_ARGB32);
        picture.setPixel(0, 0, qRgb(255, 0, 0));   // luma 76
        picture.setPixel(1, 0, qRgb(0, 0, 255));   // luma 29
        picture.setPixel(2, 0, qRgb(40, 60, 40));  // luma 52
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([](winImageViewer& d) { d.Threshhold = 50; }));
        trigger(w, QStringLiteral("ImageBitone"));
        QCOMPARE(rgba(w->mypict.pixel(0, 0)), QList<int>({255, 255, 255, 255}));
        QCOMPARE(rgba(w->mypict.pixel(1, 0)), QList<int>({0, 0, 0, 255}));
        QCOMPARE(rgba(w->mypict.pixel(2, 0)), QList<int>({255, 255, 255, 255}));
    }

    void adaptiveBitone()
    {
        const QImage picture = pattern(32, 24);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.BitoneBasic = true;
            d.AdaptiveThreshold = 20;
            d.AdaptiveThresholdWidth = 5;
            d.AdaptiveThresholdHeight = 5;
        }));
        trigger(w, QStringLiteral("ImageBitone"));
        // The reference repeats the expected steps in order: grey, normalize, adaptive threshold,
        // negate, then a depth of 1 bit. The order matters, since the threshold works on the
        // levels that normalize has stretched.
        const QImage expected = magick(picture, [](Magick::Image& i) {
            // TransformColorspace works on the raw image behind the C++ object. modifyImage first
            // makes sure that this object is its only user, so no shared copy is changed.
            i.modifyImage();
            MagickLib::TransformColorspace(i.image(), MagickLib::GRAYColorspace);
            i.normalize();
            // The dialog's offset is on a scale of 0 to 255 and the library call's on 0 to 65535.
            // As 255 x 257 = 65535, an offset of 20 becomes 5140.
            i.adaptiveThreshold(5, 5, 20.0 * 257.0);
            i.negate(false);
            i.depth(1);
        });
        QVERIFY(samePixels(w->mypict, expected));
        // Both colours must turn up, because an all-black or all-white result would also pass the
        // check of the single pixels.
        bool black = false, white = false;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = w->mypict.pixel(x, y);
                QVERIFY2(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255), qPrintable(QString::number(p, 16)));
                (p == qRgb(0, 0, 0) ? black : white) = true;
            }
        }
        QVERIFY(black && white);
    }

    void bitDepthFollowsGreyAndBitone_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("answer"); // the dialog's ModalResult; -1: no dialog
        QTest::addColumn<bool>("adaptive");
        QTest::addColumn<uint>("depth");
        QTest::newRow("gray scale") << "ImageGrayScale" << -1 << false << 8u;
        QTest::newRow("bitone") << "ImageBitone" << 1 << false << 1u;
        QTest::newRow("adaptive bitone") << "ImageBitone" << 1 << true << 1u;
        // 5 is the value the test puts in beforehand. It differs from both 8 and 1, so a depth
        // changed in spite of the cancel would be noticed.
        QTest::newRow("bitone cancelled") << "ImageBitone" << 0 << false << 5u;
    }

    // ImageBitDepth takes the depth of the library's result: 8 bits a channel
    // for a grey picture, 1 for black and white; a cancelled dialog keeps it.
    void bitDepthFollowsGreyAndBitone()
    {
        QFETCH(QString, item);
        QFETCH(int, answer);
        QFETCH(bool, adaptive);
        QFETCH(uint, depth);
        winImageViewer* w = windowWith(pattern(12, 10));
        w->ImageBitDepth = 5;
        w->ModalResult = 0; // only the dialog's own answer counts
        // The parameters of both kinds of threshold are filled in for each row, and adaptive alone
        // decides which set counts.
        DialogScript dialogs([answer, adaptive](winImageViewer& window, ParameterDialog) {
            window.BitoneBasic = adaptive;
            window.Threshhold = 100;
            window.AdaptiveThreshold = 10;
            window.AdaptiveThresholdWidth = 3;
            window.AdaptiveThresholdHeight = 3;
            window.ModalResult = answer;
        });
        trigger(w, item);
        // Gray Scale, with answer -1, must open no dialog; each Bitone row must open exactly one.
        QCOMPARE(dialogs.opened.size(), answer < 0 ? 0 : 1);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->ImageBitDepth, depth);
    }

    void sharpenUsesRadiusAndSigma()
    {
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) {
            window.radius = 1.0;
            window.sigma = 0.5;
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageSharpen"));
        QVERIFY(samePixels(w->mypict, magick(picture, [](Magick::Image& i) { i.sharpen(1.0, 0.5); })));
        // Shows that radius 1.0 and sigma 0.5 visibly change this picture, so a command that did
        // nothing could not pass the comparison above.
        QVERIFY(!samePixels(w->mypict, picture));
    }
};

ZELVIN_TEST_MAIN(GeometryTest)
#include "tst_geometry.moc"
