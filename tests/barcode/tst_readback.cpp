// Barcodes the generator makes, read back by the program's own reader (in
// its reader process): the text and the format that come back are the ones
// put in.
#include "testsupport.h"

#include "barcode/barcodegeneration.h"
#include "barcode/barcodereader.h"

#include <QStringDecoder>
#include <zint.h>

// Feeds one reader from two sources: pictures from the program's generator, and QR symbols built
// directly with zint, where the test itself sets the input mode and the bytes. Either way the
// picture goes to BarcodeReader::read, which must report exactly one code, and its text is
// compared with the expected one. The table functions supply the rows for the first two tests; the
// last test reads a single code generated with the turning argument set.
class TestReadBack : public QObject {
    Q_OBJECT

private slots:
    void generatedCodesReadBack_data()
    {
        // The row counts from 0, while the generator is handed row + 1. The text differs from the
        // data where a symbology adds or drops characters, and the format is the reader's number
        // for the kind of code, a single bit in each row.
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
        // The letters A and B are the start and stop characters, so only the six digits between
        // them come back.
        QTest::newRow("Codabar, start and stop dropped") << 8 << "A123456B" << "123456" << 2;
        QTest::newRow("Interleaved 2 of 5") << 50 << "12345678" << "12345678" << 1024;
        // The check digit is added: 26 for the odd places plus 3 x 22 for the even ones is 92, and
        // 8 more makes 100.
        QTest::newRow("EAN-13 from 12 digits") << 33 << "123456789012" << "1234567890128" << 512;
        QTest::newRow("EAN-8 from 7 digits") << 35 << "1234567" << "12345670" << 256;
        QTest::newRow("UPC-A") << 87 << "12345678901" << "123456789012" << 16384;
        // Comes back with a leading 0 and a check digit. The six digits stand for 01234500006,
        // whose weighted sum 3 x 12 + 9 = 45 needs 5 to reach 50.
        QTest::newRow("UPC-E") << 90 << "123456" << "01234565" << 32768;
        // Thirteen digits go in and fourteen come back: 3 x 29 + 22 = 109, so the check digit is
        // 1.
        QTest::newRow("DataBar, with its check digit") << 77 << "1234567890123" << "12345678901231" << 32;
        // Beyond ASCII: read back as typed, not as a guess at bare bytes.
        const QString umlauts = QStringLiteral("ÄÖÜ");
        QTest::newRow("QR Code, umlauts") << 69 << umlauts << umlauts << 8192;
        QTest::newRow("Micro QR, umlauts") << 59 << umlauts << umlauts << 65536;
        QTest::newRow("Data Matrix, umlauts") << 25 << umlauts << umlauts << 128;
        QTest::newRow("Aztec, umlauts") << 4 << umlauts << umlauts << 1;
        QTest::newRow("PDF417, umlauts") << 62 << umlauts << umlauts << 4096;
        QTest::newRow("Code 128, umlauts") << 10 << umlauts << umlauts << 16;
        // Rows 10 and 11 are two entries of the generator's list, yet the reader reports the same
        // format for both.
        QTest::newRow("Code 128 subset B, umlauts") << 11 << umlauts << umlauts << 16;
        QTest::newRow("Code 128, accented sentence") << 10 << "Größe: Öl über Äpfel" << "Größe: Öl über Äpfel" << 16;
        QTest::newRow("MaxiCode, umlauts") << 57 << umlauts << umlauts << 2048;
        const QString cjk = QStringLiteral("漢字テスト");
        QTest::newRow("QR Code, CJK") << 69 << cjk << cjk << 8192;
        QTest::newRow("Micro QR, CJK") << 59 << "漢字" << "漢字" << 65536;
        QTest::newRow("Data Matrix, CJK") << 25 << cjk << cjk << 128;
        QTest::newRow("Aztec, CJK") << 4 << cjk << cjk << 1;
        QTest::newRow("PDF417, CJK") << 62 << cjk << cjk << 4096;
        // No ISO 8859 character set holds both of these characters, so a single one of those
        // cannot carry the text.
        QTest::newRow("QR Code, umlauts and CJK") << 69 << "Ä漢" << "Ä漢" << 8192;
    }
    void generatedCodesReadBack()
    {
        QFETCH(int, row);
        QFETCH(QString, data);
        QFETCH(QString, text);
        QFETCH(int, format);
        const BarcodeGeneration::Outcome made = BarcodeGeneration::generate(true, row + 1, data, false, true);
        // Checked before the read, so a refusal by the generator shows up as its own message and
        // not as a code that was not found.
        QCOMPARE(made.message, QString());
        const BarcodeReader::Reading reading = BarcodeReader::read(made.picture);
        QVERIFY(reading.read);
        // Must come before the indexing below: a failed compare leaves the test, so an empty list
        // is never indexed.
        QCOMPARE(reading.codes.size(), 1);
        QCOMPARE(reading.codes[0].text, text);
        // The right text alone is not enough; it could have been read as another symbology.
        QCOMPARE(reading.codes[0].format, format);
    }

