// The sharpen dialog beyond what it shares with the other before-and-after
// dialogs: the values in hundredths, the preview against the command, and a
// preview that cannot be computed, which shows the picture unchanged.
#include "modaltest.h"

#include "dialogs/winsharpen.h"
#include "platform/magick/magickroute.h"
#include "platform/magick/magickeffects.h"
#include "platform/magick/magickpreview.h"

#include <QSignalSpy>
#include <Magick++.h>

using namespace DialogsTest;

namespace {

const QString kItem = QStringLiteral("ImageSharpen");

bool openSharpen(winImageViewer* w, const std::function<void(winSharpen*)>& act)
{
    return openAs<winSharpen>(w, kItem, act);
}

QImage sharpened(const QImage& picture, double radius, double sigma)
{
    return throughMagick(picture, [=](Magick::Image& image) { MagickEffects::sharpen(image, radius, sigma); });
}

} // namespace

class SharpenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }
    void cleanup() { MagickPreview::setFailureForTest({}); }

    void values_data()
    {
        QTest::addColumn<int>("radiusAt");
        QTest::addColumn<int>("sigmaAt");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("sigma");
        QTest::newRow("start values") << 100 << 100 << 1.0 << 1.0;
        QTest::newRow("largest radius, smallest sigma") << 500 << 50 << 5.0 << 0.5;
        QTest::newRow("sigma above the radius") << 50 << 200 << 0.5 << 2.0;
        QTest::newRow("137 is 1.37") << 137 << 100 << 1.37 << 1.0;
    }

    // The opening writes 1.0 and 1.0; OK writes slider / 100 exactly, answers
    // 1 and sharpens the full picture with those values. For a picture that
    // fits the canvas the preview is that result, pixel for pixel.
    void values()
    {
        QFETCH(int, radiusAt);
        QFETCH(int, sigmaAt);
        QFETCH(double, radius);
        QFETCH(double, sigma);
        const QImage picture = photo(120, 90);
        winImageViewer* w = TestSupport::windowWith(picture);
        w->radius = 3.0;
        w->sigma = 0.7;
        double openingRadius = 0, openingSigma = 0;
        QImage previewed;
        QVERIFY(openSharpen(w, [&](winSharpen* d) {
            openingRadius = w->radius;
            openingSigma = w->sigma;
            stepTo(d->radiusSlider, radiusAt);
            stepTo(d->sigmaSlider, sigmaAt);
            previewed = shown(d->Canvas2, picture.size());
            pressButton(d, "btnOK");
        }));
        QCOMPARE(openingRadius, 1.0);
        QCOMPARE(openingSigma, 1.0);
        QCOMPARE(w->ModalResult, 1);
        QCOMPARE(w->radius, radius);
        QCOMPARE(w->sigma, sigma);
        QVERIFY(samePixels(w->mypict, sharpened(picture, radius, sigma)));
        QVERIFY(samePixels(previewed, w->mypict));
        QVERIFY(!samePixels(previewed, picture));
    }

    // Values moved and then cancelled leave what the opening wrote.
    void cancelKeepsTheOpeningValues()
    {
        winImageViewer* w = TestSupport::windowWith(photo(50, 40));
        QVERIFY(openSharpen(w, [&](winSharpen* d) {
            stepTo(d->radiusSlider, 400);
            stepTo(d->sigmaSlider, 60);
            pressButton(d, "btnOK");
        }));
        QCOMPARE(w->radius, 4.0);
        const QImage afterOk = w->mypict;
        QVERIFY(openSharpen(w, [&](winSharpen* d) {
            QCOMPARE(d->radiusSlider->value(), 100);
            QCOMPARE(d->sigmaSlider->value(), 100);
            stepTo(d->radiusSlider, 250);
            stepTo(d->sigmaSlider, 180);
            pressButton(d, "btnCancel");
        }));
        QCOMPARE(w->ModalResult, 0);
        QCOMPARE(w->radius, 1.0);
        QCOMPARE(w->sigma, 1.0);
        QCOMPARE(w->mypict.cacheKey(), afterOk.cacheKey());
    }

    // A preview the library cannot compute shows the picture unchanged, with
    // no message, at the opening and at every change; the next change that
    // works previews again and OK still writes the values.
    void failedPreviewShowsThePictureUnchanged()
    {
        const QImage picture = photo(80, 60);
        winImageViewer* w = TestSupport::windowWith(picture);
        MagickPreview::setFailureForTest([] { throw Magick::ErrorResourceLimit("no room for the test"); });
        QVERIFY(openSharpen(w, [&](winSharpen* d) {
            QVERIFY(TestSupport::ui().messages.isEmpty());
            QVERIFY(samePixels(d->Canvas2->picture(), picture));
            QTest::keyClick(d->radiusSlider, Qt::Key_Right);
            QTest::keyClick(d->sigmaSlider, Qt::Key_Right);
            QVERIFY(TestSupport::ui().messages.isEmpty());
            QVERIFY(samePixels(d->Canvas2->picture(), picture));
            QVERIFY(d->isVisible());
            MagickPreview::setFailureForTest({});
            QSignalSpy previews(d, &BeforeAfterDialog::previewChanged);
            QTest::keyClick(d->sigmaSlider, Qt::Key_Right);
            QCOMPARE(previews.size(), 1);
            QVERIFY(samePixels(d->Canvas2->picture(), sharpened(picture, 1.01, 1.02)));
            // A failure after a preview goes back to the picture, not to a
            // preview of other values.
            MagickPreview::setFailureForTest([] { throw Magick::ErrorResourceLimit("no room for the test"); });
            QTest::keyClick(d->radiusSlider, Qt::Key_Right);
            QVERIFY(samePixels(d->Canvas2->picture(), picture));
            pressButton(d, "btnOK");
        }));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(w->radius, 1.02);
        QCOMPARE(w->sigma, 1.02);
        QCOMPARE(w->ModalResult, 1);
    }

    // A picture so wide that its copy is one pixel high: the copy cannot be
    // sharpened, which is no error of the picture; OK sharpens the picture.
    void veryWidePicture()
    {
        const QImage picture = photo(3000, 10);
        winImageViewer* w = TestSupport::windowWith(picture);
        QImage copy;
        QVERIFY(openSharpen(w, [&](winSharpen* d) {
            copy = d->Canvas1->picture();
            QCOMPARE(copy.height(), 1);
            QVERIFY(TestSupport::ui().messages.isEmpty());
            QVERIFY(samePixels(d->Canvas2->picture(), copy));
            stepTo(d->radiusSlider, 150);
            stepTo(d->sigmaSlider, 120);
            QVERIFY(TestSupport::ui().messages.isEmpty());
            QVERIFY(samePixels(d->Canvas2->picture(), copy));
            pressButton(d, "btnOK");
        }));
        QVERIFY2(TestSupport::ui().messages.isEmpty(), qPrintable(TestSupport::ui().messages.join(u'\n')));
        QCOMPARE(w->ModalResult, 1);
        QVERIFY(samePixels(w->mypict, sharpened(picture, 1.5, 1.2)));
    }
};

ZELVIN_TEST_MAIN(SharpenTest)
#include "tst_sharpen.moc"
