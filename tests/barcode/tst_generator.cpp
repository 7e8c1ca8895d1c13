// Barcode generation without a window: the symbology table, zint's verdicts
// and their messages, the options, the quarter turn, the viewer fit, and
// hostile data over every row.
#include "testsupport.h"

#include "barcode/barcodegeneration.h"
#include "barcode/barcodewriter.h"
#include "barcode/symbologies.h"
#include "platform/magick/magickbridge.h"

#include <Magick++.h>
#include <QSet>
#include <vector>
#include <zint.h>

namespace {

// The table as the program's users know it: row, text and zint number.
struct SymbologyRow {
    const char* text;
    int number;
};
// The position in this array is the row number, counted from 0, and the tests below name rows by
// it. Inserting or moving an entry shifts the row constants, the literal row lists and the
// expected default row along with it.
const SymbologyRow kSymbologyTable[96] = {
    {"Australia Post Redirection", 68}, {"Australia Post Reply Paid", 66}, {"Australia Post Routing", 67},
    {"Australia Post Standard Customer", 63}, {"Aztec Code", 92}, {"Aztec Runes", 128}, {"Channel Code", 140},
    {"Coda Block F", 74}, {"Codabar", 18}, {"Code 11", 1}, {"Code 128 (automatic subset switching)", 20},
    {"Code 128 (Subset B)", 60}, {"Code 16K", 23}, {"Code 2 of 5 Data Logic", 6}, {"Code 2 of 5 IATA", 4},
    {"Code 2 of 5 Industrial", 7}, {"Code 3 of 9 (Code 39)", 8}, {"Code 32", 129}, {"Code 49", 24},
    {"Code 93", 25}, {"Code One", 141}, {"Compact PDF417", 56},
    {"Composite Symbol with EAN linear component", 130},
    {"Composite Symbol with GS1-128 linear component", 131}, {"DAFT Code", 93}, {"Data Matrix", 71},
    {"Deutsche Post Identcode", 22}, {"Deutsche Post Leitcode", 21}, {"DotCode", 115}, {"DPD Code.", 96},
    {"Dutch Post KIX Code", 90}, {"EAN", 13}, {"EAN Checks", 14}, {"EAN13", 13}, {"EAN-14", 72}, {"EAN8", 13},
    {"Extended Code 3 of 9 (Code 39+)", 9}, {"FIM", 49}, {"Flattermarken", 28}, {"Grid Matrix", 142},
    {"GS1-128 (EAN128)", 16}, {"HanXin", 116}, {"HIBC Aztec Code", 112}, {"HIBC Block F", 110},
    {"HIBC Code 128", 98}, {"HIBC Code 39", 99}, {"HIBC Data Matrix", 102}, {"HIBC MicroPDF417", 108},
    {"HIBC PDF417", 106}, {"HIBC QR Code", 104}, {"Interleaved 2 of 5", 3},
    {"ISBN (EAN-13 with verification stage)", 69}, {"ITF-14", 89}, {"Japanese Post", 76}, {"Korea Post", 77},
    {"LOGMARS", 50}, {"Mailmark", 121}, {"Maxicode", 57}, {"Micro PDF 417", 84}, {"Micro QR Code", 97},
    {"MSI Plessey barcode", 47}, {"NVE-18 barcode", 75}, {"PDF 417", 55}, {"Pharmacode barcode", 51},
    {"Pharmacode Two-Track barcode (PSN-8)", 53}, {"PLANET barcode (USPS)", 82}, {"Plessey barcode", 86},
    {"POSTNET barcode (USPS)", 40}, {"PZN barcode (German pharmaceutical)", 52}, {"QR Code", 58},
    {"RM4SCC barcode (Royal Mail 4-State Customer Code)", 70}, {"RSS Expanded", 31},
    {"RSS Expanded Composite", 134}, {"RSS Expanded Stacked", 81}, {"RSS Expanded Stacked Composite", 139},
    {"RSS Limited", 30}, {"RSS Limited Composite", 133}, {"RSS-14 barcode (GS1 DataBar)", 29},
    {"RSS-14 Composite barcode", 132}, {"RSS-14 Omni-directional Composite", 138}, {"RSS-14 Stacked", 79},
    {"RSS-14 Stacked Composite", 137}, {"RSS-14 Stacked Omnidirectional", 80}, {"Standard Code 2 of 5", 2},
    {"Telepen", 32}, {"Telepen Numeric", 87}, {"Ultracode", 144}, {"UPC-A", 34}, {"UPC-A Composite", 135},
    {"UPC-A with Check Digit", 35}, {"UPC-E", 37}, {"UPC-E Composite", 136}, {"UPC-E with Check Digit", 38},
    {"UPN QR", 143}, {"USPS OneCode barcode", 85}, {"VIN (Vehicle Identification Number)", 73},
};

// These count from 0 like the table: row 69 holds "QR Code" with zint number 58, and the generator
// is asked for it as index 70.
constexpr int kQrRow = 69;
constexpr int kCode128Row = 10;
constexpr int kEan13Row = 33;

// The generator counts its rows from 1 and keeps 0 for "no row chosen", hence the + 1. The
// defaults show the text and leave out both the turn and the white space.
BarcodeGeneration::Outcome generateRow(int row, const QString& data, bool showText = true, bool rotate = false,
                                       bool whiteSpace = false)
{
    return BarcodeGeneration::generate(showText, row + 1, data, rotate, whiteSpace);
}

// What zint draws for text in its own UTF-8 input mode, with no ECI of ours.
QImage zintUnicode(int symbology, const QString& text, bool showText)
{
    // The symbol is set up here by hand, not through the generator, so that the result can serve
    // as an independent reference. Everything not set below stays at zint's defaults.
    zint_symbol* z = ZBarcode_Create();
    z->symbology = symbology;
    z->show_hrt = showText ? 1 : 0;
    z->input_mode = UNICODE_MODE;
    const QByteArray utf8 = text.toUtf8();
    const int error =
        ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0);
    // Warnings below ZINT_ERROR still count as a picture; an error gives a null image. The pixels
    // have to be in the QImage before the symbol and its bitmap are deleted.
    const QImage picture =
        error < ZINT_ERROR ? BarcodeWriter::fromRgbTriplets(z->bitmap, z->bitmap_width, z->bitmap_height) : QImage();
    ZBarcode_Delete(z);
    return picture;
}