    // Codes from other generators read as they always did: the reader is
    // untouched, only what the generator puts into a symbol changed.
    void codesFromElsewhereReadAsBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("inputMode");
        QTest::addColumn<QString>("text");
        auto shiftJis = [](const QString& text) {
            // Naming the charset reaches encodings beyond Qt's built-in ones; which names work
            // depends on how Qt was built.
            QStringEncoder encoder("Shift_JIS");
            return QByteArray(encoder.encode(text));
        };
        // In data mode zint takes the bytes as they are. In Unicode mode, used by the next row, it
        // takes UTF-8 and converts it itself.
        QTest::newRow("Shift_JIS bytes, no ECI") << shiftJis(QStringLiteral("日本語の文字")) << int(DATA_MODE)
                                                << QStringLiteral("日本語の文字");
        QTest::newRow("Shift_JIS in kanji mode") << QStringLiteral("日本語の文字").toUtf8() << int(UNICODE_MODE)
                                                << QStringLiteral("日本語の文字");
        QTest::newRow("UTF-8 bytes, no ECI") << QStringLiteral("ÄÖÜ 漢字").toUtf8() << int(DATA_MODE)
                                            << QStringLiteral("ÄÖÜ 漢字");
        // Bare ISO 8859-1 bytes stay the reader's guess, as before.
        QTest::newRow("ISO 8859-1 bytes, no ECI") << QStringLiteral("ÄÖÜ").toLatin1() << int(DATA_MODE)
                                                 << QStringLiteral("ﾄﾖﾜ");
    }
    void codesFromElsewhereReadAsBefore()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, inputMode);
        QFETCH(QString, text);
        zint_symbol* z = ZBarcode_Create();
        z->symbology = BARCODE_QRCODE;
        z->input_mode = inputMode;
        z->scale = 3;
        // A quiet zone of four modules on each side, the margin a QR code calls for.
        z->whitespace_width = 4;
        z->whitespace_height = 4;
        const int error = ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     int(bytes.size()), 0);
        // Codes below ZINT_ERROR are warnings, and those are let through.
        QVERIFY2(error < ZINT_ERROR, z->errtxt);
        // In Unicode mode zint may choose an ECI by itself and only warn about it. The symbol must
        // carry none, or the reader would be told the charset and have nothing to guess.
        QCOMPARE(z->eci, 0);
        QImage picture(z->bitmap_width, z->bitmap_height, QImage::Format_ARGB32);
        for (int y = 0; y < z->bitmap_height; ++y)
            for (int x = 0; x < z->bitmap_width; ++x) {
                // Three bytes a pixel and no padding between rows: in a bitmap 100 wide, the pixel
                // at x = 2, y = 1 starts at byte 3 x 102 = 306.
                const unsigned char* rgb = z->bitmap + 3 * (y * z->bitmap_width + x);
                picture.setPixel(x, y, qRgb(rgb[0], rgb[1], rgb[2]));
            }
        // The bitmap belongs to the symbol, so it can go only now that every pixel has been copied
        // into the picture.
        ZBarcode_Delete(z);
        const BarcodeReader::Reading reading = BarcodeReader::read(picture);
        QVERIFY(reading.read);
        QCOMPARE(reading.codes.size(), 1);
        // For the ISO 8859-1 row the bytes C4 D6 DC are expected as half-width katakana, which is
        // what they mean in Shift_JIS.
        QCOMPARE(reading.codes[0].text, text);
    }

    void turnedCodeReadsBackToo()
    {
        // 11 is row 10 of the table above plus one, a Code 128. The fourth argument is true here
        // and false in the table test.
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
