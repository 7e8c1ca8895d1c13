// The emboss and equalization the program does in steps, against the
// library's own on the same 16-bit images: every quantum equal.
#include "testsupport.h"

#include "imageops/emboss.h"
#include "imageops/equalization.h"
#include "platform/magick/magickbridge.h"

#include <Magick++.h>
#include <QRandomGenerator>
#include <QTest>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Pixel = std::function<MagickLib::PixelPacket(int x, int y, QRandomGenerator& random)>;

// Takes the channels in the order red, green, blue, opacity and stores them by field name, so
// nothing here depends on how the library lays a pixel out in memory.
MagickLib::PixelPacket packet(quint16 red, quint16 green, quint16 blue, quint16 opacity)
{
    MagickLib::PixelPacket p{};
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.opacity = opacity;
    return p;
}

// The upper bound is exclusive, so this gives 0 to 65535, both ends included.
quint16 any(QRandomGenerator& random)
{
    return quint16(random.bounded(65536));
}

// An image of the library's own pixels, every quantum as `pixel` gives it
// (not only the multiples of 257 an 8-bit picture has).
Magick::Image image(int width, int height, bool matte, const Pixel& pixel)
{
    // The picture's contents are never set: it only gives the image its size, and the loop below
    // writes each pixel.
    Magick::Image image = MagickBridge::fromRows(QImage(width, height, QImage::Format_ARGB32), 0, height);
    // Magick++ images share their data when copied. This gives the image data of its own before
    // the raw pointers are used.
    image.modifyImage();
    // Set as a flag alone: Magick++'s setter makes every pixel opaque.
    image.image()->matte = matte ? MagickTrue : MagickFalse;
    MagickLib::PixelPacket* pixels = image.getPixels(0, 0, unsigned(width), unsigned(height));
    // A fixed seed, and one generator for the whole picture: each call of `pixel` goes on from the
    // last, and every run gets the same image.
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = pixel(x, y, random);
    image.syncPixels();
    return image;
}

// Compares raw memory, opacity included even where matte is off. Size is checked first, because
// the byte count is taken from `a` alone and must hold for `b` too.
bool samePixels(const Magick::Image& a, const Magick::Image& b)
{
    if (a.columns() != b.columns() || a.rows() != b.rows() || a.matte() != b.matte())
        return false;
    const std::size_t count = std::size_t(a.columns()) * a.rows();
    return std::memcmp(a.getConstPixels(0, 0, a.columns(), a.rows()), b.getConstPixels(0, 0, b.columns(), b.rows()),
                       count * sizeof(MagickLib::PixelPacket))
        == 0;
}

// The program's equalization of the image's levels, its rows counted in
// three uneven runs, the last in a histogram of its own.
void equalize(Magick::Image& image)
{
    const std::size_t width = image.columns();
    const std::size_t height = image.rows();
    // The caller's image is a copy still sharing pixels with its original; without this the writes
    // below could reach the original as well.
    image.modifyImage();
    MagickLib::PixelPacket* pixels = image.getPixels(0, 0, unsigned(width), unsigned(height));
    std::vector<Equalization::Quantums> levels(width * height);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i].red = pixels[i].red;
        levels[i].green = pixels[i].green;
        levels[i].blue = pixels[i].blue;
        levels[i].opacity = pixels[i].opacity;
    }
    // Both are pixel offsets at row starts. With 37 x 23, `first` is 37 * 7 = 259 and `second` is
    // 37 * 11 = 407, so the runs have 7, 4 and 12 rows.
    const std::size_t first = width * (height / 3);
    const std::size_t second = width * (height / 2);
    Equalization::Histogram histogram;
    histogram.add(levels.data(), first, image.matte());
    histogram.add(levels.data() + first, second - first, image.matte());
    Equalization::Histogram rest;
    rest.add(levels.data() + second, width * height - second, image.matte());
    // The two counts must be joined before Levels is built, since the new levels depend on the
    // counts of the whole image.
    histogram.add(rest);
    Equalization::Levels(histogram, image.matte()).apply(levels.data(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        pixels[i] = packet(levels[i].red, levels[i].green, levels[i].blue, levels[i].opacity);
    image.syncPixels();
}

} // namespace

