// The program's own emboss against the library's emboss(0, 1) of the whole
// picture: every byte equal, on one thread and on many, however the rows are
// cut between them.
#include "imageopstest.h"

#include "imageops/emboss.h"

#include <QRandomGenerator>
#include <stdexcept>

using namespace ImageOpsTest;

namespace {

QImage grey(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = int(random.bounded(256));
            picture.setPixel(x, y, qRgb(v, v, v));
        }
    return picture;
}

// Slopes in every channel, alpha too: the sums fall between levels everywhere.
QImage ramps(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba((x * 7) & 255, (y * 3) & 255, (x + y) & 255, 255 - ((x * y) & 127)));
    return picture;
}

// 0 and 255 side by side: the sums run past both ends of the scale.
QImage checkers(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0x00000000u);
    return picture;
}

// Black, with a white pixel in each corner, on each edge and inside: the
// kernel's every weight at the edges shows alone.
QImage bright(int width, int height)
{
    QImage picture = filled(width, height, qRgb(0, 0, 0));
    for (const QPoint p : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1),
                           QPoint(width / 2, 0), QPoint(0, height / 2), QPoint(width / 2, height / 2),
                           QPoint(width - 2, height / 3)})
        picture.setPixel(p, qRgb(255, 255, 255));
    return picture;
}

QString firstDifference(const QImage& own, const QImage& library)
{
    if (own.size() != library.size())
        return QStringLiteral("size %1 x %2, the library's %3 x %4")
            .arg(own.width())
            .arg(own.height())
            .arg(library.width())
            .arg(library.height());
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (own.pixel(x, y) != library.pixel(x, y))
                return QStringLiteral("at %1, %2: %3, the library's %4")
                    .arg(x)
                    .arg(y)
                    .arg(own.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(library.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

} // namespace

class EmbossTest : public QObject {
    Q_OBJECT

private slots:
    void theLibrarysPixels_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::newRow("noise with alpha") << noise(61, 47, 1, false);
        QTest::newRow("opaque noise") << noise(53, 300, 2, true);
        QTest::newRow("grey") << grey(40, 33, 3);
        QTest::newRow("ramps") << ramps(77, 90);
        QTest::newRow("0 everywhere") << filled(17, 13, 0x00000000u);
        QTest::newRow("255 everywhere") << filled(17, 13, 0xffffffffu);
        QTest::newRow("opaque black") << filled(9, 9, qRgb(0, 0, 0));
        QTest::newRow("0 and 255 in checkers") << checkers(31, 29);
        QTest::newRow("single bright pixels") << bright(23, 37);
        QTest::newRow("the kernel's size") << noise(5, 5, 4, false);
        QTest::newRow("odd, 7 x 5") << noise(7, 5, 5, false);
        QTest::newRow("odd, 5 x 9") << noise(5, 9, 6, false);
        QTest::newRow("kernel-high, long") << noise(613, 5, 7, false);
        QTest::newRow("kernel-wide, tall") << noise(5, 701, 8, false);
        // Wider than a band of pixels: bands as thin as their margins allow.
        QTest::newRow("wider than a band") << noise(30001, 23, 9, false);
        QTest::newRow("premultiplied") << noise(29, 31, 10, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("rgb888") << noise(29, 31, 11, true).convertToFormat(QImage::Format_RGB888);
    }

    void theLibrarysPixels()
    {
        QFETCH(QImage, picture);
        const QImage library = magick(picture, [](Magick::Image& i) { i.emboss(0.0, 1.0); });
        QVERIFY(!library.isNull());
        for (const int threads : {1, 3, 16}) {
            const QImage own = Emboss::emboss(picture, 0.0, 1.0, threads);
            QCOMPARE(own.format(), QImage::Format_ARGB32);
            const QString difference = firstDifference(own, library);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("%1 threads, %2").arg(threads).arg(difference)));
        }
    }

    // One row or one column is smaller than the kernel: the library's to refuse.
    void smallerThanTheKernel_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("one row") << QSize(40, 1) << false;
        QTest::newRow("one column") << QSize(1, 40) << false;
        QTest::newRow("4 x 40") << QSize(4, 40) << false;
        QTest::newRow("40 x 4") << QSize(40, 4) << false;
        QTest::newRow("5 x 5") << QSize(5, 5) << true;
    }

    void smallerThanTheKernel()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fits);
        const QImage picture = noise(size.width(), size.height(), 12, false);
        QCOMPARE(Emboss::fitsKernel(picture, 0.0), fits);
        if (!fits)
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Emboss::emboss(picture, 0.0, 1.0));
    }
};

ZELVIN_TEST_MAIN(EmbossTest)
#include "tst_emboss.moc"
