// The commands on the picture-effect kit, and the levels and matrix dialogs'
// results: what each hands to the kit, and what becomes the picture.
#include "imageopstest.h"

#include "kit/kit.h"

#include <QSlider>

using namespace ImageOpsTest;

namespace {

// Takes the road that bypasses the viewer: picture to raw bitmap, effect, and back to a picture.
// The bitmap from FromPicture is a temporary that lives until the return statement ends, so an
// effect may read it during the call but must hand back a bitmap of its own.
QImage viaKit(const QImage& picture, const std::function<RawBitmapPtr(const RawBitmap&)>& effect)
{
    return RawBitmapConverter::ToPicture(effect(*RawBitmapConverter::FromPicture(picture)), false);
}

// Levels within 40..200, so the stretching effects have room to act.
QImage lowContrast(int w, int h)
{
    QImage picture = pattern(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = picture.pixel(x, y);
            // Maps 0 to 40 and 255 to 200 in whole numbers. A level of 128 gives 128 * 160 / 255 =
            // 80, so 120 in the picture.
            auto squeeze = [](int v) { return 40 + v * 160 / 255; };
            // qRgb gives an alpha of 255, so the pixels written here are opaque whatever pattern()
            // put there.
            picture.setPixel(x, y, qRgb(squeeze(qRed(p)), squeeze(qGreen(p)), squeeze(qBlue(p))));
        }
    }
    return picture;
}

// One row of the effect test. The item is the menu name given to trigger(), parameters fills the
// window's fields while the dialog is open, and expected states the same settings in the kit's own
// units. The two functions describe one setting twice, so a change to one needs the same change in
// the other.
struct KitCase {
    const char* name;
    const char* item;
    std::function<void(winImageViewer&)> parameters;
    std::function<RawBitmapPtr(const RawBitmap&)> expected;
};

