/*
 * Checks the parts of the barcode reader that need no window: choosing what to show for a selected
 * row, fitting a picture to a canvas, drawing a code's outline, and encoding and decoding the
 * messages of the reader protocol. Most checks come in pairs, where a _data slot fills a table and
 * the slot of the same name runs once for each row, fetching its columns by name. A column's name
 * and type therefore have to agree between the two. The tests share no state, so they can run
 * alone or in another order.
 */
#include "barcode/barcodeselection.h"
#include "barcode/decodedcode.h"
#include "barcode/readerprotocol.h"

#include <QtTest>
#include <cstring>

namespace {

// Text and error are both filled by default, so a test can tell which of the two was shown. The
// outline is a square with corners at 10 and 40, and the pixel positions in the drawing tests
// depend on it.
DecodedCode code(bool valid, int format, const QString& text = QStringLiteral("decoded"),
                 const QString& error = QStringLiteral("ChecksumError"))
{
    return DecodedCode{valid, text, error, format, {{10, 10}, {40, 10}, {40, 40}, {10, 40}}};
}

// The explicit length keeps a NUL inside the literal; building the string from the pointer alone
// would stop there.
std::string bytes(const char* s, size_t n)
{
    return std::string(s, n);
}

} // namespace

class ReaderLogicTest : public QObject {
    Q_OBJECT

private slots:
    void labels_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("label");
        // The formats are single bits, from 1 up to 65536. The number also serves as the row's
        // tag, so a failure names the format.
        const QList<QPair<int, QString>> table = {
            {1, "AZTEC detected"}, {2, "CODABAR detected"}, {4, "CODE 39 detected"}, {8, "CODE 93 detected"},
            {16, "CODE 128 detected"}, {32, "DATABAR detected"}, {64, "DATABAR EXPANDED detected"},
            {128, "Data Matrix detected"}, {256, "EAN 8 detected"}, {512, "EAN 13 detected"},
            {1024, "Interleaved 2 of 5 detected"}, {2048, "Maxicode detected"}, {4096, "PDF 417 detected"},
            {8192, "QR Code detected"}, {16384, "UPC A detected"}, {32768, "UPC E detected"},
            {65536, "Micro QRCode detected"},
        };
        for (const auto& [format, label] : table)
            QTest::newRow(qPrintable(QString::number(format))) << format << label;
    }
    // Each format bit through a valid code: its label, its text, its outline.
    void labels()
    {
        QFETCH(int, format);
        QFETCH(QString, label);
        // "before" stands for the label already on screen. A format missing from the label table
        // would return it, and the comparison below would fail.
        const auto shown = BarcodeSelection::select({code(true, format)}, 0, QStringLiteral("before"));
        QVERIFY(shown);
        QCOMPARE(shown->label, label);
        QCOMPARE(shown->text, QStringLiteral("decoded"));
        QVERIFY(shown->outline);
    }

    void selection_data()
    {
        QTest::addColumn<QList<DecodedCode>>("codes");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("outline");
        // Different texts and formats, so that picking the wrong row shows in both the text and
        // the label.
        const QList<DecodedCode> two = {code(true, 8192, "first"), code(true, 16, "second")};
        QTest::newRow("valid, format 0: error text, no-code label, outline")
            << QList{code(true, 0)} << 0 << true << "ChecksumError" << "No code detected" << true;
        // 3 is 1 and 2 together. It equals no single format, so there is no label for it and the
        // previous one stays, while the text still changes.
        QTest::newRow("valid, format 3: text, previous label")
            << QList{code(true, 3)} << 0 << true << "decoded" << "before" << true;
        QTest::newRow("valid, negative format: previous label")
            << QList{code(true, -8192)} << 0 << true << "decoded" << "before" << true;
        // The format is a known one here, yet the label must be the no-code one: validity is
        // decided before the format is looked at.
        QTest::newRow("invalid: error text, no outline")
            << QList{code(false, 8192)} << 0 << true << "ChecksumError" << "No code detected" << false;
        QTest::newRow("invalid without a format") << QList{code(false, 0, "", "FormatError")} << 0 << true
                                                  << "FormatError" << "No code detected" << false;
        QTest::newRow("second row") << two << 1 << true << "second" << "CODE 128 detected" << true;
        // Row -1 means that nothing is selected. The result is then empty rather than a blank
        // selection, so the caller can leave its display alone.
        QTest::newRow("no selection changes nothing") << two << -1 << false << "" << "" << false;
        QTest::newRow("no rows") << QList<DecodedCode>{} << -1 << false << "" << "" << false;
    }
    void selection()
    {
        QFETCH(QList<DecodedCode>, codes);
        QFETCH(int, row);
        QFETCH(bool, changes);
        const auto shown = BarcodeSelection::select(codes, row, QStringLiteral("before"));
        QCOMPARE(shown.has_value(), changes);
        // Without a result there is nothing to dereference; the text and label columns of such
        // rows are only fillers.
        if (!changes)
            return;
        QTEST(shown->text, "text");
        QTEST(shown->label, "label");
        QTEST(shown->outline, "outline");
    }

    void fits_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("fitted");
        const QSize form(579, 568);
        QTest::newRow("smaller: kept") << QSize(300, 200) << form << QSize(300, 200);
        QTest::newRow("the canvas's own size") << QSize(579, 568) << form << QSize(579, 568);
        // The smaller of the two ratios is used: 579/1000 = 0.579 against 568/500 = 1.136. The
        // height becomes 500 * 0.579 = 289.5 and is cut to 289, not rounded up.
        QTest::newRow("wide: 289.5 truncated") << QSize(1000, 500) << form << QSize(579, 289);
        // 568/800 = 0.71 is smaller than 579/400, so the width becomes 400 * 0.71 = 284.
        QTest::newRow("tall: the height decides") << QSize(400, 800) << form << QSize(284, 568);
        // 579/1090 has no exact double, and multiplying it by 1090 again lands just below 579,
        // which truncation turns into 578. Computing the fitted side in another way, or rounding,
        // would change this result.
        QTest::newRow("a pixel short in double precision") << QSize(1090, 100) << form << QSize(578, 53);
        QTest::newRow("grown canvas: never enlarged") << QSize(1000, 500) << QSize(3000, 3000) << QSize(1000, 500);
        // The ratio is 5/1090, so the height would be about 0.46 and truncate to 0. One side
        // without a pixel makes the whole result an invalid QSize.
        QTest::newRow("below one pixel: nothing") << QSize(1090, 100) << QSize(5, 568) << QSize();
        // A canvas can get negative sides when its window is made smaller than the margins around
        // it; pictureFittedToTheCanvas in the window test resizes that far.
        QTest::newRow("canvas without area") << QSize(300, 200) << QSize(-193, -56) << QSize();
        QTest::newRow("no picture") << QSize() << form << QSize();
    }
    void fits()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, canvas);
        QTEST(BarcodeSelection::fittedSize(picture, canvas), "fitted");
    }

    void outlineIsRedAndClosed()
    {
        QImage picture(60, 60, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        const QImage drawn = BarcodeSelection::outlined(picture, code(true, 8192));
        QCOMPARE(picture.pixel(10, 25), qRgb(255, 255, 255)); // the source stays as it was
        const QRgb red = qRgb(255, 0, 0);
        QCOMPARE(drawn.pixel(25, 10), red); // top edge
        QCOMPARE(drawn.pixel(40, 25), red); // right edge
        QCOMPARE(drawn.pixel(10, 25), red); // closing edge, last point back to the first
        QCOMPARE(drawn.pixel(11, 25), red); // 3 pixels wide
        QCOMPARE(drawn.pixel(9, 25), red);
        QCOMPARE(drawn.pixel(13, 25), qRgb(255, 255, 255));
        QCOMPARE(drawn.pixel(25, 25), qRgb(255, 255, 255)); // not filled
        DecodedCode none = code(true, 8192);
        none.outline.clear();
        // QImage compares the format as well as the pixels, so a code without an outline must give
        // back the picture unconverted, still ARGB32.
        QCOMPARE(BarcodeSelection::outlined(picture, none), picture);
    }

    void outlinedCopyKeepsThePixels_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("translucent") << QImage::Format_ARGB32;
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("opaque") << QImage::Format_RGB32;
        QTest::newRow("another format") << QImage::Format_RGB888;
    }
    // Away from the line the copy is the picture, premultiplied as Qt would,
    // in every band the copy was split into.
    void outlinedCopyKeepsThePixels()
    {
        QFETCH(QImage::Format, format);
        // Large enough for the copy to be split into bands. Colour and alpha vary with both x and
        // y, so a row that is shifted, swapped or left out does not match.
        QImage source(640, 900, QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                source.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, (x + 3 * y) % 256));
        const QImage picture = source.convertToFormat(format);
        const QImage drawn = BarcodeSelection::outlined(picture, code(true, 8192));
        QCOMPARE(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        // Qt's own conversion is the reference, so the copy has to match its rounding of
        // premultiplied values exactly.
        const QImage expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The outline ends at y = 40 and its width adds one more row, so from row 50 on nothing
        // may differ. Rows are compared by width * 4 bytes, which leaves out any padding at their
        // end.
        for (int y = 50; y < picture.height(); ++y)
            QVERIFY2(std::memcmp(drawn.constScanLine(y), expected.constScanLine(y), size_t(picture.width()) * 4) == 0,
                     qPrintable(QStringLiteral("row %1").arg(y)));
    }

    void answersRoundTrip()
    {
        ReaderProtocol::Code a;
        a.valid = true;
        a.format = 8192;
        // Quotes, a NUL and bytes outside ASCII: the text has to travel by its length, without a
        // terminator or escaping.
        a.text = bytes("<img src=\"http://x\">\0\x01\xe2\x80\x8f", 24);
        // A negative coordinate and one above 65535, so neither unsigned nor 16-bit fields would
        // do.
        a.points = {{-5, 7}, {100000, 2}};
        ReaderProtocol::Code b;
        b.error = "ChecksumError";
        b.text = std::string(5000, 'k');
        const std::string answer = ReaderProtocol::encodeAnswer({a, b});
        const auto back = ReaderProtocol::decodeAnswer(answer);
        QVERIFY(back);
        QCOMPARE(back->size(), size_t(2));
        QCOMPARE(back->at(0).text, a.text);
        QCOMPARE(back->at(0).points, a.points);
        QVERIFY(back->at(0).valid);
        QCOMPARE(back->at(1).text, b.text);
        QCOMPARE(back->at(1).error, b.error);
        QVERIFY(!back->at(1).valid);
        // No codes is a proper answer, different from the missing result that a broken answer
        // gives.
        QVERIFY(ReaderProtocol::decodeAnswer(ReaderProtocol::encodeAnswer({}))->empty());
    }

    // A reader that died while writing, or wrote anything else, gave no answer.
    void brokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        ReaderProtocol::Code c;
        c.text = "text";
        c.points = {{1, 2}};
        // Apart from the empty one, the rows are this valid answer with one thing spoiled, so each
        // refusal has a single cause.
        const std::string whole = ReaderProtocol::encodeAnswer({c});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut before the end mark") << QByteArray::fromStdString(whole.substr(0, whole.size() - 4));
        QTest::newRow("cut inside the text") << QByteArray::fromStdString(whole.substr(0, 15));
        QTest::newRow("more after the end") << QByteArray::fromStdString(whole + "x");
        // The replaced bytes at 4 and 13 follow the encoder's layout. If a field before them
        // changes size, these offsets must move too, or the rows spoil something other than what
        // they are named for.
        QTest::newRow("count beyond the codes") << QByteArray::fromStdString(std::string(whole).replace(4, 1, "\x02"));
        QTest::newRow("text length beyond the answer")
            << QByteArray::fromStdString(std::string(whole).replace(13, 1, "\x7f"));
        QTest::newRow("wrong mark") << QByteArray::fromStdString("ZBR2" + whole.substr(4));
    }
    void brokenAnswers()
    {
        QFETCH(QByteArray, answer);
        // The view is given its size explicitly because the answers contain NUL bytes.
        QVERIFY(!ReaderProtocol::decodeAnswer(std::string_view(answer.constData(), size_t(answer.size()))));
    }

    void headers_data()
    {
        QTest::addColumn<int>("pass");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("stride");
        QTest::addColumn<uint>("formats");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("single code pass") << 2 << 6000 << 4000 << 6000 << 0u << true;
        // A stride may exceed the width: 3 pixels in rows of 4 bytes. The row below with width 10
        // and stride 9 is the opposite case and is refused.
        QTest::newRow("padded rows") << 0 << 3 << 1 << 4 << 0u << true;
        QTest::newRow("unknown pass") << 3 << 10 << 10 << 12 << 0u << false;
        QTest::newRow("rows shorter than the width") << 0 << 10 << 10 << 9 << 0u << false;
        QTest::newRow("no pixels") << 0 << 0 << 10 << 0 << 0u << false;
        QTest::newRow("wider than the program accepts") << 0 << 40000 << 10 << 40000 << 0u << false;
        QTest::newRow("QR and Micro QR codes") << 1 << 10 << 10 << 10 << (8192u | 65536u) << true;
        QTest::newRow("every format bit") << 0 << 10 << 10 << 10 << ReaderProtocol::kEveryFormat << true;
        // 131072 is the next bit after 65536, the highest format in the label table.
        QTest::newRow("a format the library lacks") << 0 << 10 << 10 << 10 << 131072u << false;
    }
    void headers()
    {
        QFETCH(int, pass);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, stride);
        QFETCH(uint, formats);
        QFETCH(bool, accepted);
        // Encoding does no checking: it turns even refused values into a header of full size. The
        // limits are enforced in decodeHeader, on the receiving side.
        const std::string bytes
            = ReaderProtocol::encodeHeader({ReaderProtocol::Pass(pass), width, height, stride, formats});
        QCOMPARE(bytes.size(), ReaderProtocol::kHeaderSize);
        const auto back = ReaderProtocol::decodeHeader(bytes);
        QCOMPARE(back.has_value(), accepted);
        if (accepted) {
            QCOMPARE(int(back->pass), pass);
            QCOMPARE(back->width, width);
            QCOMPARE(back->height, height);
            QCOMPARE(back->stride, stride);
            QCOMPARE(back->formats, formats);
        }
    }
};

// Runs without an application object, so tests that need widgets, the clipboard or an event loop
// belong in the window test instead.
QTEST_APPLESS_MAIN(ReaderLogicTest)
#include "tst_readerlogic.moc"
