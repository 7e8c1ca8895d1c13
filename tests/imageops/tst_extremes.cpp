// Every command of the image-library route at the ends of what it can be
// given, on small pictures: each must return, with the picture or a message.
// A command that hangs is caught by the test's time-out.
#include "imageopstest.h"

#include <limits>

using namespace ImageOpsTest;

namespace {

// kHugest % 360 is 7 and kLowest % 360 is -8, so neither angle is a whole turn, and a rotation
// that overflowed on the way would show in the picture.
constexpr qint64 kHugest = std::numeric_limits<qint64>::max();
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

const QString kSharpenRange = QStringLiteral("The sharpen radius must be from 0 to 5 and the sigma from 0 to 2.");
const QString kLibraryFailure = QStringLiteral("Error processing image: ");

Parameters rotation(qint64 degrees)
{
    // The lambda is stored in a test row and runs long after this function has returned, so it
    // captures its argument by value. A reference would dangle.
    return [=](winImageViewer& w) { w.Rotation = degrees; };
}

Parameters border(qint64 width, qint64 bevel)
{
    // Both bevels get the same value, so border(1, 5) asks for 5 + 5 units of bevel on a border of
    // 1.
    return [=](winImageViewer& w) {
        w.BorderWidth = width;
        w.BorderInnerBevel = bevel;
        w.BorderOuterBevel = bevel;
    };
}

Parameters adaptiveBitone(qint64 side)
{
    // Only the neighbourhood's side differs between rows. The threshold of 20 stays fixed, so a
    // row's outcome depends on the size alone.
    return [=](winImageViewer& w) {
        w.BitoneBasic = true;
        w.AdaptiveThreshold = 20;
        w.AdaptiveThresholdWidth = side;
        w.AdaptiveThresholdHeight = side;
    };
}

Parameters resize(qint64 side)
{
    // Sides of 32767 ask for 1073676289 pixels, which still fits in 32 signed bits. That row
    // therefore meets the pixel budget and not an overflow.
    return [=](winImageViewer& w) {
        w.ImageWidth = side;
        w.ImageHeight = side;
        w.AspectRatio = true;
        w.ImageResizeFilter = 1;
    };
}

// Runs the menu item on the picture, answering its dialog (if it has one)
// with OK after the parameters.
winImageViewer* run(const QString& item, const QImage& picture, const Parameters& parameters)
{
    winImageViewer* w = windowWith(picture);
    // The script must be alive while trigger runs, because the command opens its dialog inside
    // that call. It ends with this function, so each run answers for itself.
    DialogScript dialogs([&](winImageViewer& window, ParameterDialog) {
        // Rows for commands without parameters pass an empty Parameters, which holds nothing to
        // call.
        if (parameters)
            parameters(window);
        // A ModalResult of 1 stands for OK. It is set last, so the parameters are in place by the
        // time the command sees the answer.
        window.ModalResult = 1;
    });
    trigger(w, item);
    return w;
}

} // namespace

// The macro lets QTest store a Parameters in a column and QFETCH read it back. It has to stand at
// global scope, before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Parameters)

class ExtremesTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before each data row, not just once per function. The exact message
    // counts below rely on that fresh start.
    void init() { TestSupport::resetUi(); }

    void everyLibraryCommandReturns_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("side");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QString>("message"); // how the one message starts; empty: none
        QTest::addColumn<bool>("unchanged");

        // A false "unchanged" means the pixels are not compared. It does not claim that the
        // picture must differ.
        const auto row = [](const char* name, const char* item, int side, Parameters parameters = {},
                            const QString& message = {}, bool unchanged = false) {
            QTest::newRow(name) << QString::fromLatin1(item) << side << parameters << message << unchanged;
        };
        // Sharpen: its start values and everything outside its range.
        row("sharpen at its start values 0, 0", "ImageSharpen", 12, sharpen(0.0, 0.0), {}, true);
        // A sigma of 0 must leave the pixels as they were even though the radius is not 0.
        row("sharpen, sigma 0 with a radius", "ImageSharpen", 12, sharpen(1.0, 0.0), {}, true);
        row("sharpen, radius 0 sized from sigma", "ImageSharpen", 12, sharpen(0.0, 0.5));
        // The range includes its ends, so 5 and 2 must be accepted without a message.
        row("sharpen at the dialog's ends", "ImageSharpen", 12, sharpen(5.0, 2.0));
        // Comparisons with NaN are false, so a test for "below 0 or above 5" alone would let it
        // through. These two rows hold the range check to that case.
        row("sharpen, radius NaN", "ImageSharpen", 12, sharpen(kNaN, 1.0), kSharpenRange);
        row("sharpen, sigma NaN", "ImageSharpen", 12, sharpen(1.0, kNaN), kSharpenRange);
        row("sharpen, radius infinite", "ImageSharpen", 12, sharpen(kInfinity, 1.0), kSharpenRange);
        row("sharpen, sigma infinite", "ImageSharpen", 12, sharpen(1.0, kInfinity), kSharpenRange);
        row("sharpen, radius far too large", "ImageSharpen", 12, sharpen(1e6, 1.0), kSharpenRange);
        row("sharpen, sigma far too large", "ImageSharpen", 12, sharpen(0.0, 1e6), kSharpenRange);
        row("sharpen, negative radius", "ImageSharpen", 12, sharpen(-1.0, 1.0), kSharpenRange);
        row("sharpen, negative sigma", "ImageSharpen", 12, sharpen(1.0, -1.0), kSharpenRange);
        // Both values are inside the range here, so the message has to be the library's failure
        // and not the range text.
        row("sharpen of one pixel", "ImageSharpen", 1, sharpen(1.0, 1.0), kLibraryFailure);
        // Free rotation: the angle is a 64-bit integer.
        row("rotation by the largest angle", "RotateFreeRotation", 6, rotation(kHugest));
        row("rotation by the lowest angle", "RotateFreeRotation", 6, rotation(kLowest));
        row("rotation of one pixel", "RotateFreeRotation", 1, rotation(45));
        // Border: growing past the side limit, bevels wider than the border.
        row("border as wide as the side limit", "ImageAddBorder", 2, border(32767, 0), kLibraryFailure);
        row("bevels wider than the border", "ImageAddBorder", 4, border(1, 5), kLibraryFailure);
        row("no border", "ImageAddBorder", 1, border(0, 0), {}, true);
        // Bitone: neighbourhoods from nothing to more than the picture.
        row("adaptive bitone over no neighbourhood", "ImageBitone", 4, adaptiveBitone(0));
        row("adaptive bitone over the side limit", "ImageBitone", 4, adaptiveBitone(32767), kLibraryFailure);
        // Cut to 32 bits, this side would become -1. The row expects the request to fail, not to
        // pass as some smaller number.
        row("adaptive bitone beyond 32 bits", "ImageBitone", 4, adaptiveBitone(kHugest), kLibraryFailure);
        row("basic bitone at the largest threshold", "ImageBitone", 4, basicBitone(kHugest));
        row("basic bitone at the lowest threshold", "ImageBitone", 4, basicBitone(kLowest));
        // Resize: the largest square is over the pixel budget, said as opening says it.
        row("resize to the largest sides", "ImageResize", 2, resize(32767),
            QStringLiteral("The picture is 32767 x 32767 pixels"));
        row("resize to one pixel", "ImageResize", 3, resize(1));
        // Fixed arguments on pictures smaller than their kernels.
        row("emboss of one pixel", "ImageEmboss", 1, {}, kLibraryFailure);
        row("edge low of one pixel", "EdgeEnhancementLow", 1, {}, kLibraryFailure);
        row("edge high of two pixels", "EdgeEnhancementHigh", 2, {}, kLibraryFailure);
        row("despeckle large 1 of one pixel", "DespeckleLargeLevel1", 1, {}, kLibraryFailure);
        row("despeckle large 4 of four pixels", "DespeckleLargeLevel4", 4, {}, kLibraryFailure);
        row("despeckle of one pixel", "ImageDespeckle", 1);
        row("enhance of one pixel", "ImageEnhance", 1, {}, kLibraryFailure);
        // Normalize, gray scale and negative must succeed on one pixel but may change its colour,
        // so "unchanged" stays false.
        row("normalize of one pixel", "ImageNormalize", 1);
        row("gray scale of one pixel", "ImageGrayScale", 1);
        row("negative of one pixel", "ImageNegative", 1);
        // A single pixel maps onto itself under a flip or a quarter turn, so these three rows can
        // demand the same pixels back.
        row("flip of one pixel", "ImageVerticalFlip", 1, {}, {}, true);
        row("flop of one pixel", "ImageHorizontalFlip", 1, {}, {}, true);
        row("quarter turn of one pixel", "Rotate90Deg", 1, {}, {}, true);
    }

    void everyLibraryCommandReturns()
    {
        QFETCH(QString, item);
        QFETCH(int, side);
        QFETCH(Parameters, parameters);
        QFETCH(QString, message);
        QFETCH(bool, unchanged);
        const QImage picture = pattern(side, side);
        winImageViewer* w = run(item, picture, parameters);
        QVERIFY(!w->lblWorking->isVisible());
        const QStringList& messages = TestSupport::ui().messages;
        if (message.isEmpty()) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
            QVERIFY(!w->mypict.isNull());
        } else {
            // The count is checked first: a failed QCOMPARE leaves the function, so first() is
            // never called on an empty list.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
            // Equal cache keys mean the window still holds the very image it was given, not a copy
            // with the same pixels.
            QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        }
        // Pixels are compared here and not cache keys, since a successful command may hand back a
        // new image with equal content.
        if (unchanged)
            QVERIFY(samePixels(w->mypict, picture));
    }

    // Whole turns do not change a turn, however many there are.
    void freeRotationIgnoresWholeTurns_data()
    {
        QTest::addColumn<qint64>("angle");
        QTest::addColumn<qint64>("same");
        QTest::newRow("400") << qint64(400) << qint64(40);
        QTest::newRow("-400") << qint64(-400) << qint64(-40);
        QTest::newRow("720") << qint64(720) << qint64(0);
        // The remainder keeps the sign of the angle: the largest angle pairs with 7, the lowest
        // with -8.
        QTest::newRow("largest") << kHugest << kHugest % 360;
        QTest::newRow("lowest") << kLowest << kLowest % 360;
    }

    void freeRotationIgnoresWholeTurns()
    {
        QFETCH(qint64, angle);
        QFETCH(qint64, same);
        // The sides differ, so a result with width and height swapped cannot pass for the right
        // one.
        const QImage picture = pattern(9, 5);
        // The expected picture is copied out before the second run, so the comparison no longer
        // depends on the first window.
        const QImage expected = run(QStringLiteral("RotateFreeRotation"), picture, rotation(same))->mypict;
        winImageViewer* w = run(QStringLiteral("RotateFreeRotation"), picture, rotation(angle));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(samePixels(w->mypict, expected));
        QCOMPARE(w->ImageWidth, qint64(expected.width()));
    }
};

ZELVIN_TEST_MAIN(ExtremesTest)
#include "tst_extremes.moc"
