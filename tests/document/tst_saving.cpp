/*
 * Checks how the document is written to disk, from the window's Save and Save As down to the
 * encoders beneath them. The window tests set the picture, queue a file name where a dialog is
 * expected, save, and then compare the file, messages, title and OriginalFile. The encoder tests
 * write the same picture through Magick++ or libtiff directly and demand identical bytes, whatever
 * number of threads did the work. Failed saves must leave the former file, the document and its
 * name as they were. HOME is pointed at a temporary folder before the first test, so that pasted
 * pictures do not land among the user's own documents.
 */
#include "testsupport.h"

#include "app/filetypes.h"
#include "app/winimageviewer.h"
#include "document/picturewriter.h"
#include "kit/kitparallel.h"
#include "platform/magick/magickbridge.h"

#include <QAction>
#include <QBuffer>
#include <QImageWriter>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <Magick++.h>
#include <tiffio.h>

namespace {

// A repeatable opaque pattern in which neighbouring pixels differ, so shifted rows or swapped
// channels show up. Pixel (10, 10), for instance, is red 370 % 256 = 114, green 590 % 256 = 78 and
// blue 100.
QImage pattern(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb((x * 37) % 256, (y * 59) % 256, (x * y) % 256));
    }
    return picture;
}

// Noise over gradients, as a photo has: every row filter gets its turn. A
// translucent one has every alpha from 0 to 255, colour under alpha 0 included.
QImage noisyPicture(int w, int h, bool translucent)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    // The fixed seed gives the same picture on each run and each call, which the byte comparisons
    // need.
    quint32 seed = 7;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The product is meant to overflow: unsigned arithmetic wraps at 32 bits, which is
            // part of the generator.
            seed = seed * 1664525u + 1013904223u;
            // Keeps the top five bits, so the noise runs from 0 to 31. Alpha is taken from other
            // bits and does not follow it.
            const int noise = int(seed >> 27);
            const int alpha = translucent ? int((seed >> 8) & 255) : 255;
            // The mask wraps each sum back into 0 to 255; at x = 250 with noise 10, red becomes
            // 260 - 256 = 4.
            row[x] = qRgba((x + noise) & 255, (y * 3 + noise) & 255, ((x ^ y) + noise) & 255, alpha);
        }
    }
    return picture;
}

// Bit depth and colour type from a PNG file's header.
QPair<int, int> pngDepthAndColourType(const QByteArray& file)
{
    // 33 bytes are the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4). The chunk's name
    // is at offset 12, width and height fill 16 to 23, and depth and colour type follow at 24 and
    // 25. Anything else gives -1 twice, which no real header holds.
    if (file.size() < 33 || file.mid(12, 4) != "IHDR")
        return {-1, -1};
    return {uchar(file[24]), uchar(file[25])};
}

// The quantisation tables of a JPEG file, in order.
QByteArray jpegTables(const QByteArray& file)
{
    QByteArray tables;
    // Starts behind the two-byte start marker and steps from segment to segment, stopping where no
    // 0xff begins one or fewer than four bytes remain.
    for (qsizetype i = 2; i + 4 <= file.size() && uchar(file[i]) == 0xff;) {
        const int marker = uchar(file[i + 1]);
        // The length is stored high byte first and counts its own two bytes but not the marker. A
        // length of 67 therefore means 65 bytes of content and a step of 69 to the next segment.
        const int length = (uchar(file[i + 2]) << 8) | uchar(file[i + 3]);
        if (marker == 0xdb)
            tables += file.mid(i + 4, length - 2);
        // After the start of scan come compressed pixels, which cannot be walked as segments.
        if (marker == 0xda)
            break;
        i += 2 + length;
    }
    return tables;
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The -1 values and the null picture stay when the file could not be opened, so the comparisons in
// the test then fail.
struct TiffFacts {
    int compression = -1;
    int samples = -1;
    QImage picture;
};

// Reads with libtiff itself and not with the program's reader, so the compression and sample count
// are those stored in the file.
TiffFacts readTiff(const QString& path)
{
    TiffFacts facts;
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return facts;
    // libtiff writes through these pointers without knowing their type, so each variable must have
    // the width its tag calls for: 16 bits for the first two, 32 for the sizes.
    uint16_t compression = 0, samples = 0;
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    facts.compression = compression;
    facts.samples = samples;
    // The rows are laid out for three 8-bit samples a pixel, which the files handed to this
    // function have to hold.
    QImage rgb(int(w), int(h), QImage::Format_RGB888);
    for (uint32_t y = 0; y < h; ++y)
        TIFFReadScanline(tiff, rgb.scanLine(int(y)), y, 0);
    TIFFClose(tiff);
    // The test pictures are ARGB32, and QImage's equality takes the format into account.
    facts.picture = rgb.convertToFormat(QImage::Format_ARGB32);
    return facts;
}

} // namespace

class SavingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    // Shared by all tests of the run, so a later test may write over a file of an earlier one.
    QTemporaryDir m_dir;

    // Sets the picture directly and not by loading, so OriginalFile stays empty and Save has no
    // target until a test provides one.
    winImageViewer* windowWithPicture(const QImage& picture)
    {
        winImageViewer* w = TestSupport::freshMainWindow();
        w->mypict = picture;
        return w;
    }

private slots:
    // Runs once, before any window exists, so nothing can have looked up the real home folder yet.
    void initTestCase()
    {
        // The Documents folder of the pasted pictures lives in a home of our own.
        qputenv("HOME", m_home.path().toUtf8());
        // Qt looks here for the user's own choice of Documents folder. An empty configuration
        // makes it fall back to Documents under HOME.
        qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
        QDir(m_home.path()).mkpath(QStringLiteral("Documents"));
    }

    void init() { TestSupport::resetUi(); }

    void saveAsWritesTheChosenFormat_data()
    {
        QTest::addColumn<QString>("name");
        // True for the formats that lose nothing, where the picture must come back pixel for
        // pixel.
        QTest::addColumn<bool>("exact");
        QTest::newRow("png") << "out.png" << true;
        QTest::newRow("upper-case png") << "OUT.PNG" << true;
        QTest::newRow("bmp") << "out.bmp" << true;
        QTest::newRow("jpeg") << "out.jpg" << false;
    }

    // The window must take over the chosen file as its document: name, title and size label all
    // follow the save.
    void saveAsWritesTheChosenFormat()
    {
        QFETCH(QString, name);
        QFETCH(bool, exact);
        const QImage picture = pattern(64, 48);
        winImageViewer* w = windowWithPicture(picture);
        const QString path = m_dir.filePath(name);
        TestSupport::ui().saveAnswers << path;
        w->WorkingOn();
        w->SavingImage();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QVERIFY(TestSupport::ui().saveCalls.first().filter.startsWith(QStringLiteral("Save/Images (*.PNG *.png ")));
        const QImage read = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(read.size(), picture.size());
        // JPEG is only close. The green of pixel (10, 10) is 78 in the pattern, so 55 to 101 is
        // accepted.
        if (exact)
            QCOMPARE(read, picture);
        else
            QVERIFY(qAbs(qGreen(read.pixel(10, 10)) - qGreen(picture.pixel(10, 10))) < 24);
        QCOMPARE(w->OriginalFile, path);
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = ") + name);
        QCOMPARE(w->lblHeightWidth->text(), QStringLiteral("Width: 64, Height: 48"));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The spellings differ in case and length, and each has to lead to the TIFF writer.
    void saveAsTiffIsRgbWithLzw_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("tif") << "page.tif";
        QTest::newRow("upper-case tiff") << "PAGE.TIFF";
        QTest::newRow("mixed case") << "Page.Tif";
    }

    void saveAsTiffIsRgbWithLzw()
    {
        QFETCH(QString, name);
        const QImage picture = pattern(37, 21);
        winImageViewer* w = windowWithPicture(picture);
        const QString path = m_dir.filePath(name);
        TestSupport::ui().saveAnswers << path;
        w->SavingImage();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        const TiffFacts facts = readTiff(path);
        // 5 is the TIFF code for LZW compression.
        QCOMPARE(facts.compression, 5);
        QCOMPARE(facts.samples, 3);
        QCOMPARE(facts.picture, picture);
        QCOMPARE(w->OriginalFile, path);
    }

    // Save writes through the image library, Save As of a TIFF name through
    // the TIFF writer, which keeps no alpha: the picture comes back opaque.
    void savedPixelsReopenUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("translucent");
        // 2 is the PNG code for RGB and 6 for RGB with alpha; -1 marks rows that are not PNG, for
        // which the header is not examined.
        QTest::addColumn<int>("pngColourType");
        QTest::newRow("png, opaque") << "a.png" << false << false << 2;
        QTest::newRow("png, translucent") << "a.png" << false << true << 6;
        QTest::newRow("png by Save As, translucent") << "b.png" << true << true << 6;
        QTest::newRow("bmp, opaque") << "a.bmp" << false << false << -1;
        QTest::newRow("bmp, translucent") << "a.bmp" << false << true << -1;
        QTest::newRow("tiff by Save, opaque") << "a.tif" << false << false << -1;
        QTest::newRow("tiff by Save, translucent") << "a.tif" << false << true << -1;
        QTest::newRow("tiff by Save As, opaque") << "b.tif" << true << false << -1;
        QTest::newRow("tiff by Save As, translucent") << "b.tif" << true << true << -1;
    }

    // Saves by the route the row names and reads the file back; the expected picture is the source
    // itself, except where the route drops alpha.
    void savedPixelsReopenUnchanged()
    {
        QFETCH(QString, name);
        QFETCH(bool, saveAs);
        QFETCH(bool, translucent);
        QFETCH(int, pngColourType);
        // An odd width, and rows enough for the PNG to be cut into several bands.
        const QImage picture = noisyPicture(301, 1500, translucent);
        winImageViewer* w = windowWithPicture(picture);
        const QString path = m_dir.filePath(name);
        if (saveAs) {
            TestSupport::ui().saveAnswers << path;
            w->SavingImage();
        } else {
            // Save writes to OriginalFile without asking, so naming the target here is enough.
            w->OriginalFile = path;
            w->SavingImageToOriginal();
        }
        QVERIFY(TestSupport::ui().messages.isEmpty());
        // An opaque picture must be stored without an alpha channel, and a translucent one with
        // it.
        if (pngColourType >= 0)
            QCOMPARE(pngDepthAndColourType(contents(path)), qMakePair(8, pngColourType));
        QImage expected = picture;
        // Only alpha is raised to 255, as in 0x40102030 becoming 0xff102030. The colour must come
        // back as it was, neither dimmed nor blended with a background.
        if (saveAs && PictureWriter::isTiffName(path)) {
            for (int y = 0; y < expected.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(expected.scanLine(y));
                for (int x = 0; x < expected.width(); ++x)
                    row[x] |= 0xff000000u;
            }
        }
        // Read once with the program's reader and once with Qt's, so the result does not rest on
        // writer and reader agreeing with each other.
        QCOMPARE(MagickBridge::readFile(path).picture, expected);
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32), expected);
    }

    // BMP files are the very bytes the image library writes.
    void bmpIsTheLibrarysFile_data()
    {
        // BMP rows are padded to a multiple of four bytes. At 24 bits a pixel, 301 pixels take 903
        // bytes and one of padding, while 64 pixels take 192 and need none.
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("width");
        QTest::newRow("opaque, padded rows") << false << 301;
        QTest::newRow("opaque, whole rows") << false << 64;
        QTest::newRow("translucent") << true << 301;
    }

    void bmpIsTheLibrarysFile()
    {
        QFETCH(bool, translucent);
        QFETCH(int, width);
        const QImage picture = noisyPicture(width, 37, translucent);
        Magick::Image image = MagickBridge::fromQImage(picture);
        // Depth, alpha and format are set by hand to describe the file expected from the encoder;
        // a difference in any of them would change the bytes.
        image.depth(8);
        image.matte(translucent);
        // A blob has no file name to take the format from, so it must be named.
        image.magick("BMP");
        Magick::Blob blob;
        image.write(&blob);
        // Copies the bytes out of the blob, with the length given because they may contain zeros.
        const QByteArray library(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        QCOMPARE(PictureWriter::encodeWithLibrary(picture, QStringLiteral("x.bmp")), library);
    }

    // JPEG files are the very bytes the image library writes: baseline,
    // 2 x 2 chroma subsampling, Huffman tables made for the picture, its JFIF
    // header; the colour under any alpha is written as it is.
    void jpegIsTheLibrarysFile_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("flat");
        // With 2 x 2 subsampling, JPEG works in blocks of 16 x 16 pixels. 301 x 77 leaves 13
        // pixels over on both sides, so the edge blocks must be filled up; 64 x 48 in the next row
        // is exactly 4 x 3 blocks.
        QTest::newRow("opaque, odd size") << false << 301 << 77 << "x.jpg" << false;
        QTest::newRow("opaque, whole blocks") << false << 64 << 48 << "x.JPEG" << false;
        QTest::newRow("translucent") << true << 123 << 45 << "x.jpg" << false;
        // Nearly every block the same: lopsided counts, a few long codes.
        QTest::newRow("flat, a few specks") << false << 800 << 600 << "x.jpg" << true;
        // Large pictures have their Huffman tables counted from a first file.
        QTest::newRow("large") << false << 1800 << 1200 << "x.jpg" << false;
        QTest::newRow("large, flat") << false << 1800 << 1200 << "x.jpg" << true;
    }

    // Encodes the picture directly with the library and demands the same bytes from the encoder,
    // so even a harmless difference in the header counts as a failure.
    void jpegIsTheLibrarysFile()
    {
        QFETCH(bool, translucent);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, name);
        QFETCH(bool, flat);
        QImage picture = noisyPicture(width, height, translucent);
        if (flat) {
            picture.fill(qRgb(90, 140, 200));
            // The products, taken modulo the size, scatter 40 specks over the picture: at 800 x
            // 600, k = 1 lands on (719, 329). The colours stay in range, since k * 6 reaches 234
            // at most.
            for (int k = 0; k < 40; ++k)
                picture.setPixel((k * 7919) % width, (k * 104729) % height, qRgb(k * 6, 255 - k * 6, k));
        }
        Magick::Image image = MagickBridge::fromQImage(picture);
        image.depth(8);
        image.matte(translucent);
        image.magick("JPEG");
        // Uses the encoder's own constant, because another quality would give other tables and so
        // other bytes.
        image.quality(PictureWriter::kJpegQuality);
        Magick::Blob blob;
        image.write(&blob);
        const QByteArray library(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        QCOMPARE(PictureWriter::encodeWithLibrary(picture, name), library);
    }

    // Save As of a TIFF name gives the file libtiff writes row by row, strip
    // after strip, whatever the threads that compressed the strips.
    void tiffIsLibtiffsRowByRowFile_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("noisy");
        // 0 stands for no limit of its own, the value the test also puts back afterwards.
        QTest::addColumn<int>("threads");
        // libtiff aims at strips of about 8192 bytes. A row of 3001 pixels takes 9003, so each
        // strip holds just one row.
        QTest::newRow("one row a strip, many bands") << 3001 << 400 << true << 0;
        QTest::newRow("one row a strip, one thread") << 3001 << 400 << true << 1;
        // A row takes 111 bytes, so 73 rows fit in a strip. 20011 rows make 274 full strips and a
        // last one of 9 rows.
        QTest::newRow("many rows a strip, short last strip") << 37 << 20011 << true << 0;
        QTest::newRow("compressible") << 1500 << 900 << false << 0;
        QTest::newRow("one pixel") << 1 << 1 << false << 0;
    }

    // The reference is written here with plain libtiff calls, and the encoder's result must equal
    // it byte for byte.
    void tiffIsLibtiffsRowByRowFile()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, noisy);
        QFETCH(int, threads);
        const QImage picture = noisy ? noisyPicture(width, height, true) : pattern(width, height);
        const QString path = m_dir.filePath(QStringLiteral("rows.tif"));
        TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
        QVERIFY(tiff);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        // The default strip size is worked out from the width, samples and bits, so those fields
        // must be set before it.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        // Drops alpha and leaves the colours alone, which is what the encoder is expected to do
        // with a translucent picture.
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            QCOMPARE(TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0), 1);
        // Closing writes the directory of the file; before that the reference is incomplete.
        TIFFClose(tiff);
        // The limit outlives the test, so it is put back before the checks, as a failing check
        // would leave the function at once.
        KitParallel::SetThreadLimit(threads);
        const QByteArray file = PictureWriter::encodeTiff(picture);
        KitParallel::SetThreadLimit(0);
        // The sizes are compared first because their failure is reported with both numbers; the
        // contents are too long to be worth printing.
        QCOMPARE(file.size(), contents(path).size());
        QVERIFY(file == contents(path));
    }

    // JPEG keeps the quality the program has always written, 75.
    void savedJpegKeepsItsQuality()
    {
        // The quality is not stored in a JPEG file, but the quantisation tables follow from it.
        // Equal tables therefore mean that Save used the same quality as the reference.
        const QImage picture = noisyPicture(301, 200, false);
        winImageViewer* w = windowWithPicture(picture);
        const QString path = m_dir.filePath(QStringLiteral("q.jpg"));
        w->OriginalFile = path;
        w->SavingImageToOriginal();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QByteArray reference;
        QBuffer buffer(&reference);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(75);
        QVERIFY(writer.write(picture));
        // Two empty results would also compare equal, so the reference must be shown to contain
        // tables.
        QVERIFY(!jpegTables(reference).isEmpty());
        QCOMPARE(jpegTables(contents(path)), jpegTables(reference));
        const QImage read = MagickBridge::readFile(path).picture;
        QCOMPARE(read.size(), picture.size());
        qint64 difference = 0;
        for (int y = 0; y < read.height(); ++y) {
            for (int x = 0; x < read.width(); ++x)
                difference += qAbs(qGreen(read.pixel(x, y)) - qGreen(picture.pixel(x, y)));
        }
        // The mean difference in green must stay below 12 a pixel. For 301 x 200 = 60200 pixels,
        // that is a sum below 722400.
        QVERIFY(difference < 12 * qint64(read.width()) * read.height());
    }

    // The PNG is the same file whether one thread wrote it or many.
    void pngDoesNotDependOnTheThreads()
    {
        const QImage picture = noisyPicture(1001, 1200, true);
        // One thread for the first file, then the limit is lifted for the second; both must be the
        // same bytes.
        KitParallel::SetThreadLimit(1);
        const QByteArray alone = PictureWriter::encodeWithLibrary(picture, QStringLiteral("x.png"));
        KitParallel::SetThreadLimit(0);
        const QByteArray shared = PictureWriter::encodeWithLibrary(picture, QStringLiteral("x.png"));
        QCOMPARE(alone, shared);
        QImage read;
        // Equal files could be equally wrong, so the picture is read back as well.
        QVERIFY(read.loadFromData(shared, "PNG"));
        QCOMPARE(read.convertToFormat(QImage::Format_ARGB32), picture);
    }

    void tiffNameTest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tiff");
        QTest::newRow("tif") << "a.tif" << true;
        QTest::newRow("TIFF") << "a.TIFF" << true;
        // Only the last extension decides, so this name goes to the PNG encoder.
        QTest::newRow("tif before another extension") << "a.tif.png" << false;
        QTest::newRow("png") << "a.png" << false;
    }

    void tiffNameTest()
    {
        QFETCH(QString, name);
        QFETCH(bool, tiff);
        QCOMPARE(PictureWriter::isTiffName(name), tiff);
    }

    // The dialog was shown once but no answer was queued, so the document must still have no file
    // and the window its bare title.
    void cancelledSaveAsChangesNothing()
    {
        winImageViewer* w = windowWithPicture(pattern(8, 8));
        w->SavingImage();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(w->OriginalFile.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
    }

    void failedSaveAsKeepsTheOldName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such folder") << "missing/out.png" << "Error saving file: ";
        // A TIFF name takes another route with its own message, so the same missing folder is
        // reported in other words.
        QTest::newRow("tiff, no such folder") << "missing/out.tif" << "Failed to write file.";
        QTest::newRow("no format") << "out.nosuchformat" << "Error saving file: ";
        // A format that holds only metadata has nothing to write of a picture
        // that carries none.
        QTest::newRow("app1") << "out.app1" << "Error saving file: This picture has no APP1 data to save.";
        QTest::newRow("exif") << "out.exif" << "Error saving file: This picture has no EXIF data to save.";
        QTest::newRow("icc") << "out.icc" << "Error saving file: This picture has no ICC data to save.";
        QTest::newRow("iptc") << "out.iptc" << "Error saving file: This picture has no IPTC data to save.";
        QTest::newRow("xmp") << "OUT.Xmp" << "Error saving file: This picture has no XMP data to save.";
    }

    // Neither the name nor the title may change before the file is written, or a later Save would
    // go to a file that never came to be.
    void failedSaveAsKeepsTheOldName()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        winImageViewer* w = windowWithPicture(pattern(8, 8));
        TestSupport::ui().saveAnswers << m_dir.filePath(name);
        w->WorkingOn();
        w->SavingImage();
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        // Only the beginning is compared, since for some rows the table leaves the reason after it
        // open.
        QVERIFY2(TestSupport::ui().messages.first().startsWith(message), qPrintable(TestSupport::ui().messages.first()));
        QVERIFY(w->OriginalFile.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR"));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(name)));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The extension is named, not the library's own source files.
    void saveAsToNoPictureFormatSaysWhich_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << "out.xyz" << "Error saving file: \"xyz\" is not a picture format the program can write.";
        // The message must repeat the extension in the user's spelling, not in lower case.
        QTest::newRow("as typed") << "OUT.Xyz" << "Error saving file: \"Xyz\" is not a picture format the program can write.";
        QTest::newRow("read only") << "out.svg" << "Error saving file: \"svg\" is not a picture format the program can write.";
    }

    // Unlike the test before, this one starts from a loaded file and uses the menu, so it shows
    // that an existing OriginalFile is kept. The message is compared in full.
    void saveAsToNoPictureFormatSaysWhich()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString loaded = TestSupport::writePicture(m_dir.filePath("shown.png"), pattern(8, 8));
        winImageViewer* w = TestSupport::freshMainWindow({loaded});
        TestSupport::ui().saveAnswers << m_dir.filePath(name);
        w->menuItem(QStringLiteral("FileSaveAs"))->trigger();
        QCOMPARE(TestSupport::ui().messages, QStringList{message});
        QCOMPARE(w->OriginalFile, loaded);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(name)));
        QVERIFY(!w->lblWorking->isVisible());
    }

    // Every format that Save As offers either writes a file that opens again
    // or says why not in the program's words, never in the library's. Some
    // files are written that no picture can be opened from: raw samples
    // without their size, print and braille output, and PostScript, which
    // only an outside program (never started) reads.
    void everySaveFormatSavesOrSaysWhy_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("opens");
        // The entries are in the form extensionList() gives, with the dot and in upper case,
        // because contains() is case sensitive. They are compared before the extension is put in
        // lower case for the file name.
        const QStringList writtenOnly = QStringLiteral(
            ".B;.C;.G;.K;.M;.O;.R;.Y;.CMYK;.CMYKA;.GRAY;.GRAYA;.MAP;.MONO;.PAL;.RGB;.RGBA;.UYVY;.YUV;"
            ".BRF;.ISOBRL;.ISOBRL6;.UBRL;.UBRL6;.INFO;.PCL;.UIL;"
            ".EPDF;.EPI;.EPS;.EPS2;.EPS3;.EPSF;.EPSI;.EPT;.EPT2;.EPT3;.PS;.PS2;.PS3").split(u';');
        // The rows come from the list behind Save As itself, so a format added there is tested at
        // once and expected to open again unless it is named above.
        for (const QString& extension : FileTypes1::SaveAll()->extensionList())
            QTest::newRow(qPrintable(extension)) << extension.toLower() << !writtenOnly.contains(extension);
    }

    // Either outcome is accepted, but each has its conditions: a save without a message must leave
    // a usable file and the new name, and a refusal must leave neither.
    void everySaveFormatSavesOrSaysWhy()
    {
        QFETCH(QString, extension);
        QFETCH(bool, opens);
        const QImage picture = pattern(32, 24);
        winImageViewer* w = windowWithPicture(picture);
        const QString path = m_dir.filePath(QStringLiteral("every") + extension);
        TestSupport::ui().saveAnswers << path;
        w->WorkingOn();
        w->SavingImage();
        QVERIFY(!w->lblWorking->isVisible());
        const QStringList& messages = TestSupport::ui().messages;
        if (messages.isEmpty()) {
            QCOMPARE(w->OriginalFile, path);
            // For these formats, all that can be asked is that something was written.
            if (!opens) {
                QVERIFY(QFileInfo(path).size() > 0);
                return;
            }
            QImage reopened;
            // readFile reports a failure by an exception. Left alone it would end the whole run;
            // caught here it fails just this format, with the reason.
            try {
                reopened = MagickBridge::readFile(path).picture;
            } catch (const std::exception& e) {
                QFAIL(qPrintable(QStringLiteral("saved, but does not open: ") + QString::fromLocal8Bit(e.what())));
            }
            QVERIFY(!reopened.isNull());
            return;
        }
        QCOMPARE(messages.size(), 1);
        const QString& message = messages.first();
        QVERIFY2(message.startsWith(QStringLiteral("Error saving file: ")), qPrintable(message));
        // Pieces of text that would show a raw library error reaching the user, such as a source
        // file name.
        for (const char* libraryWords : {"Magick", ".c:", "reported by"})
            QVERIFY2(!message.contains(QLatin1String(libraryWords)), qPrintable(message));
        QVERIFY(w->OriginalFile.isEmpty());
        // A refused format must not leave an empty or half-written file behind.
        QVERIFY(!QFileInfo::exists(path));
    }

    // Save writes to the file the picture came from without opening a dialog, and the title stays
    // as it was.
    void saveRewritesTheDocumentsFile()
    {
        const QString path = TestSupport::writePicture(m_dir.filePath("doc.png"), pattern(20, 10));
        winImageViewer* w = TestSupport::freshMainWindow({path});
        QCOMPARE(w->OriginalFile, path);
        w->mypict.fill(QColor(1, 2, 3));
        w->SavingImageToOriginal();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(TestSupport::ui().saveCalls.isEmpty());
        QCOMPARE(QImage(path).pixel(5, 5), qRgb(1, 2, 3));
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = doc.png"));
    }

    // With no file behind the picture, Save neither asks nor complains, but the working label must
    // still be cleared.
    void saveWithoutAFileDoesNothing()
    {
        winImageViewer* w = windowWithPicture(pattern(8, 8));
        w->WorkingOn();
        w->SavingImageToOriginal();
        QVERIFY(TestSupport::ui().messages.isEmpty());
        QVERIFY(TestSupport::ui().saveCalls.isEmpty());
        QVERIFY(!w->lblWorking->isVisible());
    }

    // The rows stop the save at different stages: in the first no file can be encoded, in the
    // second the new file exists but cannot take its place.
    void failedSaveLeavesTheOldFileIntact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("format that cannot be written") << "keep.nosuchformat" << false;
        QTest::newRow("target that cannot be replaced") << "taken.png" << true;
    }

    void failedSaveLeavesTheOldFileIntact()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        const QString path = m_dir.filePath(name);
        // The subfolder keeps the target from being empty, so it cannot simply be removed to make
        // room.
        if (folder) {
            // A folder in the way: the rename over it fails after the new file is written.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("OLD");
        }
        const QString loaded = TestSupport::writePicture(m_dir.filePath("source.png"), pattern(8, 8));
        winImageViewer* w = TestSupport::freshMainWindow({loaded});
        // Redirects Save to the prepared target after a normal load, so the picture itself is
        // sound and only the writing can fail.
        w->OriginalFile = path;
        const QImage before = w->mypict;
        w->SavingImageToOriginal();
        QCOMPARE(TestSupport::ui().messages.size(), 1);
        QVERIFY(TestSupport::ui().messages.first().startsWith(QStringLiteral("Error saving file: ")));
        if (folder)
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        else
            QCOMPARE(contents(path), QByteArray("OLD"));
        QCOMPARE(w->mypict, before);
        // No temporary file is left beside the target.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList{name + QStringLiteral(".*")}, QDir::Files).size(), 0);
    }

    // The pasted picture gets a name in Documents where a file already stands, so the first Save
    // has to ask, although OriginalFile is set.
    void pastedPictureNeverReplacesAFileSilently()
    {
        const QString pastedPath = m_home.filePath(QStringLiteral("Documents/Pasted-Image.png"));
        QFile old(pastedPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file the user keeps");
        old.close();

        winImageViewer* w = TestSupport::freshMainWindow();
        // The clipboard is filled by the test, so the paste does not depend on what the desktop
        // holds.
        QGuiApplication::clipboard()->setImage(pattern(30, 20));
        w->PasteImage();
        QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Pasted-Image.png"));
        QCOMPARE(w->OriginalFile, pastedPath);

        // Save asks for a name, suggesting the pasted one; cancelling writes nothing.
        w->SavingImageToOriginal();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QCOMPARE(TestSupport::ui().saveCalls.first().directory, pastedPath);
        // No answer was queued for the first dialog, so it was cancelled and the older file must
        // be untouched.
        QCOMPARE(contents(pastedPath), QByteArray("an older file the user keeps"));

        // Once the user has named a file, Save writes there without asking.
        const QString chosen = m_dir.filePath(QStringLiteral("pasted-kept.png"));
        TestSupport::ui().saveAnswers << chosen;
        w->SavingImageToOriginal();
        QCOMPARE(QImage(chosen).size(), QSize(30, 20));
        w->SavingImageToOriginal();
        // Still two dialogs after three saves: one cancelled, one that gave the name, and none for
        // the last.
        QCOMPARE(TestSupport::ui().saveCalls.size(), 2);
    }
};

ZELVIN_TEST_MAIN(SavingTest)
#include "tst_saving.moc"