// The smallest part of the picture below row top that holds every dark pixel.
QImage inkBelow(const QImage& picture, int top)
{
    // Starts as a null rectangle. Uniting it with the 1 x 1 rectangle of the first dark pixel
    // gives just that pixel, and each later one widens the bounds.
    QRect ink;
    for (int y = top; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    // When no dark pixel was found the rectangle is still null, and QImage::copy() then returns
    // the whole picture, not an empty one.
    return picture.copy(ink);
}

// Compares whole 32-bit pixels, so a black pixel with alpha below 255 fails as well as a grey one.
// The picture must be in a 32-bit format, because its rows are read as QRgb.
bool onlyOpaqueBlackAndWhite(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (line[x] != 0xFF000000u && line[x] != 0xFFFFFFFFu)
                return false;
    }
    return true;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data runs before its namesake and
// fills a table, and the namesake then runs once for each line of it, fetching the columns by
// name. A new column therefore has to be added in both slots.
class TestGenerator : public QObject {
    Q_OBJECT

private slots:
    void everyRowIsTheKnownSymbology_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 96; ++row)
            QTest::addRow("%d %s", row, kSymbologyTable[row].text) << row;
    }
    void everyRowIsTheKnownSymbology()
    {
        QFETCH(int, row);
        // rows() is indexed from 0 while numberForIndex() counts from 1, so the same entry is
        // reached as row here and as row + 1 in the last check.
        const Symbologies::Row& r = Symbologies::rows()[size_t(row)];
        QCOMPARE(QString::fromLatin1(r.text), QString::fromLatin1(kSymbologyTable[row].text));
        QCOMPARE(r.zint, kSymbologyTable[row].number);
        // Asks the linked zint library itself, so a number that it does not support fails here
        // even when both tables agree on it.
        QVERIFY(ZBarcode_ValidID(r.zint));
        QCOMPARE(Symbologies::numberForIndex(row + 1), std::optional<int>(kSymbologyTable[row].number));
    }

    void onlyTheThreeEanRowsShareANumber()
    {
        QSet<int> seen;
        for (int row = 0; row < 96; ++row) {
            const int n = Symbologies::rows()[size_t(row)].zint;
            // Rows 31, 33 and 35 are "EAN", "EAN13" and "EAN8", which all stand for BARCODE_EANX.
            // They are skipped before the duplicate check and their number never enters the set,
            // so a fourth row with that number would fail below.
            if (row == 31 || row == 33 || row == 35) {
                QCOMPARE(n, BARCODE_EANX);
                continue;
            }
            QVERIFY2(!seen.contains(n) && n != BARCODE_EANX, qPrintable(QString::number(row)));
            seen.insert(n);
        }
        // 96 rows less the 3 EAN rows leave 93 different numbers.
        QCOMPARE(seen.size(), 93);
        // The default is a row counted from 0; as an index for the generator it would be 51.
        QCOMPARE(Symbologies::kDefaultRow, 50);
        QCOMPARE(QString::fromLatin1(Symbologies::rows()[50].text), QStringLiteral("Interleaved 2 of 5"));
    }

    // Valid indexes run from 1 to 96, so 0 and 97 are the nearest ones outside. The largest qint64
    // also catches a narrowing to 32 bits, which would turn it into -1.
    void indexesOutsideTheTableMakeNoBarcode_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::newRow("no row chosen") << qint64(0);
        QTest::newRow("one past the end") << qint64(97);
        QTest::newRow("negative") << qint64(-5);
        QTest::newRow("huge") << std::numeric_limits<qint64>::max();
    }
    void indexesOutsideTheTableMakeNoBarcode()
    {
        QFETCH(qint64, index);
        QCOMPARE(Symbologies::numberForIndex(index), std::nullopt);
        // The data is good for many symbologies, so the refusal can only come from the index.
        const BarcodeGeneration::Outcome outcome = BarcodeGeneration::generate(true, index, "123456", false, true);
        QCOMPARE(outcome.message, QStringLiteral("Error in sybology type"));
        QVERIFY(outcome.picture.isNull());
    }

    void firstAndLastIndexesEncode()
    {
        // 1 is "Australia Post Redirection" (8 digits), 96 the VIN (17 characters).
        QVERIFY(BarcodeGeneration::generate(true, 1, "12345678", false, false).message.isEmpty());
        // Index 96 is row 95, the last of the table. Comparing the message with an empty string,
        // instead of asking isEmpty(), makes a failing run print what zint objected to.
        const BarcodeGeneration::Outcome vin = BarcodeGeneration::generate(true, 96, "1M8GDM9AXKP042788", false, false);
        QCOMPARE(vin.message, QString());
        QVERIFY(!vin.picture.isNull());
    }

    // The table covers three ranges: codes up to 4 count as success if there is a picture, 5 to 11
    // get a label of their own followed by zint's text, and the codes above 11 tried here give
    // zint's text alone. Having a picture matters only in the first range.
    void messagesForZintsVerdicts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<QString>("errtxt");
        QTest::addColumn<QString>("message");
        const QString t = QStringLiteral("Error 999: text");
        QTest::newRow("0 success") << 0 << true << QString() << QString();
        // Warnings come with an errtxt too, but the barcode is usable, so the text must not reach
        // the user as a failure.
        QTest::newRow("2 warning stays silent") << 2 << true << t << QString();
        QTest::newRow("4 warning stays silent") << 4 << true << t << QString();
        QTest::newRow("5") << 5 << false << t << "Error: Too Long\n" + t;
        QTest::newRow("6") << 6 << false << t << "Error: Invalid Data\n" + t;
        QTest::newRow("7") << 7 << false << t << "Error: Invalid Check\n" + t;
        QTest::newRow("8") << 8 << false << t << "Error: Invalid Option\n" + t;
        QTest::newRow("9") << 9 << false << t << "Error: Encoding Problem\n" + t;
        QTest::newRow("10") << 10 << false << t << "Error: File Access\n" + t;
        QTest::newRow("11") << 11 << false << t << "Error: Memory\n" + t;
        // With no errtxt the label stands alone, without the line break that would otherwise join
        // the two.
        QTest::newRow("11 without errtxt") << 11 << false << QString() << QStringLiteral("Error: Memory");
        // A stale bitmap never turns an error into a success.
        QTest::newRow("6 with a picture") << 6 << true << t << "Error: Invalid Data\n" + t;
        QTest::newRow("12 errtxt alone") << 12 << false << t << t;
        QTest::newRow("14 errtxt alone") << 14 << true << t << t;
        // The code alone does not decide success: 0 without a picture still needs a message, or
        // the user would see neither barcode nor reason.
        QTest::newRow("success without a picture") << 0 << false << QString() << QStringLiteral("Error: Encoding Problem");
    }
    void messagesForZintsVerdicts()
    {
        QFETCH(int, code);
        QFETCH(bool, hasPicture);
        QFETCH(QString, errtxt);
        QFETCH(QString, message);
        QCOMPARE(BarcodeGeneration::failureMessage(code, hasPicture, errtxt), message);
    }

    // The second line of each message is zint's own wording, error number included, and is
    // compared exactly. A zint release that rewords or renumbers its errors changes these
    // expectations although the generator is unchanged.
    void refusedDataGivesZintsOwnExplanation_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters in EAN-13")
            << kEan13Row << "12345ABC"
            << "Error: Invalid Data\nError 284: Invalid character in data (digits and \"+\" only)";
        QTest::newRow("empty data") << kQrRow << QString()
                                    << "Error: Invalid Data\nError 778: No input data (segment 0 empty)";
        // The Code 128 row takes umlauts, as a later test shows, but the euro sign is not in ISO
        // 8859-1 and is refused.
        QTest::newRow("euro in Code 128")
            << kCode128Row << QStringLiteral("€")
            << "Error: Invalid Data\nError 204: Invalid character in input data (ISO/IEC 8859-1 only)";
        QTest::newRow("20 000 digits") << kQrRow << QString(20000, QLatin1Char('7'))
                                       << "Error: Too Long\nError 777: Input data too long";
        // The smallest length that is too long; written with zint's constant so that it follows
        // the library's limit.
        QTest::newRow("one past zint's limit") << kQrRow << QString(ZINT_MAX_DATA_LEN + 1, QLatin1Char('A'))
                                               << "Error: Too Long\nError 777: Input data too long";
        // 2-byte UTF-8 characters: 9000 of them are 18 000 bytes, over the limit.
        QTest::newRow("long in UTF-8 bytes") << kQrRow << QString(9000, QChar(0x00E9))
                                             << "Error: Too Long\nError 777: Input data too long";
        // These ten rows carry the zint numbers 130 to 139. Such a symbol needs linear data
        // besides the two-dimensional part, and only one text is given here, so zint reports the
        // linear part as absent.
        for (int row : {22, 23, 72, 74, 76, 78, 79, 81, 88, 91})
            QTest::addRow("composite row %d", row)
                << row << "[21]A12345678" << "Error: Invalid Option\nError 445: No primary (linear) message";
    }
    void refusedDataGivesZintsOwnExplanation()
    {
        QFETCH(int, row);
        QFETCH(QString, data);
        QFETCH(QString, message);
        const BarcodeGeneration::Outcome outcome = generateRow(row, data);
        QCOMPARE(outcome.message, message);
        // A message and a picture exclude each other, so a refusal must not bring along a partly
        // drawn symbol.
        QVERIFY(outcome.picture.isNull());
    }

    void aBarcodeIsAnOpaqueBlackAndWhitePicture()
    {
        const BarcodeWriter::Result r = BarcodeWriter::write({BARCODE_C25INTER, true, true}, "123456");
        QCOMPARE(r.code, 0);
        QVERIFY(r.succeeded());
        QCOMPARE(r.picture.format(), QImage::Format_ARGB32);
        // The width follows from the symbol: 4 modules of start, 18 for each of the three digit
        // pairs and 5 of stop make 63, or 126 pixels at 2 a module. White space of 10 modules on
        // either side adds 40, giving 166.
        QCOMPARE(r.picture.size(), QSize(166, 156)); // zint's own size, white space included
        QVERIFY(onlyOpaqueBlackAndWhite(r.picture));
    }

    void handOverKeepsZintsPixels()
    {
        // Six pixels, three to a row. Pure red, green and blue reveal swapped channels, and the
        // near-black and near-white values reveal any rounding to black and white.
        const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 0, 0, 0};
        const QImage picture = BarcodeWriter::fromRgbTriplets(rgb, 3, 2);
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
        QCOMPARE(picture.pixel(0, 0), qRgba(255, 0, 0, 255));
        QCOMPARE(picture.pixel(1, 0), qRgba(0, 255, 0, 255));
        QCOMPARE(picture.pixel(2, 0), qRgba(0, 0, 255, 255));
        QCOMPARE(picture.pixel(0, 1), qRgba(1, 2, 3, 255));
        QCOMPARE(picture.pixel(1, 1), qRgba(250, 251, 252, 255));
        QCOMPARE(picture.pixel(2, 1), qRgba(0, 0, 0, 255));
        // No bitmap or a zero width gives a null image; the size passed along with a null pointer
        // is not relied upon.
        QVERIFY(BarcodeWriter::fromRgbTriplets(nullptr, 3, 2).isNull());
        QVERIFY(BarcodeWriter::fromRgbTriplets(rgb, 0, 2).isNull());

        // Rows long enough for vector code, of a width that leaves a tail.
        constexpr int kWidth = 37, kHeight = 3;
        std::vector<unsigned char> wide(size_t(kWidth) * kHeight * 3);
        // The pattern runs 13, 110, 207, 48 and so on modulo 256. Neighbouring bytes always
        // differ, so a shift by one byte or a swapped channel shows up in the comparison.
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<unsigned char>(i * 97 + 13);
        const QImage wideRows = BarcodeWriter::fromRgbTriplets(wide.data(), kWidth, kHeight);
        QCOMPARE(wideRows.size(), QSize(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The source rows follow each other without padding: row 1 starts at byte 111,
                // which is no multiple of 4. Code that assumed aligned source rows would go wrong
                // from there on.
                const unsigned char* c = &wide[(size_t(y) * kWidth + x) * 3];
                QCOMPARE(wideRows.pixel(x, y), qRgba(c[0], c[1], c[2], 255));
            }
    }

    void showTextAddsTheTextBand()
    {
        const QImage with = generateRow(kCode128Row, "Zelvin", true).picture;
        const QImage without = generateRow(kCode128Row, "Zelvin", false).picture;
        // The text goes below the bars and must not widen the symbol; only the height may grow.
        QCOMPARE(with.width(), without.width());
        QVERIFY(with.height() > without.height());
        // The bars above the text are the same.
        QCOMPARE(with.copy(0, 0, with.width(), 40), without.copy(0, 0, without.width(), 40));
    }

    void whiteSpaceIsTenModulesOnEachSide()
    {
        // A QR module is 2 pixels at zint's default scale: 10 modules a side add 40 pixels each way.
        const QImage plain = generateRow(kQrRow, "A", false, false, false).picture;
        const QImage spaced = generateRow(kQrRow, "A", false, false, true).picture;
        // The smallest QR Code has 21 modules a side, which at 2 pixels each makes 42.
        QCOMPARE(plain.size(), QSize(42, 42));
        QCOMPARE(spaced.size(), plain.size() + QSize(40, 40));
        // The symbol must sit unchanged 20 pixels in from the left and the top, neither rescaled
        // nor redrawn differently.
        QCOMPARE(spaced.copy(20, 20, 42, 42), plain);
        QImage white(QSize(82, 20), QImage::Format_ARGB32);
        white.fill(Qt::white);
        QCOMPARE(spaced.copy(0, 0, 82, 20), white);
        // The lower band starts at 62, which is the 20 pixels above plus the 42 of the symbol, and
        // ends with the picture at 82.
        QCOMPARE(spaced.copy(0, 62, 82, 20), white);
    }

    void rotationTurnsClockwiseAsGraphicsMagickDoes()
    {
        const QImage flat = generateRow(kCode128Row, "Zelvin 42", true, false, true).picture;
        const QImage turned = generateRow(kCode128Row, "Zelvin 42", true, true, true).picture;
        QCOMPARE(turned.size(), flat.size().transposed());
        QCOMPARE(turned.format(), QImage::Format_ARGB32);
        // GraphicsMagick serves as the reference: its rotate() turns clockwise for positive
        // degrees, and the comparison covers every pixel. Code 128 with text is not symmetrical,
        // so a turn the other way could not pass.
        Magick::Image image = MagickBridge::fromQImage(flat);
        image.rotate(90);
        QCOMPARE(turned, MagickBridge::toQImage(image));
        // Clockwise: the top-left corner goes to the top right.
        QImage marked = flat;
        // Red occurs nowhere else in a black and white barcode, so the pixel can be followed. From
        // (0, 0) it must arrive at the last column of the first row, and the turned width equals
        // the flat height.
        marked.setPixel(0, 0, qRgb(255, 0, 0));
        QCOMPARE(BarcodeGeneration::rotated90(marked).pixel(turned.width() - 1, 0), qRgb(255, 0, 0));
    }

    // Plain ASCII makes the very symbol it made before text beyond ASCII was
    // marked; the marking shows in the symbol only when there is such text.
    void plainAsciiMakesTheSameSymbol_data()
    {
        QTest::addColumn<int>("row");
        // In order: Aztec Code, the two Code 128 rows, Data Matrix, Maxicode, Micro QR Code, PDF
        // 417 and QR Code.
        for (int row : {4, 10, 11, 25, 57, 59, 62, 69})
            QTest::addRow("%d %s", row, kSymbologyTable[row].text) << row;
    }
    void plainAsciiMakesTheSameSymbol()
    {
        QFETCH(int, row);
        const int number = kSymbologyTable[row].number;
        const QString ascii = QStringLiteral("ASCII 42");
        QCOMPARE(generateRow(row, ascii).picture, zintUnicode(number, ascii, true));
        // The opposite check: if the umlauts gave the same picture as zint without an ECI, the
        // marking would have been lost unnoticed.
        QVERIFY(generateRow(row, QStringLiteral("ÄÖÜ")).picture != zintUnicode(number, QStringLiteral("ÄÖÜ"), true));
    }

    // Code 128 carries the UTF-8 bytes, yet the text under the bars is the
    // text typed, as zint writes it for the same text in ISO 8859-1.
    void code128ShowsTheTypedTextUnderItsBars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("umlauts") << QStringLiteral("ÄÖÜ");
        QTest::newRow("sentence") << QStringLiteral("Größe: Öl über Äpfel");
    }
    void code128ShowsTheTypedTextUnderItsBars()
    {
        QFETCH(QString, text);
        // Drawn without text, the picture ends where the bars end, so its height tells where the
        // text band of the other picture begins.
        const QImage bars = generateRow(kCode128Row, text, false).picture;
        const QImage made = generateRow(kCode128Row, text, true).picture;
        QVERIFY(made.height() > bars.height());
        const QImage asBefore = zintUnicode(BARCODE_CODE128, text, true);
        const int asBeforeBars = zintUnicode(BARCODE_CODE128, text, false).height();
        // Only the ink of the text is compared. An umlaut takes two bytes in UTF-8 and one in ISO
        // 8859-1, so the two symbols differ in width and the text stands at a different place;
        // cropping to the ink removes that difference.
        QCOMPARE(inkBelow(made, bars.height()), inkBelow(asBefore, asBeforeBars));
    }

    void eanRowsShareOneSymbol()
    {
        for (const QString& data : {QStringLiteral("1234567"), QStringLiteral("123456789012")}) {
            const QImage ean = generateRow(31, data).picture;
            // Without this check three failed encodings would compare equal as null pictures and
            // the test would pass.
            QVERIFY(!ean.isNull());
            QCOMPARE(generateRow(33, data).picture, ean);
            QCOMPARE(generateRow(35, data).picture, ean);
        }
        // 7 digits make EAN-8, 12 make EAN-13: the longer symbol is wider.
        QVERIFY(generateRow(35, "1234567").picture.width() < generateRow(33, "123456789012").picture.width());
    }

    void dataIsNeverCutAtANul()
    {
        // The length of 3 is given explicitly, since a conversion that looks for the terminator
        // would itself stop after the A.
        const QImage whole = generateRow(kQrRow, QString::fromUtf16(u"A\0B", 3)).picture;
        const QImage cut = generateRow(kQrRow, QStringLiteral("A")).picture;
        QVERIFY(!whole.isNull());
        // Data cut at the NUL would encode just "A" and give the very same picture.
        QVERIFY(whole != cut);
    }

    void fitSize_data()
    {
        QTest::addColumn<QSize>("viewer");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        // The smaller of the two ratios decides: 600 / 300 is 2, 187 / 100 is 1.87, so the picture
        // becomes 561 x 187. In the next line the width decides, with 0.6 giving 600 x 120.
        QTest::newRow("enlarged") << QSize(600, 187) << QSize(300, 100) << QSize(561, 187);
        QTest::newRow("reduced") << QSize(600, 187) << QSize(1000, 200) << QSize(600, 120);
        // The factor 187 / 41 does not come out even. Multiplied back by 41 it lands just under
        // 187 and is truncated to 186, where rounding would give 187; the width goes from 228.04
        // to 228.
        QTest::newRow("truncated just below 187") << QSize(600, 187) << QSize(50, 41) << QSize(228, 186);
        QTest::newRow("same size") << QSize(600, 187) << QSize(600, 187) << QSize(600, 187);
        // A fit that is impossible gives a default QSize, which is -1 x -1. The comparison is
        // exact, so 0 x 0 would not do.
        QTest::newRow("viewer without height") << QSize(600, 0) << QSize(300, 100) << QSize();
        QTest::newRow("viewer turned inside out") << QSize(600, -44) << QSize(300, 100) << QSize();
        // The ratio 2 / 1000 leaves 0.4 pixels of the height of 200, which truncates to 0.
        QTest::newRow("a side below one pixel") << QSize(2, 187) << QSize(1000, 200) << QSize();
        QTest::newRow("no picture") << QSize(600, 187) << QSize() << QSize();
    }
    void fitSize()
    {
        QFETCH(QSize, viewer);
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        QCOMPARE(BarcodeGeneration::fitSize(viewer, picture), expected);
        if (!picture.isEmpty()) {
            QImage source(picture, QImage::Format_ARGB32);
            source.fill(Qt::black);
            // The arguments are the other way round than in fitSize(): here the picture comes
            // first and the viewer second.
            const QImage shown = BarcodeGeneration::fitted(source, viewer);
            // Both functions must agree on when nothing can be shown: a null picture exactly where
            // the expected size is empty.
            QCOMPARE(shown.isNull(), expected.isEmpty());
            if (!shown.isNull())
                QCOMPARE(shown.size(), expected);
        }
    }

    // Every row with a handful of inputs, hostile ones among them, ends in a
    // picture or a message, never both, never a crash.
    void everyRowEndsInAPictureOrAMessage_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 96; ++row)
            QTest::addRow("%d %s", row, kSymbologyTable[row].text) << row;
    }
    void everyRowEndsInAPictureOrAMessage()
    {
        QFETCH(int, row);
        // Each input aims at a different weak spot: nothing at all, too little, digits, text,
        // characters beyond Latin-1, an embedded NUL, broken UTF-16, markup with control
        // characters, and length. The literal with the NUL is split in two because "\034" would be
        // read as one octal escape.
        const QList<QString> inputs = {
            QString(),
            QStringLiteral("0"),
            QStringLiteral("12345678901"),
            QStringLiteral("Hello, World! 123"),
            QStringLiteral("café € 漢字"),
            QString::fromUtf16(u"12\0" u"34", 5),
            QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00), // unpaired surrogates
            QStringLiteral("<b>bold</b>&amp;\n\t[01]12345678901231"),
            QString(3000, QLatin1Char('9')),
        };
        for (const QString& data : inputs) {
            // One flag switches text, turn and white space together, so both extremes are tried
            // but no mixtures. With nine inputs that makes 18 encodings a row and 1728 in all.
            for (const bool options : {false, true}) {
                const BarcodeGeneration::Outcome o = generateRow(row, data, options, options, options);
                // The two sides must differ: a picture requires an empty message and a null
                // picture requires a text. Having both or neither makes the sides equal and fails.
                QVERIFY2(o.picture.isNull() != o.message.isEmpty(), qPrintable(data.left(20)));
                if (!o.picture.isNull())
                    QCOMPARE(o.picture.format(), QImage::Format_ARGB32);
            }
        }
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included in this same
// file, after the class; without it the Q_OBJECT members would have no definition.
ZELVIN_TEST_MAIN(TestGenerator)
#include "tst_generator.moc"
