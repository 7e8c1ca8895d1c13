// The program's Despeckle against the image library's on the same pictures:
// every byte equal, whatever the cores and however the picture is cut into
// tiles; and the menu command that uses it.
#include "imageopstest.h"

#include "imageops/despeckle.h"
#include "kit/kitparallel.h"

#include <QPainter>
#include <QRandomGenerator>

using namespace ImageOpsTest;

namespace {

// Grey levels only (red = green = blue), with or without alpha.
QImage greyNoise(int width, int height, bool withAlpha, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = int(random.bounded(256));
            picture.setPixel(x, y, qRgba(v, v, v, withAlpha ? int(random.bounded(256)) : 255));
        }
    return picture;
}

// A mid-grey ground with single black and white dots, pairs and 2 x 2
// clumps, and a few dots of colour: what the filter is for.
QImage speckles(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture = filled(width, height, qRgb(128, 128, 128));
    for (int i = 0; i < width * height / 12; ++i) {
        const int x = int(random.bounded(width));
        const int y = int(random.bounded(height));
        const QRgb dot = random.bounded(2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        picture.setPixel(x, y, i % 17 == 0 ? qRgb(250, 10, 60) : dot);
        if (i % 5 == 0 && x + 1 < width)
            picture.setPixel(x + 1, y, dot);
        if (i % 7 == 0 && x + 1 < width && y + 1 < height) {
            picture.setPixel(x + 1, y, dot);
            picture.setPixel(x, y + 1, dot);
            picture.setPixel(x + 1, y + 1, dot);
        }
    }
    return picture;
}

// Black dots on white, as on a scanned page.
QImage page(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture = filled(width, height, qRgb(255, 255, 255));
    QPainter p(&picture);
    p.setPen(Qt::black);
    p.drawText(QRect(2, 2, width - 4, height - 4), Qt::TextWordWrap, QStringLiteral("Zelvin despeckle test page"));
    p.end();
    for (int i = 0; i < width * height / 40; ++i)
        picture.setPixel(int(random.bounded(width)), int(random.bounded(height)), qRgb(0, 0, 0));
    return picture;
}

// Steep and slow slopes: a level every pixel across, one every few pixels
// down, one every 7 pixels along the diagonal.
QImage ramps(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 3) % 256, (y / 3) % 256, ((x + y) / 7) % 256));
    return picture;
}

// Levels two apart and one apart, side by side: on the edge of what moves.
QImage steps(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = 100 + ((x / 2 + y) % 3);
            picture.setPixel(x, y, qRgba(v, 255 - v, (x + y) % 2 ? 254 : 1, 255 - ((x * y) % 3)));
        }
    return picture;
}

