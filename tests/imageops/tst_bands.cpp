// Library commands that hand the picture over a band of rows at a time give
// the pixels, bit depth and errors of the whole picture handed over at once,
// however the bands cut it.
#include "imageopstest.h"

#include "imageops/emboss.h"

#include <QPainter>
#include <QRandomGenerator>

using namespace ImageOpsTest;

namespace {

// Opaque black and white dots: speckles everywhere.
QImage speckles(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, random.bounded(2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return picture;
}

// Ramps down the rows, a level or two a row, with stripes and a disc: the
// slow slopes that smoothing carries furthest.
QImage ramps(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(y & 255, (2 * y + x) & 255, (x % 5 == 0) ? 250 : 128 + (y % 7)));
    QPainter p(&picture);
    p.setBrush(QColor(20, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(width / 2, height / 2), width / 3, height / 5);
    return picture;
}

struct Outcome {
    QImage picture;
    unsigned depth = 0;
    QStringList messages;
};

// The menu item on the picture, its dialog (if any) answered with OK after
// the parameters, with bands of `bandRows` rows (0: as the program sizes them,
// the whole of a small picture).
Outcome run(const QString& item, const QImage& picture, const Parameters& parameters, int bandRows)
{
    TestSupport::resetUi();
    winImageViewer* w = windowWith(picture);
    w->ImageBitDepth = 99;
    DialogScript dialogs(okWith(parameters));
    setBandRowsForTest(bandRows);
    trigger(w, item);
    setBandRowsForTest(0);
    return {w->mypict, w->ImageBitDepth, TestSupport::ui().messages};
}

// The command with bands of 1, 2, 7 and 16 rows, which cut the picture at
// every place, gives what it gives the whole picture.
void compareBandsWithWhole(const QString& item, const Parameters& parameters, const QString& name,
                           const QImage& picture, const Outcome& whole)
{
    for (const int rows : {1, 2, 7, 16}) {
        const QString at = QStringLiteral("%1, bands of %2 rows").arg(name).arg(rows);
        const Outcome banded = run(item, picture, parameters, rows);
        QVERIFY2(banded.messages == whole.messages, qPrintable(at + ": " + banded.messages.join('\n')));
        QVERIFY2(banded.picture.size() == whole.picture.size(), qPrintable(at));
        QVERIFY2(banded.picture == whole.picture, qPrintable(at));
        QVERIFY2(banded.depth == whole.depth, qPrintable(at));
    }
}

void addCommandRows()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<Parameters>("parameters");
    const auto row = [](const char* item, Parameters parameters = {}) {
        QTest::newRow(item) << QString::fromLatin1(item) << parameters;
    };
    row("ImageHorizontalFlip");
    row("ImageVerticalFlip");
    row("ImageNegative");
    row("ImageGrayScale");
    row("EdgeEnhancementLow");
    row("EdgeEnhancementHigh");
    row("ImageEnhance");
    row("ImageEmboss");
    QTest::newRow("sharpen, kernel from the radius") << QStringLiteral("ImageSharpen") << sharpen(5.0, 2.0);
    QTest::newRow("sharpen, kernel from sigma") << QStringLiteral("ImageSharpen") << sharpen(0.0, 2.0);
    QTest::newRow("basic bitone") << QStringLiteral("ImageBitone") << basicBitone(120);
}

} // namespace

Q_DECLARE_METATYPE(Parameters)

class BandsTest : public QObject {
    Q_OBJECT

private slots:
    // One library thread: hundreds of tiny bands, whose pixels do not depend
    // on the threads, go faster without waking every core for each.
    void initTestCase() { MagickLib::SetMagickResourceLimit(MagickLib::ThreadsResource, 1); }
    void init() { TestSupport::resetUi(); }
    void cleanup() { setBandRowsForTest(0); }

    void bandsGiveTheWholePicturesResult_data() { addCommandRows(); }

