/*
 * Writes small picture files into one temporary directory, reads them through MagickBridge, and
 * checks both the pixels that come back and the ways a file is refused. Losslessly stored pictures
 * must return pixel for pixel, while oversized ones are built byte by byte so that a small file
 * can declare a huge picture. A message handler installed before the first test copies the
 * zelvin.magick category into g_log, which is emptied before each test. Tests about outside files,
 * addresses and programs search that log, because an exception alone would not show why a read
 * failed. The last tests cover the translation of library errors and the size limits.
 */
#include "testsupport.h"

#include "platform/magick/magickbridge.h"
#include "platform/magick/magickerrors.h"
#include "platform/magick/magicksetup.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <Magick++.h>

namespace {

// Texts logged under zelvin.magick since the last init(), so a test finds its own messages and not
// those of the test before it.
QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Copies the messages of one category and hands every message on to the previous handler, so the
// test output stays complete. The category is compared as text, since the context carries it as a
// plain C string that may be null.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QByteArray(context.category) == "zelvin.magick")
        g_log << text;
    g_previous(type, context, text);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file object closes when the function returns, which flushes the bytes before the test
    // reads the path. A failed QVERIFY in here records the failure but returns from this helper
    // alone.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The checksum PNG uses, worked out bit by bit without a table: it starts with all bits set and is
// inverted at the end. A wrong value would get the file refused for its checksum instead of the
// size a test is about.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= static_cast<quint8>(c);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is mixed in exactly when a one is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one chunk: length, type, data, checksum, with both numbers in big-endian order. The
// length counts the data alone, while the checksum covers the type and the data together.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(data.size(), out.data());
    const QByteArray body = QByteArray(type) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + body + crc;
}

// A valid greyscale 1-bit PNG of the given size whose pixels are all black:
// tiny on disk, whatever it declares.
QByteArray declaredPng(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 1; // bit depth
    ihdr[9] = 0; // greyscale
    // Each row is one filter byte plus its pixels packed eight to a byte, rounded up: 20000 pixels
    // take 1 + 2500 bytes, 32767 take 1 + 4096. Zero bytes mean no filter and black pixels. The
    // uncompressed rows are held in memory here, about 134 MB for 32767 x 32767, before they
    // shrink to a small stream.
    const qsizetype rowBytes = 1 + (width + 7) / 8;
    const QByteArray raw(rowBytes * height, '\0');
    const QByteArray idat = qCompress(raw, 9).mid(4); // drop Qt's length prefix: a plain zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", {});
}

// Looks for a pixel that is clearly red and nearly opaque. Thresholds are used instead of an exact
// match so that red slightly altered by scaling or blending still counts.
bool hasRed(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 50 && qBlue(p) < 50 && qAlpha(p) > 200)
                return true;
        }
    }
    return false;
}

using Failure = std::function<void()>;

} // namespace

// Lets a test table hold a Failure in a column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

class MagickTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of a picture filled with pure red, a colour that can be recognised if its content ever
    // shows up in another picture.
    QString m_secret;