// Opaque, with a see-through rectangle, a fully transparent one and an alpha slope.
QImage partlyTransparent(int width, int height)
{
    QImage picture = ramps(width, height);
    for (int y = height / 4; y < height / 2; ++y)
        for (int x = width / 4; x < width * 3 / 4; ++x)
            picture.setPixel(x, y, qRgba(qRed(picture.pixel(x, y)), 40, 200, 90 + (x % 3)));
    for (int y = height / 2; y < height * 3 / 4; ++y)
        for (int x = 0; x < width / 3; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    for (int y = height * 3 / 4; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba(200, 100, 50, x * 255 / std::max(1, width - 1)));
    picture.setPixel(width - 1, 0, qRgba(255, 255, 255, 1));
    return picture;
}

QImage library(const QImage& picture)
{
    return magick(picture, [](Magick::Image& image) { image.despeckle(); });
}

// The library's despeckle on an image it is told is opaque (then it skips
// the opacity layer) or grey (then it filters red alone and copies it to
// green and blue). The pictures the program hands it are never marked so;
// its result is then the same as with every layer filtered.
QImage libraryMarked(const QImage& picture, bool opaque, bool grey)
{
    return magick(picture, [opaque, grey](Magick::Image& image) {
        image.modifyImage();
        if (opaque)
            image.image()->matte = MagickFalse;
        if (grey)
            image.image()->is_grayscale = MagickTrue;
        image.despeckle();
    });
}

// Empty when equal; else where and how the two first differ.
QString difference(const QImage& got, const QImage& expected)
{
    if (got.size() != expected.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(got.width()).arg(got.height()).arg(expected.width()).arg(expected.height());
    if (got.format() != QImage::Format_ARGB32)
        return QStringLiteral("format %1").arg(int(got.format()));
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("first difference at %1,%2: %3 against %4")
                    .arg(x).arg(y).arg(got.pixel(x, y), 8, 16, QLatin1Char('0')).arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

} // namespace

class DespeckleTest : public QObject {
    Q_OBJECT

private slots:
    // One library thread: its 128 parallel passes a picture over tiny
    // pictures, whose pixels do not depend on its threads, would wake every
    // core 128 times for each.
    void initTestCase() { MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1); }
    void init() { TestSupport::resetUi(); }
    void cleanup()
    {
        KitParallel::SetThreadLimit(0);
        Despeckle::setTileForTest(0, 0);
    }

    void sameAsLibrary_data()
    {
        QTest::addColumn<QImage>("picture");
        const QList<std::pair<const char*, QImage>> pictures = {
            {"noise with alpha", noise(41, 37, 1)},
            {"opaque noise", noise(40, 33, 2, true)},
            {"speckles", speckles(64, 48, 3)},
            {"dots on a page", page(90, 40, 4)},
            {"ramps", ramps(70, 50)},
            {"levels one and two apart", steps(35, 29)},
            {"photo", photoLike(83, 61)},
            {"grey noise", greyNoise(45, 31, false, 5)},
            {"grey noise with alpha", greyNoise(29, 44, true, 6)},
            {"grey ramp", ramps(60, 40).convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32)},
            {"partly transparent", partlyTransparent(57, 43)},
            {"flat", filled(30, 20, qRgb(90, 120, 200))},
            {"flat see-through", filled(25, 24, qRgba(10, 20, 30, 77))},
            {"white", filled(19, 17, qRgb(255, 255, 255))},
            {"black", filled(17, 19, qRgb(0, 0, 0))},
            {"transparent black", filled(16, 16, qRgba(0, 0, 0, 0))},
            {"alpha 1", filled(12, 9, qRgba(255, 255, 255, 1))},
            {"one row", noise(57, 1, 7)},
            {"one row, opaque", speckles(64, 1, 8)},
            {"one column", noise(1, 43, 9)},
            {"one column, opaque", ramps(1, 70)},
            {"1 x 1", noise(1, 1, 10)},
            {"1 x 1 white", filled(1, 1, qRgb(255, 255, 255))},
            {"1 x 1 half see-through", filled(1, 1, qRgba(3, 128, 254, 128))},
            {"2 x 2", noise(2, 2, 11)},
            {"2 x 3", noise(2, 3, 12, true)},
            {"odd sizes", noise(37, 23, 13)},
            {"odd sizes, speckled", speckles(31, 67, 14)},
            {"wider than a tile", speckles(700, 9, 15)},
            {"grayscale8", ramps(50, 30).convertToFormat(QImage::Format_Grayscale8)},
            {"rgb32", noise(30, 30, 16, true).convertToFormat(QImage::Format_RGB32)},
            {"premultiplied", noise(21, 18, 17).convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        };
        for (const auto& [name, picture] : pictures)
            QTest::newRow(name) << picture;
    }

    // Each row on all cores and on one, in the tiles the filter chooses and in
    // tiles smaller than its margins, or of one row or column.
    void sameAsLibrary()
    {
        QFETCH(QImage, picture);
        const QImage expected = library(picture);
        const QList<QSize> tiles = {QSize(0, 0), QSize(7, 5), QSize(1, 1), QSize(1, 1000), QSize(1000, 1), QSize(40, 33)};
        for (int threads : {0, 1}) {
            KitParallel::SetThreadLimit(threads);
            for (const QSize& tile : tiles) {
                // One-pixel tiles redo the margins of every pixel: only on small pictures.
                if (tile == QSize(1, 1) && picture.width() * picture.height() > 600)
                    continue;
                Despeckle::setTileForTest(tile.width(), tile.height());
                const QString wrong = difference(Despeckle::apply(picture), expected);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 threads, tiles %2 x %3: %4")
                                                         .arg(threads).arg(tile.width()).arg(tile.height()).arg(wrong)));
            }
        }
    }

    // Sizes and contents drawn at random, each against the library.
    void randomPictures()
    {
        QRandomGenerator random(99);
        for (int i = 0; i < 40; ++i) {
            const int width = 1 + int(random.bounded(i < 20 ? 12 : 90));
            const int height = 1 + int(random.bounded(i < 20 ? 12 : 70));
            QImage picture;
            switch (i % 4) {
            case 0: picture = noise(width, height, quint32(i)); break;
            case 1: picture = speckles(width, height, quint32(i)); break;
            case 2: picture = steps(width, height); break;
            default: picture = partlyTransparent(width, height); break;
            }
            const QString wrong = difference(Despeckle::apply(picture), library(picture));
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 x %2, kind %3: %4").arg(width).arg(height).arg(i % 4).arg(wrong)));
        }
    }

    void libraryShortcuts_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<bool>("grey");
        QTest::newRow("opaque colour") << noise(40, 30, 31, true) << true << false;
        QTest::newRow("opaque speckles") << speckles(45, 35, 32) << true << false;
        QTest::newRow("grey, opaque") << greyNoise(33, 27, false, 33) << false << true;
        QTest::newRow("grey, opaque, both") << greyNoise(33, 27, false, 34) << true << true;
        QTest::newRow("grey with alpha") << greyNoise(28, 31, true, 35) << false << true;
        QTest::newRow("grey dots on a page") << page(60, 30, 36) << true << true;
    }

    // What the library gives when it takes its shortcuts is what every layer
    // filtered gives, here as through the program's route.
    void libraryShortcuts()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, opaque);
        QFETCH(bool, grey);
        const QImage got = Despeckle::apply(picture);
        QVERIFY(difference(got, library(picture)).isEmpty());
        const QString wrong = difference(got, libraryMarked(picture, opaque, grey));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // The marks do reach the library: on colours with alpha they change its result.
        const QImage colours = noise(20, 20, 37);
        QVERIFY(!difference(libraryMarked(colours, opaque, grey), library(colours)).isEmpty());
    }

    // The filter changes the speckles (the comparison above is no comparison
    // of two pictures left as they were).
    void speckleGoes()
    {
        QImage picture = filled(9, 9, qRgb(128, 128, 128));
        picture.setPixel(4, 4, qRgb(255, 255, 255));
        const QImage got = Despeckle::apply(picture);
        QVERIFY(got != picture);
        QVERIFY(qRed(got.pixel(4, 4)) < 255);
        QVERIFY(difference(got, library(picture)).isEmpty());
    }

    void nullPicture()
    {
        QVERIFY(Despeckle::apply(QImage()).isNull());
    }

    // Larger than a tile on both sides, tiles made for many threads and for
    // one, and cut across rows and columns at sizes that leave odd ends.
    void tilesNeverShow()
    {
        const QImage picture = speckles(1100, 300, 21);
        const QImage expected = library(picture);
        for (int threads : {0, 1, 3}) {
            KitParallel::SetThreadLimit(threads);
            Despeckle::setTileForTest(0, 0);
            QString wrong = difference(Despeckle::apply(picture), expected);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(wrong)));
            Despeckle::setTileForTest(333, 77);
            wrong = difference(Despeckle::apply(picture), expected);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 threads, tiles 333 x 77: %2").arg(threads).arg(wrong)));
        }
    }

    // The menu command gives the library's pixels and keeps an undo copy;
    // Undo gives the picture back.
    void menuCommand()
    {
        const QImage picture = partlyTransparent(48, 36);
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageDespeckle"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
        const QString wrong = difference(w->mypict, library(picture));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(w->Canvas1->Pic().cacheKey(), w->mypict.cacheKey());
        QVERIFY(samePixels(w->UndoMypict, picture));
        const QImage once = w->mypict;
        trigger(w, QStringLiteral("ImageDespeckle"));
        QVERIFY(difference(w->mypict, library(once)).isEmpty());
        trigger(w, QStringLiteral("EditUndo"));
        QVERIFY(samePixels(w->mypict, once));
    }

    void menuCommandOnOnePixel()
    {
        const QImage picture = filled(1, 1, qRgba(9, 250, 128, 200));
        winImageViewer* w = windowWith(picture);
        trigger(w, QStringLiteral("ImageDespeckle"));
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(difference(w->mypict, library(picture)).isEmpty());
        trigger(w, QStringLiteral("EditUndo"));
        QVERIFY(samePixels(w->mypict, picture));
    }
};

ZELVIN_TEST_MAIN(DespeckleTest)
#include "tst_despeckle.moc"