    // Pictures taller than two margins and a band, so that rows deep inside
    // the picture come from bands; the edge cases of one row and one column;
    // bands of 1, 2, 7 and 16 rows cut them at every place.
    void bandsGiveTheWholePicturesResult()
    {
        QFETCH(QString, item);
        QFETCH(Parameters, parameters);
        const QList<QPair<const char*, QImage>> pictures = {
            {"noise 23 x 97", noise(23, 97, 1)},
            {"speckles 25 x 110", speckles(25, 110, 2)},
            {"ramps 33 x 121", ramps(33, 121)},
            {"one row", noise(57, 1, 3)},
            {"one column", noise(1, 83, 4)},
        };
        for (const auto& [name, picture] : pictures) {
            const Outcome whole = run(item, picture, parameters, 0);
            QVERIFY2(whole.messages.isEmpty() || name == QLatin1String("one row")
                         || name == QLatin1String("one column"),
                     qPrintable(whole.messages.join('\n')));
            compareBandsWithWhole(item, parameters, QLatin1String(name), picture, whole);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Emboss equalizes the whole picture's convolution: levels counted in
    // every band, and channels the library leaves as they are.
    void embossEqualizesTheWholePicture_data()
    {
        QTest::addColumn<QImage>("picture");
        const int w = 19, h = 45;
        QTest::newRow("black, opaque: no channel levelled") << filled(w, h, qRgb(0, 0, 0));
        QTest::newRow("flat grey") << filled(w, h, qRgb(90, 90, 90));
        QImage channels = ramps(w, h);
        QImage grey = noise(w, h, 6);
        QImage seeThrough = ramps(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                channels.setPixel(x, y, qRgb(qRed(channels.pixel(x, y)), 77, 0));
                const int v = qGray(grey.pixel(x, y));
                grey.setPixel(x, y, qRgb(v, v, v));
                // Opaque above the middle; below, alpha running down the columns.
                if (y > h / 2)
                    seeThrough.setPixel(x, y, (seeThrough.pixel(x, y) & 0xFFFFFFu) | (uint(x * 13) << 24));
            }
        QTest::newRow("green flat, blue at 0") << channels;
        QTest::newRow("grey") << grey;
        QTest::newRow("see-through below the middle") << seeThrough;
    }

    void embossEqualizesTheWholePicture()
    {
        QFETCH(QImage, picture);
        const Outcome whole = run(QStringLiteral("ImageEmboss"), picture, {}, 0);
        QVERIFY2(whole.messages.isEmpty(), qPrintable(whole.messages.join('\n')));
        compareBandsWithWhole(QStringLiteral("ImageEmboss"), {}, QString::fromLatin1(QTest::currentDataTag()),
                              picture, whole);
    }

    // The fixtures above notice a band whose margin falls short: handed
    // over with less than the library reaches, the rows next to a cut differ.
    void aShortMarginChangesTheResult_data()
    {
        QTest::addColumn<int>("margin");
        QTest::addColumn<std::function<void(Magick::Image&)>>("operation");
        QTest::newRow("sharpen 5, 2, 4 rows")
            << 4 << std::function<void(Magick::Image&)>([](Magick::Image& i) { i.sharpen(5.0, 2.0); });
        QTest::newRow("enhance, 1 row")
            << 1 << std::function<void(Magick::Image&)>([](Magick::Image& i) { i.enhance(); });
        // Emboss's convolution reaches 2 rows.
        QTest::newRow("emboss's convolution, 1 row") << 1 << std::function<void(Magick::Image&)>([](Magick::Image& i) {
            i.convolve(5, Emboss::kernel(5, 1.0).data());
        });
    }

    void aShortMarginChangesTheResult()
    {
        QFETCH(int, margin);
        QFETCH(std::function<void(Magick::Image&)>, operation);
        // Bands of 16 rows, the last as tall as the others.
        const QImage picture = ramps(40, 176);
        setBandRowsForTest(16);
        const QImage banded = throughMagickInBands(picture, operation, RowReach{margin});
        setBandRowsForTest(0);
        QVERIFY(banded != magick(picture, operation));
    }

    // A picture narrower than a kernel is refused with the words the library
    // has for the whole picture, however it is cut.
    void refusalsAreTheWholePictures_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<int>("width");
        QTest::newRow("edge high, 3 columns") << QStringLiteral("EdgeEnhancementHigh") << Parameters() << 3;
        QTest::newRow("sharpen, 5 columns") << QStringLiteral("ImageSharpen") << sharpen(0.0, 2.0) << 5;
        QTest::newRow("emboss, 4 columns") << QStringLiteral("ImageEmboss") << Parameters() << 4;
    }

    void refusalsAreTheWholePictures()
    {
        QFETCH(QString, item);
        QFETCH(Parameters, parameters);
        QFETCH(int, width);
        const QImage picture = noise(width, 60, 5);
        const Outcome whole = run(item, picture, parameters, 0);
        QCOMPARE(whole.messages.size(), 1);
        QVERIFY2(whole.messages.first().startsWith(QStringLiteral("Error processing image: ")),
                 qPrintable(whole.messages.first()));
        for (const int rows : {1, 7}) {
            const Outcome banded = run(item, picture, parameters, rows);
            QCOMPARE(banded.messages, whole.messages);
            QCOMPARE(banded.picture.cacheKey(), picture.cacheKey());
        }
    }
};

ZELVIN_TEST_MAIN(BandsTest)
#include "tst_bands.moc"