private slots:
    void initTestCase()
    {
        // The returned handler is needed twice: collect() forwards to it, and cleanupTestCase()
        // puts it back.
        g_previous = qInstallMessageHandler(collect);
        QImage secret(10, 10, QImage::Format_ARGB32);
        secret.fill(QColor(255, 0, 0));
        m_secret = TestSupport::writePicture(m_dir.filePath("secret.png"), secret);
    }

    void cleanupTestCase() { qInstallMessageHandler(g_previous); }

    void init() { g_log.clear(); }

    void picturesCrossIntact()
    {
        QImage picture(7, 5, QImage::Format_ARGB32);
        picture.fill(QColor(1, 2, 3));
        picture.setPixel(0, 0, qRgba(255, 128, 0, 255));
        // Going through premultiplied colour would damage this pixel: 10 at alpha 40 is stored as
        // 2, which comes back as 13. An exact match therefore shows that colour and alpha cross
        // separately.
        picture.setPixel(6, 4, qRgba(10, 20, 30, 40)); // not premultiplied
        QCOMPARE(MagickBridge::toQImage(MagickBridge::fromQImage(picture)), picture);

        const QString path = TestSupport::writePicture(m_dir.filePath("small.png"), picture);
        const MagickBridge::Loaded loaded = MagickBridge::readFile(path);
        QCOMPARE(loaded.picture.format(), QImage::Format_ARGB32);
        QCOMPARE(loaded.picture, picture);
        QCOMPARE(loaded.depth, 8u);
    }

    // Reading hands the library's rows back as soon as they are converted:
    // every row of a picture many bands tall must still arrive intact.
    void aLargePictureReadsIntactOnEveryRow()
    {
        QImage picture = TestSupport::coordinatePicture(2999, 1501);
        // Puts one odd pixel in each row at a shifting column, so a row that is lost, repeated or
        // swapped shows up. Row 1000 gets it at column 7000 % 2999 = 1002 with alpha 3000 % 256 =
        // 184. Row 0 gets alpha 0, whose colour must survive as well.
        for (int y = 0; y < picture.height(); ++y)
            picture.setPixel((y * 7) % picture.width(), y, qRgba(y % 256, 7, 9, (y * 3) % 256));
        const QString path = TestSupport::writePicture(m_dir.filePath("large.png"), picture);
        QCOMPARE(MagickBridge::readFile(path).picture, picture);
    }

    // Taking the pixels out of an image spends its cache; images that share
    // the image or its cache with it keep their pixels.
    void takingPixelsLeavesSharersIntact()
    {
        const QImage picture = TestSupport::coordinatePicture(640, 480);
        Magick::Image taken = MagickBridge::fromQImage(picture);
        // Copying a Magick::Image shares the same underlying image by reference count, so this is
        // the first kind of sharer.
        const Magick::Image sameImage = taken;
        MagickLib::ExceptionInfo exception;
        MagickLib::GetExceptionInfo(&exception);
        // The second kind of sharer: a clone with size 0 x 0 is a separate image that refers to
        // the same pixel cache. The Magick::Image built from the pointer takes ownership of it and
        // frees it.
        const Magick::Image sameCache(MagickLib::CloneImage(taken.constImage(), 0, 0, MagickTrue, &exception));
        MagickLib::DestroyExceptionInfo(&exception);

        // Taking comes first and the sharers are read afterwards, as the point is what they still
        // hold once the cache has been spent. The taken image itself is left with no columns.
        QCOMPARE(MagickBridge::takeQImage(taken), picture);
        QCOMPARE(taken.columns(), 0u);
        QCOMPARE(MagickBridge::toQImage(sameImage), picture);
        QCOMPARE(MagickBridge::toQImage(sameCache), picture);
    }

    // Stray bytes before the end marker are common in camera files and only
    // warned about; a JPEG that stops before its pixels do is refused.
    void aJpegWithStrayBytesOpensButACutOneDoesNot()
    {
        const QByteArray jpeg = TestSupport::encoded(TestSupport::coordinatePicture(64, 48), "JPEG", 90);
        // The next step cuts off the last two bytes as the end marker, so it is first made certain
        // that they are the marker.
        QVERIFY(jpeg.endsWith("\xff\xd9"));
        const QString stray = m_dir.filePath("stray.jpg");
        writeFile(stray, jpeg.left(jpeg.size() - 2) + QByteArray(3, '\0') + "\xff\xd9");
        // JPEG changes pixel values slightly, so the size is compared and not the picture.
        QCOMPARE(MagickBridge::readFile(stray).picture.size(), QSize(64, 48));

        const QString cut = m_dir.filePath("cut.jpg");
        writeFile(cut, jpeg.left(jpeg.size() * 2 / 3));
        QVERIFY_THROWS_EXCEPTION(std::exception, MagickBridge::readFile(cut));
    }

    void opaquePicturesReadOpaque()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(QColor(9, 99, 199));
        const QString path = TestSupport::writePicture(m_dir.filePath("opaque.jpg"), picture);
        const QImage read = MagickBridge::readFile(path).picture;
        // JPEG stores no alpha, so reading has to supply 255 itself; the library counts opacity
        // the other way round, with 0 as opaque.
        QCOMPARE(qAlpha(read.pixel(2, 2)), 255);
    }

    // The SVG asks for the red picture by its path. Either the read throws or the result shows no
    // red, and in both cases the log must name the path. Without the log check, a reader that
    // ignored image elements altogether would pass too.
    void aPictureCannotOpenAnotherFile()
    {
        const QString svg = m_dir.filePath("peek.svg");
        writeFile(svg, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                      "width='10' height='10'><image x='0' y='0' width='10' height='10' xlink:href='%1'/></svg>")
                           .arg(m_secret).toUtf8());
        try {
            const QImage read = MagickBridge::readFile(svg).picture;
            QVERIFY(!hasRed(read));
        } catch (const std::exception&) {
            // refusing the whole picture is as good
        }
        QVERIFY2(g_log.join('\n').contains(m_secret), qPrintable(g_log.join('\n')));
    }

    void aPictureCannotFetchAnAddress()
    {
        QTcpServer server;
        // Listens on a free port picked by the system, so the address in the SVG leads to a server
        // that would notice a connection.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/x.png").arg(server.serverPort());
        const QString svg = m_dir.filePath("fetch.svg");
        writeFile(svg, QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                      "width='10' height='10'><image width='5' height='5' xlink:href='%1'/></svg>")
                           .arg(url).toUtf8());
        try {
            MagickBridge::readFile(svg);
        } catch (const std::exception&) {
        }
        // The server learns of a connection through the event loop, so the loop has to run for a
        // moment before the absence of one means anything.
        QTest::qWait(50);
        QVERIFY(!server.hasPendingConnections());
        QVERIFY2(g_log.join('\n').contains(url), qPrintable(g_log.join('\n')));
    }

    void aPictureCannotStartAProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("postscript") << "page.ps";
        QTest::newRow("postscript named jpg") << "page.jpg"; // the reader is chosen by content
    }

    void aPictureCannotStartAProgram()
    {
        QFETCH(QString, name);
        const QString ps = m_dir.filePath(name);
        writeFile(ps, "%!PS\nnewpath 0 0 moveto 10 10 lineto stroke showpage\n");
        QVERIFY_THROWS_EXCEPTION(std::exception, MagickBridge::readFile(ps));
        // The read could also fail for some unrelated reason; the logged text ties the exception
        // to the refusal this test is about.
        QVERIFY2(g_log.join('\n').contains(QStringLiteral("mode 1")), qPrintable(g_log.join('\n')));
    }

    // The counterpart of the refusals above: an SVG that refers to nothing outside itself must
    // open at its declared size and with its colour.
    void aPlainSvgStillOpens()
    {
        const QString svg = m_dir.filePath("plain.svg");
        writeFile(svg, "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                       "<rect width='20' height='10' fill='#0000ff'/></svg>");
        const QImage read = MagickBridge::readFile(svg).picture;
        QCOMPARE(read.size(), QSize(20, 10));
        QCOMPARE(qBlue(read.pixel(10, 5)), 255);
    }

    // The rows break different limits: 20000 x 20000 keeps both sides within 32767 but comes to
    // 400 million pixels, while 32768 x 1 has few pixels and one side too long.
    void bombsFailInsteadOfEatingMemory_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::newRow("20000 x 20000") << 20000u << 20000u;
        QTest::newRow("wider than the limit") << 40000u << 8u;
        QTest::newRow("one past the largest side") << 32768u << 1u;
        QTest::newRow("largest sides") << 32767u << 32767u;
    }

    void bombsFailInsteadOfEatingMemory()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        const QString path = m_dir.filePath("bomb.png");
        writeFile(path, declaredPng(width, height));
        QVERIFY_THROWS_EXCEPTION(std::exception, MagickBridge::readFile(path));
    }

    // Headers of other formats that declare a huge picture over a few bytes.
    void otherHeaderBombsFailFast_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Both copy the value as it lies in memory, low byte first on a little-endian machine:
        // 30000, which is 0x7530, becomes the bytes 30 75.
        const auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
        const auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
        // The header announces 24 bits a pixel, so 30000 x 30000 would need 2.7 GB of pixel data;
        // a hundred bytes follow.
        const QByteArray bmp = "BM" + le32(54) + le32(0) + le32(54) + le32(40) + le32(30000) + le32(30000) + le16(1)
            + le16(24) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0) + QByteArray(100, '\0');
        QTest::newRow("bmp 30000 x 30000") << "huge.bmp" << bmp;
        // Literals with zero bytes in them are given an explicit length, since a QByteArray made
        // from a plain C string stops at the first zero.
        const QByteArray gif = "GIF89a" + le16(65535) + le16(65535) + QByteArray("\x80\0\0\0\0\0\xff\xff\xff,", 10)
            + le16(0) + le16(0) + le16(65535) + le16(65535) + QByteArray("\0\x02\x02\x44\x01\0;", 7);
        QTest::newRow("gif 65535 x 65535") << "huge.gif" << gif;
        QTest::newRow("ppm 30000 x 30000") << "huge.ppm" << QByteArray("P6\n30000 30000\n255\n") + QByteArray(30, '\0');
        const QByteArray tga = QByteArray("\0\0\x02", 3) + QByteArray(9, '\0') + le16(32767) + le16(32767)
            + QByteArray("\x18\0", 2) + QByteArray(30, '\0');
        QTest::newRow("tga 32767 x 32767") << "huge.tga" << tga;
        // Unlike the binary rows this file is complete and well formed; the cost would lie in
        // drawing it, at ten thousand million pixels.
        QTest::newRow("svg 100000 x 100000")
            << "huge.svg" << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'><rect width='9' height='9'/></svg>");
    }

    void otherHeaderBombsFailFast()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        QVERIFY_THROWS_EXCEPTION(std::exception, MagickBridge::readFile(path));
    }

    // The library reads suffixes like "[1]" and prefixes like "x:" or "@" in
    // names as instructions; a file of that name is still just that file.
    void oddFileNamesOpenAsPlainFiles_data()
    {
        QTest::addColumn<QString>("name");
        // Taken as an instruction, this name would ask for one frame of a file "photo", which does
        // not exist here. Comparing the pixels shows that the file itself was opened.
        QTest::newRow("frame suffix") << "photo[1].png";
        QTest::newRow("scene pattern") << "scan%d.png";
        QTest::newRow("format prefix") << "gray:one.png";
        QTest::newRow("list prefix") << "@list.png";
    }

    void oddFileNamesOpenAsPlainFiles()
    {
        QFETCH(QString, name);
        const QString path = TestSupport::writePicture(m_dir.filePath(name), TestSupport::coordinatePicture(9, 7));
        QCOMPARE(MagickBridge::readFile(path).picture, TestSupport::coordinatePicture(9, 7));
    }

    // The accepted side of the limit, to go with the 32768 rows: a comparison that is off by one
    // would fail here.
    void theLargestSideStillOpens()
    {
        const QString path = m_dir.filePath("long.png");
        writeFile(path, declaredPng(32767, 2));
        QCOMPARE(MagickBridge::readFile(path).picture.size(), QSize(32767, 2));
    }

    // The size is read from the header before any pixel, so the user learns
    // why, even where the library's own limits would refuse the file first.
    void oversizeIsToldInWords_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("one past the side")
            << 32768u << 1u << "The picture is 32768 x 1 pixels; pictures larger than 32767 pixels on a side cannot be opened.";
        QTest::newRow("tall")
            << 2u << 40000u << "The picture is 2 x 40000 pixels; pictures larger than 32767 pixels on a side cannot be opened.";
        // Both sides are allowed, so the message turns to the pixel count: 20000 x 20000 = 400.0
        // megapixels. A side that is too long is reported as such, even where the count is small,
        // as with 2 x 40000.
        QTest::newRow("within the sides, over the pixels")
            << 20000u << 20000u
            << "The picture is 20000 x 20000 pixels (400.0 megapixels); pictures larger than 268.4 megapixels cannot be opened.";
        QTest::newRow("largest sides")
            << 32767u << 32767u
            << "The picture is 32767 x 32767 pixels (1073.7 megapixels); pictures larger than 268.4 megapixels cannot be opened.";
    }

    void oversizeIsToldInWords()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(QString, message);
        const QString path = m_dir.filePath("oversize.png");
        writeFile(path, declaredPng(width, height));
        try {
            MagickBridge::readFile(path);
            QFAIL("an oversize picture was read");
        } catch (const UserError& e) {
            QCOMPARE(e.message(), message);
        }
        // Reading the header lifted the library's limits for a moment only.
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::WidthResource)), qint64(MagickSetup::kMaxSide));
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::HeightResource)), qint64(MagickSetup::kMaxSide));
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::PixelsResource)), qint64(MagickSetup::kPixelBudget));
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::MemoryResource)), qint64(MagickSetup::kMemoryBudget));
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::MapResource)), qint64(MagickSetup::kMemoryBudget));
        QCOMPARE(qint64(MagickLib::GetMagickResourceLimit(MagickLib::DiskResource)), qint64(0));
    }

    // No exception of the library leaves its module: each becomes the
    // program's, of the library's kind, and the user reads the same words.
    void libraryErrorsBecomeTheProgramsOwn_data()
    {
        using Kind = ImageLibraryError::Kind;
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("kind");
        // The throw is wrapped in a Failure so that it happens inside guarded() and not while the
        // table is being filled. The kind travels as an int, which needs no metatype of its own.
        QTest::newRow("warning") << Failure([] { throw Magick::WarningCorruptImage("the library's words"); })
                                 << int(Kind::Warning);
        QTest::newRow("resource limit") << Failure([] { throw Magick::ErrorResourceLimit("the library's words"); })
                                        << int(Kind::ResourceLimit);
        QTest::newRow("corrupt image") << Failure([] { throw Magick::ErrorCorruptImage("the library's words"); })
                                       << int(Kind::CorruptImage);
        QTest::newRow("other error") << Failure([] { throw Magick::ErrorOption("the library's words"); })
                                     << int(Kind::Other);
    }

    void libraryErrorsBecomeTheProgramsOwn()
    {
        QFETCH(Failure, failure);
        QFETCH(int, kind);
        try {
            MagickErrors::guarded(failure);
            QFAIL("nothing was thrown");
        } catch (const ImageLibraryError& e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(QByteArray(e.what()), QByteArray("the library's words"));
            // Must be called inside the handler, while the exception is still the current one.
            QCOMPARE(ErrorBoundary::describeCurrentException(ErrorBoundary::kProcessingPrefix),
                     QStringLiteral("Error processing image: the library's words"));
        }
    }

    // guarded() translates the library's exceptions and lets others through with their type
    // intact, so a caller can still tell a UserError or a lack of memory apart.
    void programErrorsPassAsTheyAre()
    {
        QVERIFY_THROWS_EXCEPTION(UserError, MagickErrors::guarded([] { throw UserError(QStringLiteral("words")); }));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, MagickErrors::guarded([] { throw std::bad_alloc(); }));
    }

    void justUnderThePixelBudgetIsNoOversize()
    {
        // An empty message means the size is accepted. 16384 x 16384 is 268,435,456 pixels and
        // passes; one more row makes 268,451,840 and does not.
        QVERIFY(MagickSetup::oversizeMessage(16384, 16384).isEmpty());
        QVERIFY(!MagickSetup::oversizeMessage(16384, 16385).isEmpty());
    }
};

ZELVIN_TEST_MAIN(MagickTest)
#include "tst_magick.moc"
