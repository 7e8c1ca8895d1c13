// Barcodes the generator makes, read back by the program's own reader (in
// its reader process): the text and the format that come back are the ones
// put in.
#include "testsupport.h"

#include "barcode/barcodegeneration.h"

#include "barcode/barcodereader.h"

class TestReadBack : public QObject {
    Q_OBJECT

private slots:
    void generatedCodesReadBack_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("format");
        QTest::newRow("QR Code") << 69 << "Zelvin OCR 3.5" << "Zelvin OCR 3.5" << 8192;
        QTest::newRow("QR Code, accents and euro") << 69 << "café €" << "café €" << 8192;
        QTest::newRow("Data Matrix") << 25 << "Data Matrix 42" << "Data Matrix 42" << 128;
        QTest::newRow("Aztec") << 4 << "Aztec 1234" << "Aztec 1234" << 1;
        QTest::newRow("PDF417") << 62 << "PDF417 text" << "PDF417 text" << 4096;
        QTest::newRow("Micro QR") << 59 << "12345" << "12345" << 65536;
        QTest::newRow("MaxiCode") << 57 << "MAXICODE 2026" << "MAXICODE 2026" << 2048;
        QTest::newRow("Code 128") << 10 << "Code 128 text" << "Code 128 text" << 16;
        QTest::newRow("Code 128, accent") << 10 << "café" << "café" << 16;
        QTest::newRow("Code 39") << 16 << "CODE39 TEST" << "CODE39 TEST" << 4;
        QTest::newRow("Code 93") << 19 << "CODE93" << "CODE93" << 8;
        QTest::newRow("Codabar, start and stop dropped") << 8 << "A123456B" << "123456" << 2;
        QTest::newRow("Interleaved 2 of 5") << 50 << "12345678" << "12345678" << 1024;
        QTest::newRow("EAN-13 from 12 digits") << 33 << "123456789012" << "1234567890128" << 512;
        QTest::newRow("EAN-8 from 7 digits") << 35 << "1234567" << "12345670" << 256;
        QTest::newRow("UPC-A") << 87 << "12345678901" << "123456789012" << 16384;
        QTest::newRow("UPC-E") << 90 << "123456" << "01234565" << 32768;
        QTest::newRow("DataBar, with its check digit") << 77 << "1234567890123" << "12345678901231" << 32;
    }
    void generatedCodesReadBack()
    {
        QFETCH(int, row);
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(int, format);
        const BarcodeGeneration::Outcome made = BarcodeGeneration::generate(true, row + 1, data, false, true);
        QCOMPARE(made.message, QString());
        const BarcodeReader::Reading reading = BarcodeReader::read(made.picture);
        QVERIFY(reading.read);
        QCOMPARE(reading.codes.size(), 1);
        QCOMPARE(reading.codes[0].text, text);
        QCOMPARE(reading.codes[0].format, format);
    }

    void turnedCodeReadsBackToo()
    {
        const BarcodeGeneration::Outcome made = BarcodeGeneration::generate(true, 11, "turned", true, true);
        QCOMPARE(made.message, QString());
        const BarcodeReader::Reading reading = BarcodeReader::read(made.picture);
        QVERIFY(reading.read);
        QCOMPARE(reading.codes.size(), 1);
        QCOMPARE(reading.codes[0].text, QStringLiteral("turned"));
    }
};

ZELVIN_TEST_MAIN(TestReadBack)
#include "tst_readback.moc"