// The list is built on the first call and kept, so the references and indexes taken from it stay
// good between the data function and the test.
const QList<KitCase>& kitCases()
{
    // The window holds whole numbers where the kit takes fractions. Brightness, contrast and sepia
    // are divided by 1000 (-500 becomes -0.5, 300 becomes 0.3), while gain, bias and oil
    // smoothness are divided by 100 (70 becomes 0.7). The blur radius loses its fraction, so 3.7
    // runs as 3.
    static const QList<KitCase> cases = {
        {"blur radius cut toward zero", "ImageBlur", [](winImageViewer& w) { w.radius = 3.7; },
         [](const RawBitmap& s) { return GaussianBlurEffectRaw(3).Apply(s); }},
        {"blur at the dialog's start", "ImageBlur", [](winImageViewer& w) { w.radius = 30.0; },
         [](const RawBitmap& s) { return GaussianBlurEffectRaw(30).Apply(s); }},
        {"brightness -500, contrast 600", "ImageBrightnessandContrast",
         [](winImageViewer& w) { w.BrightnessValue = -500; w.ContrastValue = 600; },
         [](const RawBitmap& s) {
             // Brightness comes first and makes a new bitmap, then contrast changes that bitmap in
             // place. The order counts, because contrast works on levels that brightness has
             // already moved and perhaps clipped.
             RawBitmapPtr b = BrightnessEffectRaw().Apply(s, -0.5f);
             ContrastEffectRaw().ApplyInPlace(*b, 0.6f);
             return b;
         }},
        {"brightness 120, contrast -300", "ImageBrightnessandContrast",
         [](winImageViewer& w) { w.BrightnessValue = 120; w.ContrastValue = -300; },
         [](const RawBitmap& s) {
             // The same two steps with the signs the other way round: 120 / 1000 = 0.12 and -300 /
             // 1000 = -0.3.
             RawBitmapPtr b = BrightnessEffectRaw().Apply(s, 0.12f);
             ContrastEffectRaw().ApplyInPlace(*b, -0.3f);
             return b;
         }},
        {"gain 100, bias 0", "ImageBiasGain", [](winImageViewer& w) { w.GainValue = 100; w.BiasValue = 0; },
         [](const RawBitmap& s) { return GainEffectRaw(1.0f, 0.0f).Apply(s); }},
        {"gain 0, bias 100", "ImageBiasGain", [](winImageViewer& w) { w.GainValue = 0; w.BiasValue = 100; },
         [](const RawBitmap& s) { return GainEffectRaw(0.0f, 1.0f).Apply(s); }},
        {"gain 30, bias 70", "ImageBiasGain", [](winImageViewer& w) { w.GainValue = 30; w.BiasValue = 70; },
         [](const RawBitmap& s) { return GainEffectRaw(0.3f, 0.7f).Apply(s); }},
        // Neither has a dialog: they run with no OK given.
        {"contrast stretch", "ImageContrastStretch", [](winImageViewer&) {},
         [](const RawBitmap& s) { return ContrastStretchEffectRaw().Apply(s); }},
        {"histogram stretch equalizes", "ImageEqualize", [](winImageViewer&) {},
         [](const RawBitmap& s) { return EqualizeEffectRaw().Apply(s); }},
        {"convolution: sharpen, weight's low byte", "ImageConvolutionFilter",
         [](winImageViewer& w) { w.ConvolutionType = 1; w.ConvolutionSmoothWeight = 256 + 30; },
         [](const RawBitmap& s) {
             // The window's weight is 256 + 30 = 286, which does not fit the kit's one-byte
             // weight. The low byte, 286 - 256 = 30, is what has to arrive. ConvolutionType 1
             // stands for Sharpen.
             ConvolutionEffectRaw e;
             e.ConvolutionType = ConvolutionEffectRaw::ConvolutionTypeValues::Sharpen;
             e.SmoothWeight = 30;
             return e.Apply(s);
         }},
        {"convolution: smooth, weight 0", "ImageConvolutionFilter",
         [](winImageViewer& w) { w.ConvolutionType = 0; w.ConvolutionSmoothWeight = 0; },
         [](const RawBitmap& s) {
             // ConvolutionType 0 stands for Smooth. A weight of 0 has to reach the kit as 0 and
             // not be taken for a missing setting.
             ConvolutionEffectRaw e;
             e.ConvolutionType = ConvolutionEffectRaw::ConvolutionTypeValues::Smooth;
             e.SmoothWeight = 0;
             return e.Apply(s);
         }},
        {"oil paint 4, 0.7", "ImageOilPainting", [](winImageViewer& w) { w.OilBrushSize = 4; w.OilSmoothness = 70; },
         [](const RawBitmap& s) {
             OilPaintEffectRaw e;
             e.BrushSize = 4;
             e.Smoothness = 0.7f;
             return e.Apply(s);
         }},
        {"oil paint 1, 0.04", "ImageOilPainting", [](winImageViewer& w) { w.OilBrushSize = 1; w.OilSmoothness = 4; },
         [](const RawBitmap& s) {
             // The smallest settings in this table: a smoothness of 4 has to become 0.04, which a
             // division in whole numbers would turn into 0.
             OilPaintEffectRaw e;
             e.BrushSize = 1;
             e.Smoothness = 0.04f;
             return e.Apply(s);
         }},
        {"sepia 0.3", "ImageSepia", [](winImageViewer& w) { w.SepiaLevel = 300; },
         [](const RawBitmap& s) { return SepiaEffectRaw().Apply(s, 0.3f); }},
        {"sepia 1.0", "ImageSepia", [](winImageViewer& w) { w.SepiaLevel = 1000; },
         [](const RawBitmap& s) { return SepiaEffectRaw().Apply(s, 1.0f); }},
    };
    return cases;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each one as a test. A slot
// whose name ends in _data only fills the rows for the slot it is named after.
class KitCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row, not just once for the class, so a row starts from reset interface
    // state and not from what the last one left.
    void init() { TestSupport::resetUi(); }

    void effectOnTheFullPicture_data()
    {
        // Only the index goes through the table. The test looks up the case with its two functions
        // in kitCases(), so the row number must match the position in that list.
        QTest::addColumn<int>("row");
        for (int i = 0; i < kitCases().size(); ++i)
            QTest::newRow(kitCases()[i].name) << i;
    }

    // The command's result is the kit's effect with the converted parameters,
    // on the full picture, shown at the zoom from before, with its undo copy.
    void effectOnTheFullPicture()
    {
        QFETCH(int, row);
        const KitCase& c = kitCases()[row];
        const QImage picture = lowContrast(40, 30);
        winImageViewer* w = windowWith(picture);
        // 300 on the slider has to read as a zoom factor of 3.0 after the command. A start at 100
        // would not tell a kept zoom from one that was reset.
        w->sldZoom->setValue(300);
        // Set up before the trigger, because the script gives its answer while the command is
        // still running.
        DialogScript dialogs(okWith(c.parameters));
        trigger(w, QString::fromLatin1(c.item));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // Worked out from the local picture, since w->mypict holds the command's result by now.
        const QImage expected = viaKit(picture, c.expected);
        QVERIFY(samePixels(w->mypict, expected));
        QVERIFY(!samePixels(expected, picture)); // the case really changes the picture
        QVERIFY(samePixels(w->UndoMypict, picture));
        QCOMPARE(w->Canvas1->ZoomFactor(), 3.0);
        // Copies of a QImage that share their pixels have the same cache key, so this asks for the
        // very picture on the canvas, not just for one that looks equal.
        QCOMPARE(w->Canvas1->Pic().cacheKey(), w->mypict.cacheKey());
        // The working label must be gone when the command ends, or the window would still look
        // busy.
        QVERIFY(!w->lblWorking->isVisible());
    }

    // A red shape on a transparent picture keeps its red up to the rim of
    // the full-size result, and the blurring commands soften its edge.
    void transparentPictureKeepsItsColours_data()
    {
        QTest::addColumn<QString>("item");
        // Whether the command has to leave partly transparent pixels. The test checks it both
        // ways, so oil paint fails if it makes even one.
        QTest::addColumn<bool>("softens");
        QTest::newRow("blur") << QStringLiteral("ImageBlur") << true;
        QTest::newRow("convolution: smooth") << QStringLiteral("ImageConvolutionFilter") << true;
        QTest::newRow("oil paint") << QStringLiteral("ImageOilPainting") << false;
    }

    void transparentPictureKeepsItsColours()
    {
        QFETCH(QString, item);
        QFETCH(bool, softens);
        QImage picture(48, 40, QImage::Format_ARGB32);
        // The see-through pixels are black underneath. An effect that averaged colours without
        // weighing them by alpha would pull that black in: a rim pixel half covered would come out
        // near (128, 0, 0) instead of (255, 0, 0) at half alpha.
        picture.fill(qRgba(0, 0, 0, 0));
        for (int y = 10; y < 30; ++y)
            for (int x = 12; x < 36; ++x)
                picture.setPixel(x, y, qRgba(255, 0, 0, 255));
        winImageViewer* w = windowWith(picture);
        // One script serves the three rows: it fills the fields of all three dialogs, and the
        // command under test takes the ones it needs.
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.radius = 5.0;
            d.ConvolutionType = 0;
            d.ConvolutionSmoothWeight = 30;
            d.OilBrushSize = 4;
            d.OilSmoothness = 70;
        }));
        trigger(w, item);
        const QImage result = w->mypict.convertToFormat(QImage::Format_ARGB32);
        int soft = 0;
        for (int y = 0; y < result.height(); ++y) {
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = result.pixel(x, y);
                // A pixel with alpha 0 shows no colour, so what its colour bytes hold is left
                // open.
                if (qAlpha(p) == 0)
                    continue;
                QVERIFY2(rgb(p) == QList<int>({255, 0, 0}), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                // Counts alphas from 1 to 254. The shape began with only 0 and 255, so each such
                // pixel comes from the effect.
                soft += qAlpha(p) < 255 ? 1 : 0;
            }
        }
        QCOMPARE(soft > 0, softens);
    }

    void zeroSettingsStillRun()
    {
        // Brightness and contrast at 0 and sepia at 0 copy the pixels into a new picture.
        const QImage picture = pattern(10, 8);
        winImageViewer* w = windowWith(picture);
        // The same answer is used twice, once for each command triggered below.
        DialogScript dialogs(okWith([](winImageViewer& d) {
            d.BrightnessValue = 0;
            d.ContrastValue = 0;
            d.SepiaLevel = 0;
        }));
        trigger(w, QStringLiteral("ImageBrightnessandContrast"));
        QVERIFY(samePixels(w->mypict, picture));
        // Equal pixels alone would also come from a command that did nothing. The new cache key
        // shows that a picture was really made.
        QVERIFY(w->mypict.cacheKey() != picture.cacheKey());
        // Keeps the first command's result, because the second one starts from it and replaces it
        // in the window.
        const QImage before = w->mypict;
        trigger(w, QStringLiteral("ImageSepia"));
        QVERIFY(samePixels(w->mypict, picture));
        QVERIFY(w->mypict.cacheKey() != before.cacheKey());
    }

    // The dialog leaves its work in HistoResult and the command takes it over from there. The test
    // stands in for the dialog by writing that field itself.
    void levelsResultBecomesThePicture()
    {
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(200);
        DialogScript dialogs([](winImageViewer& window, ParameterDialog) {
            // The mirror image has the same size and levels as the picture but other pixels in
            // place, so the result can be told from the source.
            window.HistoResult = pattern(20, 16).mirrored(true, false);
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageHistogram"));
        // The same key on both sides means the dialog's picture was handed over as it is, without
        // being worked out or copied again.
        QCOMPARE(w->mypict.cacheKey(), w->HistoResult.cacheKey());
        QVERIFY(samePixels(w->mypict, picture.mirrored(true, false)));
        QVERIFY(samePixels(w->UndoMypict, picture));
        QCOMPARE(w->Canvas1->ZoomFactor(), 2.0);
    }

    void emptyLevelsResultKeepsThePicture()
    {
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        // A result left over from an earlier use of the dialog. The script then clears it, so a
        // command that took the old field value would show the mirrored picture and fail.
        w->HistoResult = pattern(20, 16).mirrored(true, false);
        DialogScript dialogs(okWith([](winImageViewer& d) { d.HistoResult = QImage(); }));
        trigger(w, QStringLiteral("ImageHistogram"));
        // The key and not only the pixels must be the old one: with an empty result the document
        // is not replaced at all.
        QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    void matrixResult_data()
    {
        // Picks what the script does: 0 runs a matrix and stores its picture, 1 leaves the picture
        // alone, 2 stores an empty one. All three end with OK.
        QTest::addColumn<int>("answer");
        QTest::newRow("run, then OK") << 0;
        QTest::newRow("OK without a run") << 1;
        QTest::newRow("empty result") << 2;
    }

    void matrixResult()
    {
        QFETCH(int, answer);
        const QImage picture = pattern(20, 16);
        winImageViewer* w = windowWith(picture);
        w->sldZoom->setValue(200);
        // Declared outside the script, which captures it by reference and fills it during the
        // trigger. The checks at the end compare with it.
        QImage filtered;
        DialogScript dialogs([&](winImageViewer& window, ParameterDialog) {
            // The matrix dialog writes straight into window.mypict while it is open. The command
            // must therefore keep the earlier picture before opening it, for the undo copy and for
            // putting it back.
            if (answer == 0) {
                PictureMatrixMBS matrix;
                matrix.SourcePicture = window.mypict;
                matrix.Matrix(2, 2) = 1;
                matrix.Matrix(3, 2) = 1;
                matrix.ScaleFactor = 0.5;
                // QVERIFY returns from the function it stands in, which here is the lambda. A
                // failed run ends the script before ModalResult is set, and the test goes on
                // below.
                QVERIFY(matrix.Run());
                filtered = matrix.DestinationPicture;
                window.mypict = filtered;
            } else if (answer == 2) {
                window.mypict = QImage(); // a filter that gave no picture
            }
            window.ModalResult = 1;
        });
        trigger(w, QStringLiteral("ImageMatrixFilter"));
        // A filter that gave no picture changed nothing: the undo copy is as before (none).
        if (answer == 2)
            QVERIFY(w->UndoMypict.isNull());
        else
            QVERIFY(samePixels(w->UndoMypict, picture));
        // The zoom is the same in all three cases, also when the picture had to be put back.
        QCOMPARE(w->Canvas1->ZoomFactor(), 2.0);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        if (answer == 0) {
            QCOMPARE(w->mypict.cacheKey(), filtered.cacheKey());
            QCOMPARE(w->Canvas1->Pic().cacheKey(), filtered.cacheKey());
        } else {
            // The document is never lost: the picture from before stays.
            QCOMPARE(w->mypict.cacheKey(), picture.cacheKey());
        }
    }
};

// The moc output is included below the class because Q_OBJECT stands in a .cpp file, and the
// generated code needs the full class before it.
ZELVIN_TEST_MAIN(KitCommandsTest)
#include "tst_kitcommands.moc"
