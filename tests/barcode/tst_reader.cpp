#include "codepictures.h"
#include "processstate.h"
#include "testsupport.h"

#include "barcode/barcodereader.h"
#include "platform/magick/magickbridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <Magick++.h>
#include <csignal>
#include <thread>

using CodePictures::centred;
using CodePictures::symbol;
using Pass = ReaderProtocol::Pass;

namespace {

QString fakeReader()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelvin-fake-barcode-reader"));
}

QStringList texts(const QList<DecodedCode>& codes)
{
    QStringList out;
    for (const DecodedCode& c : codes)
        out << c.text;
    return out;
}

// "format text" of each code, sorted.
QStringList formatsAndTexts(const QList<DecodedCode>& codes)
{
    QStringList out;
    for (const DecodedCode& c : codes)
        out << QString::number(c.format) + QLatin1Char(' ') + c.text;
    out.sort();
    return out;
}

} // namespace

class ReaderTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        qunsetenv("ZELVIN_FAKE_READER");
        qunsetenv("ZELVIN_FAKE_CODES");
        // The reader lives on between reads: the next one starts with the environment.
        BarcodeReader::endReader();
    }

    void greyOnWhite_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("grey");
        QTest::newRow("transparent black reads white") << qRgba(0, 0, 0, 0) << 255;
        QTest::newRow("opaque black") << qRgba(0, 0, 0, 255) << 0;
        QTest::newRow("half transparent black") << qRgba(0, 0, 0, 128) << 127;
        QTest::newRow("opaque red: the library's weights") << qRgba(255, 0, 0, 255) << 76;
        QTest::newRow("opaque green") << qRgba(0, 255, 0, 255) << 150;
        QTest::newRow("opaque white") << qRgba(255, 255, 255, 255) << 255;
    }
    void greyOnWhite()
    {
        QFETCH(QRgb, pixel);
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(pixel);
        const QImage grey = BarcodeReader::greyOnWhite(picture);
        QCOMPARE(grey.format(), QImage::Format_Grayscale8);
        QCOMPARE(grey.size(), picture.size());
        QTEST(int(grey.constScanLine(1)[2]), "grey");
    }

    // Made into memory of rows of a given stride (as the reader's): each row
    // at its place, the bytes past the picture's width left alone.
    void greyOnWhiteIntoRows()
    {
        QImage picture = TestSupport::coordinatePicture(7, 5);
        picture.setPixel(3, 2, qRgba(0, 0, 0, 0));
        const QImage grey = BarcodeReader::greyOnWhite(picture);
        const int stride = 11;
        QByteArray rows(stride * picture.height(), char(0xAB));
        BarcodeReader::greyOnWhite(picture, reinterpret_cast<uchar*>(rows.data()), stride);
        for (int y = 0; y < picture.height(); ++y) {
            QCOMPARE(rows.mid(y * stride, picture.width()),
                     QByteArray(reinterpret_cast<const char*>(grey.constScanLine(y)), picture.width()));
            QCOMPARE(rows.mid(y * stride + picture.width(), stride - picture.width()),
                     QByteArray(stride - picture.width(), char(0xAB)));
        }
        QCOMPARE(uchar(rows.at(2 * stride + 3)), uchar(255));
    }

    // The library aborts in its first read of this picture; the second one lists all four.
    void fourCodesThroughTheSecondRead()
    {
        const BarcodeReader::Reading r = BarcodeReader::read(CodePictures::fourCodes());
        QVERIFY(r.read);
        QCOMPARE(r.pass, Pass::NoDownscale);
        QCOMPARE(r.codes.size(), 4);
        QStringList found = texts(r.codes);
        found.sort();
        QCOMPARE(found, QStringList({"5901234123457", "CODE128-TEST", "Hello QR", "PDF417 sample"}));
        for (const DecodedCode& c : r.codes) {
            QVERIFY(c.valid);
            QVERIFY(c.errorText.isEmpty());
            QCOMPARE(c.outline.size(), 4);
        }
        // Outline points are pixels of the full picture: the QR sits at (100, 100).
        const DecodedCode& qr = *std::find_if(r.codes.begin(), r.codes.end(),
                                              [](const DecodedCode& c) { return c.format == 8192; });
        const QRect box = QPolygon(qr.outline).boundingRect();
        QVERIFY2(box.left() >= 100 && box.left() < 160 && box.top() >= 100 && box.top() < 160,
                 qPrintable(QStringLiteral("%1,%2").arg(box.left()).arg(box.top())));
    }

    // The library aborts on the DataBar in both reads of every format; each
    // format read alone lists all three codes, the DataBar through the
    // single-code read, which cannot tell whether another one is left.
    void threeCodesThroughReadsByFormat()
    {
        const BarcodeReader::Reading r = BarcodeReader::read(CodePictures::threeCodes());
        QVERIFY(r.read);
        QCOMPARE(formatsAndTexts(r.codes),
                 QStringList({"32 03612345678904", "4096 PDF417 sample", "8192 Hello QR"}));
        for (const DecodedCode& c : r.codes) {
            QVERIFY(c.valid);
            QVERIFY(!c.outline.isEmpty());
        }
        QCOMPARE(r.pass, Pass::SingleCode);
        QVERIFY(r.mayHoldMore);
        // Two reads of every format, one of each group, two more for the DataBar.
        QCOMPARE(r.passes, 2 + int(BarcodeReader::kFormatGroups.size()) + 2);
    }

    // Read apart, every format is looked for exactly once.
    void formatGroupsCoverEveryFormatOnce()
    {
        uint32_t seen = 0;
        for (const uint32_t group : BarcodeReader::kFormatGroups) {
            QVERIFY(group != 0);
            QCOMPARE(seen & group, 0u);
            seen |= group;
        }
        QCOMPARE(seen, ReaderProtocol::kEveryFormat);
    }

    // A UPC-A code reads as EAN-13 too: read by format, it still comes back once.
    void upcAReadByFormatComesBackOnce()
    {
        QImage picture(1300, 600, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.drawImage(126, 237, symbol({79, "0361234567890", 3}));
        painter.drawImage(750, 200, symbol({34, "72527273070", 2}));
        painter.end();
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        QVERIFY(r.passes > 2);
        QCOMPARE(formatsAndTexts(r.codes), QStringList({"16384 725272730706", "32 03612345678904"}));
    }

    void oneCodeAlone_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pass");
        QTest::newRow("Data Matrix") << 71 << QByteArray("DataMatrixHello") << 128 << "DataMatrixHello" << 0;
        QTest::newRow("Aztec") << 92 << QByteArray("AztecHello") << 1 << "AztecHello" << 0;
        // The library aborts on stacked DataBar in both multi-code reads.
        QTest::newRow("DataBar Stacked") << 79 << QByteArray("0361234567890") << 32 << "03612345678904" << 2;
        QTest::newRow("DataBar Stacked Omnidirectional")
            << 80 << QByteArray("0361234567890") << 32 << "03612345678904" << 2;
    }
    void oneCodeAlone()
    {
        QFETCH(int, symbology);
        QFETCH(QByteArray, data);
        const QImage picture = centred(symbol({symbology, data, 3}), QSize(600, 600));
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        QVERIFY(r.read);
        QCOMPARE(r.codes.size(), 1);
        QTEST(r.codes.first().format, "format");
        QTEST(r.codes.first().text, "text");
        QTEST(int(r.pass), "pass");
        // A picture that kills no read is read once.
        if (r.pass == Pass::AllCodes)
            QCOMPARE(r.passes, 1);
    }

    void turnedCodeAndTransparentBackground_data()
    {
        QTest::addColumn<QImage>("picture");
        const QImage qr = symbol({58, "turned", 4});
        QTest::newRow("turned by 90 degrees")
            << centred(symbol({20, "TURNED128", 2}).transformed(QTransform().rotate(90)), QSize(400, 700));
        // Black modules on nothing: read as black on white, not black on black.
        QImage clear(400, 400, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        for (int y = 0; y < qr.height(); ++y)
            for (int x = 0; x < qr.width(); ++x)
                if (qGray(qr.pixel(x, y)) < 128)
                    clear.setPixel(x + 100, y + 100, qRgba(0, 0, 0, 255));
        QTest::newRow("transparent background") << clear;
    }
    void turnedCodeAndTransparentBackground()
    {
        QFETCH(QImage, picture);
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        QVERIFY(r.read);
        QCOMPARE(r.codes.size(), 1);
        QVERIFY(r.codes.first().valid);
        QVERIFY(r.codes.first().text == "TURNED128" || r.codes.first().text == "turned");
    }

    // 24 megapixels, never shrunk: a 90 x 90 code is still found.
    void smallCodeInALargePicture()
    {
        QImage picture(6000, 4000, QImage::Format_ARGB32);
        picture.fill(qRgb(120, 160, 200));
        QImage qr = symbol({58, "small in large", 1});
        qr = qr.scaled(90, 90, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPainter(&picture).drawImage(4100, 2700, qr);
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        QVERIFY(r.read);
        QCOMPARE(texts(r.codes), QStringList{"small in large"});
        QVERIFY(QPolygon(r.codes.first().outline).boundingRect().intersects(QRect(4100, 2700, 90, 90)));
    }

    void cmykJpeg()
    {
        const QString path = m_dir.filePath(QStringLiteral("cmyk.jpg"));
        Magick::Image image = MagickBridge::fromQImage(centred(symbol({58, "cmyk code", 6}), QSize(500, 500)));
        image.colorSpace(Magick::CMYKColorspace);
        image.magick("JPEG");
        // Through memory: the program lets the library write no file.
        Magick::Blob blob;
        image.write(&blob);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(static_cast<const char*>(blob.data()), qint64(blob.length()));
        file.close();
        Magick::Image check(blob);
        QCOMPARE(check.colorSpace(), Magick::CMYKColorspace);
        const BarcodeReader::Reading r = BarcodeReader::read(MagickBridge::readFile(path).picture);
        QVERIFY(r.read);
        QCOMPARE(texts(r.codes), QStringList{"cmyk code"});
    }

    void blankPicture()
    {
        const BarcodeReader::Reading r = BarcodeReader::read(TestSupport::filled(800, 600));
        QVERIFY(r.read);
        QVERIFY(r.codes.isEmpty());
        QCOMPARE(r.pass, Pass::AllCodes);
    }

    // Whatever a code holds comes back exact: markup, NULs, control
    // characters, direction marks, kilobytes.
    void hostileText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><b>bold</b>&amp;");
        QTest::newRow("NUL and controls")
            << QString::fromUtf8("a\0b\x01\x1b[31m\r\n\t\x7f", 12) + QChar(0x2028) + QChar(0x2029);
        QTest::newRow("right-to-left marks") << QString::fromUtf8("\u200F\u202Eabc\u202C\u05E9\u05DC\u05D5\u05DD");
        QTest::newRow("kilobytes") << QString(2500, QLatin1Char('k'));
    }
    void hostileText()
    {
        QFETCH(QString, text);
        const QImage code = symbol({58, text.toUtf8(), 3, 26});
        const BarcodeReader::Reading r = BarcodeReader::read(centred(code, code.size() + QSize(100, 100)));
        QVERIFY(r.read);
        QCOMPARE(r.codes.size(), 1);
        QCOMPARE(r.codes.first().text, text);
    }

    // Each dead pass is followed by the next; only when all three die is the read lost.
    void deadReaders_data()
    {
        QTest::addColumn<QString>("dies");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("text");
        QTest::newRow("none dies") << "" << true << "pass 0";
        QTest::newRow("the first") << "0" << true << "pass 1";
        QTest::newRow("the first two") << "01" << true << "pass 2";
        QTest::newRow("the first and the last") << "02" << true << "pass 1";
        QTest::newRow("all three") << "012" << false << "";
        QTest::newRow("half an answer counts as dead") << "cut" << false << "";
    }
    void deadReaders()
    {
        QFETCH(QString, dies);
        QFETCH(bool, read);
        qputenv("ZELVIN_FAKE_READER", dies.toUtf8());
        // Large enough that the pipe is full when a reader dies before reading it.
        const BarcodeReader::Reading r = BarcodeReader::read(TestSupport::filled(1500, 1000), fakeReader());
        QCOMPARE(r.read, read);
        QFETCH(QString, text);
        QCOMPARE(texts(r.codes), read ? QStringList{text} : QStringList());
    }

    // A reader that dies on some formats in the reads of every format: each
    // group of formats is read alone, and a format read one code at a time,
    // or not at all, leaves the picture with more codes maybe.
    void deadOnSomeFormats_data()
    {
        QTest::addColumn<QString>("dies");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("mayHoldMore");
        QTest::addColumn<int>("passes");
        const int groups = int(BarcodeReader::kFormatGroups.size());
        QTest::newRow("none dies: one pass") << "" << QStringList({"32 pass 0", "4096 pass 0", "8192 pass 0"}) << false
                                             << 1;
        QTest::newRow("dies in the first read of every format")
            << "0@32" << QStringList({"32 pass 1", "4096 pass 1", "8192 pass 1"}) << false << 2;
        QTest::newRow("dies on the DataBar in both multi-code reads")
            << "01@32" << QStringList({"32 pass 2", "4096 pass 0", "8192 pass 0"}) << true << 2 + groups + 2;
        QTest::newRow("dies on the DataBar in every read")
            << "012@32" << QStringList({"4096 pass 0", "8192 pass 0"}) << true << 2 + groups + 2;
        QTest::newRow("dies on the QR codes in the first read")
            << "0@8192" << QStringList({"32 pass 1", "4096 pass 1", "8192 pass 1"}) << false << 2;
        QTest::newRow("dies on Micro QR in both multi-code reads: QR codes one at a time")
            << "01@65536" << QStringList({"32 pass 0", "4096 pass 0", "8192 pass 2"}) << true << 2 + groups + 2;
    }
    void deadOnSomeFormats()
    {
        QFETCH(QString, dies);
        qputenv("ZELVIN_FAKE_READER", dies.toUtf8());
        qputenv("ZELVIN_FAKE_CODES", "32,4096,8192");
        const BarcodeReader::Reading r = BarcodeReader::read(TestSupport::filled(1500, 1000), fakeReader());
        QVERIFY(r.read);
        QTEST(formatsAndTexts(r.codes), "codes");
        QTEST(r.mayHoldMore, "mayHoldMore");
        QTEST(r.passes, "passes");
    }

    // A picture that holds no code of the format it dies on lists everything.
    void singleCodeReadFindingNothingLeavesNothing()
    {
        qputenv("ZELVIN_FAKE_READER", "01@32");
        qputenv("ZELVIN_FAKE_CODES", "4096");
        const BarcodeReader::Reading r = BarcodeReader::read(TestSupport::filled(100, 100), fakeReader());
        QVERIFY(r.read);
        QCOMPARE(formatsAndTexts(r.codes), QStringList{"4096 pass 0"});
        QVERIFY(!r.mayHoldMore);
    }

    // The first read starts the reader; every later one, whatever the
    // picture's size, goes to the same reader.
    void oneReaderForEveryRead()
    {
        BarcodeReader::endReader();
        QCOMPARE(BarcodeReader::readerProcessId(), 0);
        const QImage code = symbol({58, "again", 3});
        const QList<QImage> pictures = {centred(code, QSize(300, 300)), centred(code, QSize(300, 300)),
                                        centred(code, QSize(520, 410)), centred(code, QSize(300, 300))};
        qint64 reader = 0;
        for (const QImage& picture : pictures) {
            const BarcodeReader::Reading r = BarcodeReader::read(picture);
            QVERIFY(r.read);
            QCOMPARE(r.passes, 1);
            QCOMPARE(texts(r.codes), QStringList{"again"});
            if (reader == 0)
                reader = BarcodeReader::readerProcessId();
            QVERIFY(reader > 0);
            QCOMPARE(BarcodeReader::readerProcessId(), reader);
        }
    }

    // A reader killed while it waits is no dead pass: the next read gets a new one.
    void readerKilledBetweenReads()
    {
        const QImage picture = centred(symbol({58, "after a kill", 3}), QSize(300, 300));
        QVERIFY(BarcodeReader::read(picture).read);
        const qint64 reader = BarcodeReader::readerProcessId();
        // Never 0: kill() would take this whole process group.
        QVERIFY(reader > 0);
        QCOMPARE(::kill(pid_t(reader), SIGKILL), 0);
        QTRY_VERIFY(processDead(reader));
        const BarcodeReader::Reading r = BarcodeReader::read(picture);
        QVERIFY(r.read);
        QCOMPARE(r.pass, Pass::AllCodes);
        QCOMPARE(r.passes, 1);
        QCOMPARE(texts(r.codes), QStringList{"after a kill"});
        QVERIFY(BarcodeReader::readerProcessId() > 0);
        QVERIFY(BarcodeReader::readerProcessId() != reader);
    }

    // The real program: a reader killed while it waits and one the library
    // kills in a read are replaced, the reads give their codes without a
    // message, and no reader is left once the program has ended.
    void readerLivesAndEndsWithTheProgram()
    {
        const QString qr = m_dir.filePath(QStringLiteral("qr.png"));
        const QString four = m_dir.filePath(QStringLiteral("four.png"));
        QVERIFY(centred(symbol({58, "Hello QR", 4}), QSize(400, 400)).save(qr));
        QVERIFY(CodePictures::fourCodes().save(four));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        program.setProcessEnvironment(env);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/barcode_reader_life_driver"),
                      {qr, four});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(program.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), QStringLiteral("read: Hello QR"));
        QCOMPARE(lines.at(2), QStringLiteral("read: Hello QR"));
        QCOMPARE(lines.at(4), QStringLiteral("read: 5901234123457|CODE128-TEST|Hello QR|PDF417 sample"));
        QCOMPARE(lines.at(6), QStringLiteral("messages:"));
        QList<qint64> readers;
        for (const int at : {1, 3, 5}) {
            QVERIFY2(lines.at(at).startsWith(QStringLiteral("reader: ")), qPrintable(lines.at(at)));
            readers << lines.at(at).mid(8).toLongLong();
            QVERIFY(readers.last() > 0);
            QVERIFY2(processDead(readers.last()), qPrintable(lines.at(at)));
        }
        QVERIFY(readers.at(0) != readers.at(1));
        QVERIFY(readers.at(1) != readers.at(2));
    }

    void missingReaderProgram()
    {
        const BarcodeReader::Reading r
            = BarcodeReader::read(TestSupport::filled(10, 10), m_dir.filePath(QStringLiteral("no-such-reader")));
        QVERIFY(!r.read);
        QVERIFY(r.codes.isEmpty());
    }
};

ZELVIN_TEST_MAIN(ReaderTest)
#include "tst_reader.moc"
