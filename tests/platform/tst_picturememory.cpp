#include "testsupport.h"

#include "platform/magick/magickroute.h"
#include "platform/magick/magickbridge.h"
#include "platform/picturememory.h"

#include <Magick++.h>
#include <QTemporaryDir>
#include <cstring>

namespace {

// Large enough to be served by the pool: 20 MB of pixels.
constexpr int kWidth = 2500;
constexpr int kHeight = 2000;

QImage negated(const QImage& picture)
{
    QImage out = picture;
    out.invertPixels(QImage::InvertRgb);
    return out;
}

} // namespace

class PictureMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void init() { PictureMemory::releaseSpares(); }

    // A freed picture's memory is handed to the next picture of its size, and
    // is not held for one far smaller.
    void aFreedPictureServesTheNextOfItsSize()
    {
        QImage first = PictureMemory::newPicture(kWidth, kHeight);
        QVERIFY(!first.isNull());
        QCOMPARE(first.format(), QImage::Format_ARGB32);
        QCOMPARE(first.bytesPerLine(), qsizetype(kWidth) * 4);
        const uchar* bits = first.constBits();
        first = QImage();
        QVERIFY(PictureMemory::spareBytes() >= std::size_t(kWidth) * kHeight * 4);

        QImage second = PictureMemory::newPicture(kHeight, kWidth);
        QCOMPARE(second.constBits(), bits);
        QCOMPARE(PictureMemory::spareBytes(), std::size_t(0));
        second = QImage();

        const QImage small = PictureMemory::newPicture(kWidth / 2, kHeight / 2);
        QVERIFY(!small.isNull());
        QVERIFY(small.constBits() != bits);
        QCOMPARE(PictureMemory::spareBytes(), std::size_t(0)); // not kept beside the new one
    }

    // A kept block handed to a smaller picture keeps no more pages than that
    // picture needs: the rest would stay resident, unused.
    void aLargerKeptBlockIsCutToTheRequest()
    {
        QImage large = PictureMemory::newPicture(kWidth, kHeight * 3);
        const uchar* bits = large.constBits();
        large.fill(1u);
        large = QImage();
        const QImage smaller = PictureMemory::newPicture(kWidth, kHeight * 2);
        QCOMPARE(smaller.constBits(), bits);
        const std::size_t needed = std::size_t(kWidth) * kHeight * 2 * 4;
        QVERIFY(PictureMemory::capacity(bits) >= needed);
        QVERIFY(PictureMemory::capacity(bits) < needed + (std::size_t(2) << 20));
    }

    // A library command hands its cache back as it makes its result: it
    // leaves nothing kept that would sit beside the next command's memory.
    void aLibraryCommandKeepsNothingBack()
    {
        const QImage picture = TestSupport::pattern(kWidth, kHeight);
        const QImage result = throughMagick(picture, [](Magick::Image& image) { image.negate(false); });
        QCOMPARE(result, negated(picture));
        QCOMPARE(PictureMemory::spareBytes(), std::size_t(0));
    }

    void sparesGoBackAfterAMoment()
    {
        PictureMemory::newPicture(kWidth, kHeight);
        QVERIFY(PictureMemory::spareBytes() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(PictureMemory::spareBytes(), std::size_t(0), 10000);
    }

    // Opening hands the decoded cache back while it converts it: none of it
    // is kept for later, where it would only take room.
    void openingKeepsNothingBack()
    {
        QTemporaryDir dir;
        const QImage picture = TestSupport::pattern(kWidth, kHeight);
        const QString path = TestSupport::writePicture(dir.filePath("large.bmp"), picture);
        PictureMemory::releaseSpares();
        const MagickBridge::Loaded loaded = MagickBridge::readFile(path);
        QCOMPARE(loaded.picture, picture);
        QCOMPARE(PictureMemory::spareBytes(), std::size_t(0));
    }

    void smallPicturesAreOrdinary()
    {
        const QImage picture = PictureMemory::newPicture(10, 10);
        QCOMPARE(picture.size(), QSize(10, 10));
        QCOMPARE(PictureMemory::capacity(picture.constBits()), std::size_t(0));
        QVERIFY(PictureMemory::newPicture(0, 5).isNull());
    }

    // The library's own allocations keep their bytes whichever memory serves
    // them, when they grow into large blocks, within them and out of them.
    void theLibrarysReallocationsKeepTheirBytes_data()
    {
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("to");
        const qsizetype large = qsizetype(PictureMemory::kLarge);
        QTest::newRow("small to large") << qsizetype(1000) << large * 2;
        QTest::newRow("large to larger") << large << large * 3;
        QTest::newRow("large to smaller") << large * 3 << large;
        QTest::newRow("large to small") << large << qsizetype(100);
    }

    void theLibrarysReallocationsKeepTheirBytes()
    {
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        auto* block = static_cast<unsigned char*>(MagickLib::MagickMalloc(size_t(from)));
        QVERIFY(block);
        for (qsizetype i = 0; i < from; ++i)
            block[i] = static_cast<unsigned char>(i * 31 + 7);
        auto* moved = static_cast<unsigned char*>(MagickLib::MagickRealloc(block, size_t(to)));
        QVERIFY(moved);
        const qsizetype kept = std::min(from, to);
        bool same = true;
        for (qsizetype i = 0; i < kept && same; ++i)
            same = moved[i] == static_cast<unsigned char>(i * 31 + 7);
        QVERIFY(same);
        std::memset(moved, 1, size_t(to)); // all of it is writable
        MagickLib::MagickFree(moved);
    }

    // A library command that runs in the memory the last one left behind, its
    // old pixels still there, gives exactly the new pixels.
    void picturesCrossIntactThroughReusedMemory()
    {
        const QImage picture = TestSupport::pattern(kWidth, kHeight);
        const QImage other = TestSupport::coordinatePicture(kWidth, kHeight);
        const auto negate = [](Magick::Image& image) { image.negate(false); };
        // Blocks of the library's cache size and of the picture's, full of
        // other bytes, kept for reuse before each command.
        const auto leaveJunk = [] {
            QImage cache = PictureMemory::newPicture(kWidth * 2, kHeight);
            QImage result = PictureMemory::newPicture(kWidth, kHeight);
            cache.fill(0x5a3c7e11u);
            result.fill(0xa5c381eeu);
        };
        leaveJunk();
        QCOMPARE(throughMagick(picture, negate), negated(picture));
        leaveJunk();
        QCOMPARE(throughMagick(other, negate), negated(other));
        leaveJunk();
        QCOMPARE(throughMagick(picture, negate), negated(picture));
        // An odd width: rows start on every alignment in the library's cache.
        QImage translucent = other.copy(0, 0, kWidth - 1, kHeight);
        for (int y = 0; y < kHeight; ++y)
            translucent.setPixel((y * 13) % (kWidth - 1), y, qRgba(y % 256, 5, 250, (y * 7) % 256));
        Magick::Image image = MagickBridge::fromQImage(translucent);
        QCOMPARE(MagickBridge::toQImage(image), translucent);
        QCOMPARE(MagickBridge::takeQImage(image), translucent);
    }
};

ZELVIN_TEST_MAIN(PictureMemoryTest)
#include "tst_picturememory.moc"