// Lets QtTest carry the function in a data column; it has to stand at global scope, before the
// first use.
Q_DECLARE_METATYPE(Pixel)

class EqualizationTest : public QObject {
    Q_OBJECT

private slots:
    void levelsAreTheLibrarys_data()
    {
        QTest::addColumn<bool>("matte");
        QTest::addColumn<Pixel>("pixel");
        const auto row = [](const char* name, bool matte, Pixel pixel) { QTest::newRow(name) << matte << pixel; };
        row("every quantum", true, [](int, int, QRandomGenerator& r) { return packet(any(r), any(r), any(r), any(r)); });
        // Without matte the library neither counts nor levels opacity.
        row("opacity without matte", false,
            [](int, int, QRandomGenerator& r) { return packet(any(r), any(r), any(r), any(r)); });
        // Every channel at level 0: none is levelled.
        row("black, opaque", true, [](int, int, QRandomGenerator&) { return packet(0, 0, 0, 0); });
        row("flat, not black", true, [](int, int, QRandomGenerator&) { return packet(300, 40000, 65535, 77); });
        row("one channel at 0, one flat", true,
            [](int, int, QRandomGenerator& r) { return packet(any(r), 0, 1234, any(r)); });
        // Many pixels at level 0: the library spreads only the others over the scale.
        row("many at level 0", true, [](int x, int, QRandomGenerator& r) {
            // Of 37 columns, 13 get noise and 24 are zero in every channel, opacity too.
            return x % 3 ? packet(0, 0, 0, 0) : packet(any(r), any(r), any(r), any(r));
        });
        row("the ends of the scale", true, [](int x, int y, QRandomGenerator&) {
            const quint16 ends[] = {0, 1, 65534, 65535};
            // At x = 1, y = 2 this gives 1, 65534, 65535 and 65534, so the channels mix the four
            // values differently.
            return packet(ends[x % 4], ends[y % 4], ends[(x + y) % 4], ends[(x * y) % 4]);
        });
        row("grey", true, [](int, int, QRandomGenerator& r) {
            const quint16 v = any(r);
            return packet(v, v, v, 0);
        });
    }

    void levelsAreTheLibrarys()
    {
        QFETCH(bool, matte);
        QFETCH(Pixel, pixel);
        const Magick::Image original = image(37, 23, matte, pixel);
        Magick::Image library = original;
        library.equalize();
        Magick::Image own = original;
        equalize(own);
        QVERIFY(samePixels(own, library));
    }

    void convolvedAndEqualizedIsTheLibrarysEmboss_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("sigma");
        QTest::newRow("the command's 0, 1") << 0.0 << 1.0;
        QTest::newRow("radius 2, sigma 0.5") << 2.0 << 0.5;
        QTest::newRow("radius 3, sigma 1.5") << 3.0 << 1.5;
    }

    void convolvedAndEqualizedIsTheLibrarysEmboss()
    {
        QFETCH(double, radius);
        QFETCH(double, sigma);
        // The slopes stay within 16 bits at this size: the largest are 28 * 2000 = 56000, 30 *
        // 1900 = 57000, 58 * 999 = 57942 and 28 * 30 * 60 = 50400. A larger image could wrap.
        const Magick::Image original = image(29, 31, true, [](int x, int y, QRandomGenerator& r) {
            // Noise in one corner, slopes elsewhere: the kernel's every weight shows.
            if (x < 10 && y < 10)
                return packet(any(r), any(r), any(r), any(r));
            return packet(quint16(x * 2000), quint16(y * 1900), quint16((x + y) * 999), quint16(x * y * 60));
        });
        Magick::Image library = original;
        library.emboss(radius, sigma);
        Magick::Image own = original;
        const int width = Emboss::kernelWidth(radius);
        // The width is matched for a sigma of 0.5 whatever the row's own sigma, which shapes only
        // the kernel's weights.
        QCOMPARE(width, int(MagickLib::GetOptimalKernelWidth(radius, 0.5)));
        // The kernel is a temporary that lives until the end of this statement, long enough for
        // the call to read its weights.
        own.convolve(unsigned(width), Emboss::kernel(width, sigma).data());
        equalize(own);
        QVERIFY(samePixels(own, library));
    }
};

ZELVIN_TEST_MAIN(EqualizationTest)
#include "tst_equalization.moc"
