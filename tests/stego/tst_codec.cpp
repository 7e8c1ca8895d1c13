// The hiding and revealing of a message in a picture's colour bits, without a
// window: the payload bit for bit against a plain per-bit writer, the capacity
// rule, and every way the reader ends.
#include "stego/stegocodec.h"

#include <QtTest>
#include <random>

using namespace StegoCodec;
using Bytes = std::vector<std::uint8_t>;

// Lets Bytes be a column type: addColumn<Bytes> and QFETCH(Bytes, ...) find it through Qt's
// metatype system. The macro has to stand outside any namespace, so it comes before the helpers.
Q_DECLARE_METATYPE(Bytes)

namespace {

// A one-colour picture. In ARGB32 the fill value is stored as it stands, so a qRgb() colour brings
// alpha 255 with it.
QImage filled(int width, int height, QRgb color)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The same seed gives the same picture on every platform, because the standard fixes the output of
// mt19937; a failing row can therefore be repeated. All 32 bits are random, so alpha varies too.
QImage noise(int width, int height, unsigned seed)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, rng());
    return picture;
}

// The payload as the format describes it, written one bit at a time through
// pixel() and setPixel(): the reference the codec's bulk writer must match.
QImage referenceWrite(QImage picture, const Bytes& stream)
{
    // The picture arrives by value, so setPixel() detaches it and the caller's copy keeps its
    // pixels. The picture must be large enough for the whole stream, as nothing here checks the
    // range.
    const int width = picture.width();
    for (qint64 p = 0; p < qint64(stream.size()) * 8; ++p) {
        // Bits leave each byte lowest first and fill red, green, blue in turn. With width 5, p =
        // 25 is bit 1 of byte 3 and goes to pixel 8, which is x 3, y 1, in green (25 % 3 = 1).
        const int bit = (stream[std::size_t(p / 8)] >> (p % 8)) & 1;
        const qint64 k = p / 3;
        const int x = int(k % width);
        const int y = int(k / width);
        const QRgb c = picture.pixel(x, y);
        int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
        // 254 clears the lowest bit before the new one is set, so a channel moves by 1 at most;
        // alpha goes back unchanged on the next line.
        rgb[p % 3] = (rgb[p % 3] & 254) | bit;
        picture.setPixel(x, y, qRgba(rgb[0], rgb[1], rgb[2], qAlpha(c)));
    }
    return picture;
}

// Flag, the length least significant byte first, then the bytes.
Bytes payload(int flag, quint32 length, const Bytes& message = {})
{
    // The length is a parameter of its own and is not taken from the message, so that the reader
    // tests can promise more bytes than they supply, such as length 5 followed by a single byte.
    Bytes stream;
    stream.reserve(5 + message.size());
    stream.push_back(std::uint8_t(flag));
    // The cast keeps the low 8 bits of each shift: 10,000,001 is 0x989681 and gives 0x81, 0x96,
    // 0x98, 0.
    for (int i = 0; i < 4; ++i)
        stream.push_back(std::uint8_t(length >> (8 * i)));
    for (const std::uint8_t b : message)
        stream.push_back(b);
    return stream;
}

// The first count stream bytes of a picture, read bit by bit.
Bytes referenceRead(const QImage& picture, int count)
{
    // The bytes must start at 0 because the bits are ORed in. The picture must hold count * 8
    // bits: 7 bytes are 56 bits, which 19 pixels cover with one bit to spare.
    Bytes bytes(std::size_t(count), 0);
    for (qint64 p = 0; p < qint64(count) * 8; ++p) {
        const qint64 k = p / 3;
        const QRgb c = picture.pixel(int(k % picture.width()), int(k / picture.width()));
        const int values[3] = {qRed(c), qGreen(c), qBlue(c)};
        bytes[std::size_t(p / 8)] |= std::uint8_t((values[p % 3] & 1) << (p % 8));
    }
    return bytes;
}

// Stops at the first NUL, so streams with a zero byte inside are written as lists instead. The
// cast turns a char that may be negative, such as \xE9, into 233.
Bytes latin1(const char* text)
{
    Bytes bytes;
    for (const char* c = text; *c; ++c)
        bytes.push_back(std::uint8_t(*c));
    return bytes;
}

// Folds both outcomes into one string, so that a single QCOMPARE covers text and error and prints
// either on failure. The prefix keeps an error apart from a revealed message with the same words.
QString textOf(const StegoResult& result)
{
    if (const StegoError* error = std::get_if<StegoError>(&result))
        return QStringLiteral("error: ") + error->ErrorMessage;
    return std::get<QString>(result);
}

// The expected-value side of textOf(); the two prefixes must stay the same or every error row
// fails.
QString error(const QString& message)
{
    return QStringLiteral("error: ") + message;
}

} // namespace

// Qt Test runs each slot once, or once per row when a slot of the same name ending in _data fills
// a table; QFETCH finds a column by its name. The class has no fields, so no slot depends on
// another having run.
class CodecTest : public QObject {
    Q_OBJECT

private slots:
    // The 19 x 1 example: "Hi" without a password, flag 0, length 2, bytes 72
    // and 105; only the listed pixels change, pixel 18 holds two bits.
    void hiOnBlackAndWhite_data()
    {
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QList<QRgb>>("expected");
        const QRgb k = qRgb(0, 0, 0);
        QList<QRgb> onBlack(19, k);
        // Length 2 has only bit 1 set. The length starts at stream bit 8, so this is bit 9: pixel
        // 3, red.
        onBlack[3] = qRgb(1, 0, 0);
        // 72 has bits 3 and 6 set and starts at stream bit 40. Bits 43 and 46 fall in the green of
        // pixels 14 and 15.
        onBlack[14] = onBlack[15] = qRgb(0, 1, 0);
        // 105 has bits 0, 3, 5 and 6 set and starts at stream bit 48: bit 48 is the red of pixel
        // 16, bits 51 and 53 the red and blue of pixel 17, and bit 54 the red of pixel 18.
        onBlack[16] = qRgb(1, 0, 0);
        onBlack[17] = qRgb(1, 0, 1);
        onBlack[18] = qRgb(1, 0, 0);
        QTest::newRow("black") << k << onBlack;
        QList<QRgb> onWhite(19, qRgb(254, 254, 254));
        onWhite[3] = qRgb(255, 254, 254);
        onWhite[14] = onWhite[15] = qRgb(254, 255, 254);
        onWhite[16] = qRgb(255, 254, 254);
        onWhite[17] = qRgb(255, 254, 255);
        // The stream ends at bit 55, the green of this pixel. Blue is never written and keeps its
        // 255, where a written 0 would have made it 254.
        onWhite[18] = qRgb(255, 254, 255);
        QTest::newRow("white") << qRgb(255, 255, 255) << onWhite;
    }
    void hiOnBlackAndWhite()
    {
        QFETCH(QRgb, background);
        QFETCH(QList<QRgb>, expected);
        const Hidden hidden = hide(filled(19, 1, background), QStringLiteral("Hi"), QString());
        QCOMPARE(hidden.status, Hidden::Status::Hidden);
        QCOMPARE(hidden.picture.format(), QImage::Format_ARGB32);
        QList<QRgb> pixels;
        for (int x = 0; x < 19; ++x)
            pixels << hidden.picture.pixel(x, 0);
        QCOMPARE(pixels, expected);
        QCOMPARE(textOf(reveal(hidden.picture, QStringLiteral("ignored"))), QStringLiteral("Hi"));
    }

    // "Hi" with the password "k": 72 ^ 107 = 35, 105 ^ 107 = 2; flag 1, the length stays 2.
    void passwordByHand()
    {
        const Hidden hidden = hide(filled(19, 1, qRgb(0, 0, 0)), QStringLiteral("Hi"), QStringLiteral("k"));
        // Read with the reference reader and not with reveal(), so a mistake made alike in hiding
        // and revealing cannot cancel itself out.
        QCOMPARE(referenceRead(hidden.picture, 7), payload(1, 2, {35, 2}));
        QCOMPARE(textOf(reveal(hidden.picture, QStringLiteral("k"))), QStringLiteral("Hi"));
    }

    // Every bit where the format puts it, on pictures whose rows wrap, with
    // alpha of every kind, against the bit-by-bit reference.
    void matchesTheReference_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Bytes>("messageBytes"); // as written, after mixing
        // Five characters take 80 bits, so the last one lands in pixel 26, which is x 1, y 5: all
        // six rows are used.
        QTest::newRow("width 5, rows wrap") << filled(5, 6, qRgb(255, 255, 255)) << QStringLiteral("Hello")
                                            << QString() << latin1("Hello");
        QTest::newRow("noise, 7 wide, password longer than message")
            << noise(7, 9, 1) << QStringLiteral("abc") << QStringLiteral("WXYZ")
            << Bytes{'a' ^ 'W', 'b' ^ 'X', 'c' ^ 'Y'};
        // The key byte is the one at index i modulo the password length, here A, B, A, B, A.
        QTest::newRow("password repeats from its first byte")
            << noise(11, 5, 2) << QStringLiteral("aaaaa") << QStringLiteral("AB")
            << Bytes{'a' ^ 'A', 'a' ^ 'B', 'a' ^ 'A', 'a' ^ 'B', 'a' ^ 'A'};
        // A zero byte is a character like any other: the length field decides where the message
        // ends, so it must not be taken for a terminator.
        QTest::newRow("a character equal to its key byte gives 0")
            << noise(10, 2, 3) << QStringLiteral("x") << QStringLiteral("x") << Bytes{0};
        // The three pixels set below are numbers 0, 1 and 23, all within the 27 that "alpha"
        // needs, so each is really written. With alpha 0 the colour survives only while the pixels
        // stay unpremultiplied.
        QImage alpha = noise(6, 6, 4);
        alpha.setPixel(0, 0, qRgba(11, 22, 33, 128));
        alpha.setPixel(1, 0, qRgba(11, 22, 33, 0));
        alpha.setPixel(5, 3, qRgba(200, 100, 51, 0));
        QTest::newRow("alpha 128 and 0 kept") << alpha << QStringLiteral("alpha") << QString() << latin1("alpha");
        // U+20AC keeps 0xAC and U+1F600 keeps 0x00. The emoji is two UTF-16 units but one
        // character, so the length is 2, not 3.
        QTest::newRow("above U+00FF keeps the low 8 bits")
            << noise(8, 3, 5) << QStringLiteral("\u20AC\U0001F600") << QString() << Bytes{0xAC, 0x00};
        QTest::newRow("empty message: 40 bits in 14 pixels")
            << filled(14, 1, qRgb(255, 255, 255)) << QString() << QString() << Bytes{};
    }
    void matchesTheReference()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, message);
        QFETCH(QString, password);
        QFETCH(Bytes, messageBytes);
        // A deep copy on purpose: a plain assignment would share the pixel data, and a write
        // straight into that data would then change both pictures and go unnoticed.
        const QImage before = picture.copy();
        const Hidden hidden = hide(picture, message, password);
        QCOMPARE(hidden.status, Hidden::Status::Hidden);
        // The length counts the bytes written, which is one per code point, and mixing does not
        // alter it.
        const Bytes stream = payload(password.isEmpty() ? 0 : 1, quint32(messageBytes.size()), messageBytes);
        // Compares the whole picture, so pixels and spare channel bits past the end of the payload
        // must equal the source as well.
        QCOMPARE(hidden.picture, referenceWrite(picture, stream));
        QCOMPARE(picture, before); // the source is never written
    }

    void emptyMessageClearsItsBits()
    {
        const Hidden hidden = hide(filled(20, 1, qRgb(255, 255, 255)), QString(), QString());
        // Flag and length are 40 zero bits. The first 39 fill pixels 0 to 12 and the last is the
        // red of pixel 13, whose green and blue stay 255.
        for (int x = 0; x < 13; ++x)
            QCOMPARE(hidden.picture.pixel(x, 0), qRgb(254, 254, 254));
        QCOMPARE(hidden.picture.pixel(13, 0), qRgb(254, 255, 255));
        QCOMPARE(hidden.picture.pixel(14, 0), qRgb(255, 255, 255));
        QCOMPARE(textOf(reveal(hidden.picture, QString())), QString());
    }

    // Exactly the pixels needed take the message; one fewer gives the report.
    void capacity_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("report"); // empty: hidden
        QTest::newRow("empty message, 14 pixels") << QSize(14, 1) << QString() << QString();
        QTest::newRow("empty message, 13 pixels")
            << QSize(13, 1) << QString()
            << QStringLiteral("Image is too small to store the message. Need 14 pixels, but image has only 13 pixels.");
        QTest::newRow("one character fills 16") << QSize(4, 4) << QStringLiteral("a") << QString();
        QTest::newRow("two characters, 19") << QSize(19, 1) << QStringLiteral("Hi") << QString();
        QTest::newRow("two characters, 18")
            << QSize(6, 3) << QStringLiteral("Hi")
            << QStringLiteral("Image is too small to store the message. Need 19 pixels, but image has only 18 pixels.");
        // 3800 characters need 30,440 bits, which is 10,146.67 pixels, rounded up to 10,147. Both
        // numbers are long enough for a thousands separator to show if the report used one.
        QTest::newRow("no grouping in the numbers")
            << QSize(100, 100) << QString(3800, u'x')
            << QStringLiteral(
                   "Image is too small to store the message. Need 10147 pixels, but image has only 10000 pixels.");
    }
    void capacity()
    {
        QFETCH(QSize, size);
        QFETCH(QString, message);
        QFETCH(QString, report);
        const QImage source = noise(size.width(), size.height(), 7);
        const Hidden hidden = hide(source, message, QStringLiteral("pw"));
        // Both counts must be filled in whether or not the message fits, since the report is built
        // from them. message.size() equals the number of characters only because these messages
        // are plain ASCII.
        QCOMPARE(hidden.pixelsNeeded, pixelsNeeded(message.size()));
        QCOMPARE(hidden.pixelsAvailable, qint64(size.width()) * size.height());
        if (report.isEmpty()) {
            QCOMPARE(hidden.status, Hidden::Status::Hidden);
            QCOMPARE(textOf(reveal(hidden.picture, QStringLiteral("pw"))), message);
        } else {
            QCOMPARE(hidden.status, Hidden::Status::TooSmall);
            QCOMPARE(hidden.tooSmallReport(), report);
            QCOMPARE(hidden.picture, source); // nothing drawn, nothing hidden
        }
    }

    // The need is 40 header bits plus 8 per character, divided by 3 and rounded up: 5 characters
    // are 80 bits and so 27 pixels. The last value is one character past the reader's limit; the
    // function only counts and does not enforce that limit.
    void pixelsNeededFollowsTheFormula()
    {
        QCOMPARE(pixelsNeeded(0), 14);
        QCOMPARE(pixelsNeeded(1), 16);
        QCOMPARE(pixelsNeeded(2), 19);
        QCOMPARE(pixelsNeeded(5), 27);
        QCOMPARE(pixelsNeeded(10'000'001), 26'666'683);
    }

    // A null picture has its own status and is not reported as one with 0 pixels that is too
    // small.
    void nullPicture()
    {
        const Hidden hidden = hide(QImage(), QStringLiteral("x"), QString());
        QCOMPARE(hidden.status, Hidden::Status::NoPicture);
        QVERIFY(hidden.picture.isNull());
        QCOMPARE(textOf(reveal(QImage(), QString())), error(kNoPicture));
    }

    // Pictures not held as ARGB32 hide as their straight colours; the
    // formats with 8 bits a channel keep the message when converted back.
    void otherFormats_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<bool>("keepsBits");
        QTest::newRow("RGB32") << noise(30, 30, 8).convertToFormat(QImage::Format_RGB32) << true;
        QTest::newRow("RGB888") << noise(30, 30, 9).convertToFormat(QImage::Format_RGB888) << true;
        // Grey holds one value per pixel, so three separate low bits cannot survive the way back;
        // only the ARGB32 result is checked for this row.
        QTest::newRow("grey") << noise(30, 30, 10).convertToFormat(QImage::Format_Grayscale8) << false;
    }
    void otherFormats()
    {
        QFETCH(QImage, picture);
        QFETCH(bool, keepsBits);
        const QString message = QStringLiteral("caf\u00E9 \u00FF");
        const Hidden hidden = hide(picture, message, QStringLiteral("k"));
        QCOMPARE(hidden.picture.format(), QImage::Format_ARGB32);
        // A \x escape runs on for as long as hex digits follow; the space after E9 ends it. The
        // text is 6 bytes, the length given to payload() below.
        Bytes mixed = latin1("caf\xE9 \xFF");
        for (auto& c : mixed)
            c ^= 'k';
        QCOMPARE(hidden.picture, referenceWrite(picture.convertToFormat(QImage::Format_ARGB32), payload(1, 6, mixed)));
        QCOMPARE(textOf(reveal(hidden.picture, QStringLiteral("k"))), message);
        if (keepsBits)
            QCOMPARE(textOf(reveal(hidden.picture.convertToFormat(picture.format()), QStringLiteral("k"))), message);
    }

    // toUcs4() sets the expected bytes, so lowBytes() has to agree with Qt on what a lone
    // surrogate becomes as well as on whole pairs.
    void lowBytesReadCodePointsAsToUcs4_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin-1") << QStringLiteral("Gr\u00FC\u00DFe, caf\u00E9,\u00A0\u00FF");
        QTest::newRow("euro") << QStringLiteral("\u20AC");
        QTest::newRow("emoji is one character") << QStringLiteral("a\U0001F600b");
        QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + QStringLiteral("x");
        QTest::newRow("lone low surrogate at the end") << QStringLiteral("x") + QString(QChar(0xDE00));
        // The explicit length is needed because the text would otherwise end at its NUL.
        QTest::newRow("NUL and controls") << QString::fromLatin1("a\0b\r\n\t", 6);
    }
    void lowBytesReadCodePointsAsToUcs4()
    {
        QFETCH(QString, text);
        Bytes expected;
        for (const char32_t code : text.toUcs4())
            expected.push_back(std::uint8_t(code & 0xFF));
        QCOMPARE(lowBytes(text), expected);
    }

    // Every way the reader ends, on crafted pictures.
    void reader_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Bytes>("stream");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QSize big(40, 40);
        QTest::newRow("1 x 1") << QSize(1, 1) << payload(0, 1, {'A'}) << QString() << error(kIncomplete);
        // Two pixels give 6 bits and the flag needs 8; 13 pixels in the next row give 39 bits, one
        // short of flag and length together.
        QTest::newRow("2 pixels end the flag") << QSize(2, 1) << payload(0, 1, {'A'}) << QString() << error(kIncomplete);
        QTest::newRow("13 pixels end the length") << QSize(13, 1) << payload(0, 0) << QString() << error(kIncomplete);
        // The flag is whole after 8 bits, so a missing password is reported before the cut-off
        // length is noticed. With a password, the next row gets as far as the length.
        QTest::newRow("13 pixels, flag 1, no password: password first")
            << QSize(13, 1) << payload(1, 0) << QString() << error(kNeedsPassword);
        QTest::newRow("13 pixels, flag 1 with a password")
            << QSize(13, 1) << payload(1, 0) << QStringLiteral("p") << error(kIncomplete);
        QTest::newRow("15 pixels end the first message byte")
            << QSize(15, 1) << payload(0, 5, {'A'}) << QString() << error(kIncomplete);
        // The length promises 5 bytes, but 48 bits hold only one after the header. The reader
        // returns the whole bytes it has and reports no error; one pixel fewer leaves no whole
        // byte and is an error.
        QTest::newRow("16 pixels give the one whole byte") << QSize(4, 4) << payload(0, 5, {'A'}) << QString()
                                                             << QStringLiteral("A");
        QTest::newRow("length 0 is empty text") << big << payload(0, 0) << QString() << QString();
        QTest::newRow("length 10,000,000 passes") << QSize(16, 1) << payload(0, 10'000'000, {'Z'}) << QString()
                                                   << QStringLiteral("Z");
        QTest::newRow("length 10,000,001 refused") << big << payload(0, 10'000'001) << QString()
                                                    << error(kInvalidLength);
        // The largest length the field can hold. Taken as a signed 32-bit number it would be -1
        // and pass under an upper limit, so the length has to be treated as unsigned.
        QTest::newRow("length 4,294,967,295 refused") << big << payload(7, 0xFFFFFFFFu) << QString()
                                                       << error(kInvalidLength);
        QTest::newRow("flag 0 ignores a password") << big << payload(0, 2, latin1("Hi")) << QStringLiteral("k")
                                                   << QStringLiteral("Hi");
        QTest::newRow("flag 1, empty password") << big << payload(1, 2, {35, 2}) << QString() << error(kNeedsPassword);
        QTest::newRow("flag 1, the password") << big << payload(1, 2, {35, 2}) << QStringLiteral("k")
                                              << QStringLiteral("Hi");
        // U+016B has the low byte 0x6B, which is 107, the same key byte as "k".
        QTest::newRow("flag 1, the password's low bits") << big << payload(1, 2, {35, 2})
                                                         << QStringLiteral("\u016B") << QStringLiteral("Hi");
        // "K" is 75: 35 ^ 75 = 104 is "h" and 2 ^ 75 = 73 is "I". A wrong password gives other
        // text, not an error.
        QTest::newRow("flag 1, letter case matters") << big << payload(1, 2, {35, 2}) << QStringLiteral("K")
                                                     << QStringLiteral("hI");
        QTest::newRow("NUL, controls and markup come back as they are")
            << big << payload(0, 9, latin1("<b>x</b>\r")) << QString() << QStringLiteral("<b>x</b>\r");
        QTest::newRow("NUL inside") << big << payload(0, 3, {'a', 0, 'b'}) << QString()
                                    << QString::fromLatin1("a\0b", 3);
        // Each byte becomes the character with the same code. Read as UTF-8, these two bytes would
        // not be valid text.
        QTest::newRow("bytes 128 to 255 are U+0080 to U+00FF") << big << payload(0, 2, {0x80, 0xFF}) << QString()
                                                               << QStringLiteral("\u0080\u00FF");
    }
    void reader()
    {
        QFETCH(QSize, size);
        QFETCH(Bytes, stream);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // Only as much of the stream as the picture holds.
        const qint64 bits = qint64(size.width()) * size.height() * 3;
        Bytes fitting = stream;
        // Rounded up to whole bytes: 13 pixels hold 39 bits, so 5 bytes stay and the last bit of
        // the fifth falls outside. The minimum keeps a short stream from being padded with zeros,
        // so noise follows it.
        fitting.resize(std::min<std::size_t>(stream.size(), std::size_t((bits + 7) / 8)));
        // Bits past the end of the picture are dropped by writing into a
        // taller picture and cutting it back.
        QImage tall = referenceWrite(noise(size.width(), size.height() + 30, 11), fitting);
        const QImage picture = tall.copy(0, 0, size.width(), size.height());
        QCOMPARE(textOf(reveal(picture, password)), expected);
        // Alpha plays no part.
        QImage transparent = picture.copy();
        // Sets alpha to 64 in every pixel and leaves the colours alone; the same text or error
        // must come back.
        for (int y = 0; y < transparent.height(); ++y)
            for (int x = 0; x < transparent.width(); ++x)
                transparent.setPixel(x, y, (transparent.pixel(x, y) & 0x00FFFFFF) | 0x40000000);
        QCOMPARE(textOf(reveal(transparent, password)), expected);
    }

    void emptyTextIsNoError()
    {
        // textOf() would show an empty string here too, so the variant itself is checked: length 0
        // must give the text alternative.
        const StegoResult result = reveal(referenceWrite(noise(20, 1, 12), payload(0, 0)), QString());
        QVERIFY(std::holds_alternative<QString>(result));
        QVERIFY(std::get<QString>(result).isEmpty());
    }

    // Flags 2 to 255 pass the password gate and never unmix.
    void otherFlagsNeverUnmix()
    {
        for (int flag = 2; flag <= 255; ++flag) {
            // 35 is "#" and 2 is U+0002, the stored bytes as they are. Flag 1 with "k" would have
            // given "Hi".
            const QImage picture = referenceWrite(noise(40, 2, 13), payload(flag, 2, {35, 2}));
            QCOMPARE(textOf(reveal(picture, QStringLiteral("k"))), QStringLiteral("#\u0002"));
            QCOMPARE(textOf(reveal(picture, QString())), QStringLiteral("#\u0002"));
        }
    }

    void startUpWhitePicture()
    {
        // Every low bit of white is 1, so the flag reads 255 and the length 4,294,967,295. The
        // flag asks for no password, and the length is what gets refused.
        QCOMPARE(textOf(reveal(filled(850, 587, qRgb(255, 255, 255)), QString())), error(kInvalidLength));
    }

    // A long message with a password round-trips; a wrong password gives text
    // of the same length; noise gives an error or text, never a crash.
    void roundTrips()
    {
        std::mt19937 rng(14);
        QString message;
        // Codes 0 to 255, NUL included, are the ones that come back unchanged. 5000 of them need
        // 13,347 of the 15,000 pixels.
        for (int i = 0; i < 5000; ++i)
            message += QChar(char16_t(rng() % 256));
        const QString password = QStringLiteral("p\u00E4ss w\u00F6rd");
        const Hidden hidden = hide(noise(150, 100, 15), message, password);
        QCOMPARE(hidden.status, Hidden::Status::Hidden);
        QCOMPARE(textOf(reveal(hidden.picture, password)), message);
        const QString wrong = textOf(reveal(hidden.picture, QStringLiteral("Password")));
        // The length is stored unmixed, so a wrong password cannot change it. The texts differ
        // from the first character on, since "P" and "p" are different key bytes.
        QCOMPARE(wrong.size(), message.size());
        QVERIFY(wrong != message);
        QCOMPARE(textOf(reveal(hidden.picture, QString())), error(kNeedsPassword));
        // A shorter message over a longer one: the first one's later bits stay.
        const Hidden again = hide(hidden.picture, QStringLiteral("short"), QString());
        // The second message rewrites the flag to 0, so no password is needed any more. It takes
        // 27 pixels of the first row, which is why the lower half must match the earlier picture.
        QCOMPARE(textOf(reveal(again.picture, QString())), QStringLiteral("short"));
        QCOMPARE(again.picture.copy(0, 50, 150, 50), hidden.picture.copy(0, 50, 150, 50));
        // Small noise pictures, 1 to 23 wide and 1 to 7 high. The result is not looked at; the
        // check is that reveal() returns.
        for (unsigned seed = 100; seed < 140; ++seed)
            reveal(noise(int(seed % 23) + 1, int(seed % 7) + 1, seed), QString());
    }

    void decodeTable_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QString>("password");
        QTest::addColumn<qint64>("flag");
        QTest::addColumn<Bytes>("after"); // the array after the call
        // The flag is wrapped in qint64() because a row value must have exactly its column's type;
        // a plain 1 would be an int.
        QTest::newRow("empty") << Bytes{} << QStringLiteral("k") << qint64(1) << Bytes{};
        QTest::newRow("flag 0: untouched") << Bytes{35, 2} << QStringLiteral("k") << qint64(0) << Bytes{35, 2};
        QTest::newRow("flag 1, empty password: untouched") << Bytes{35, 2} << QString() << qint64(1) << Bytes{35, 2};
        QTest::newRow("flag 1: unmixed in place") << Bytes{35, 2} << QStringLiteral("k") << qint64(1)
                                                  << Bytes{72, 105};
        QTest::newRow("flag 2: untouched") << Bytes{35, 2} << QStringLiteral("k") << qint64(2) << Bytes{35, 2};
        // Three bytes use only a, b, a of the key, so "abab" acts like "ab".
        QTest::newRow("repeated password unmixes alike") << Bytes{1, 2, 3} << QStringLiteral("abab") << qint64(1)
                                                         << Bytes{1 ^ 'a', 2 ^ 'b', 3 ^ 'a'};
        // The key byte is the low 8 bits of the character: U+0100 gives 0, and XOR with 0 leaves
        // the 9 as it was.
        QTest::newRow("a multiple of 256 gives key byte 0") << Bytes{9} << QStringLiteral("\u0100") << qint64(1)
                                                            << Bytes{9};
    }
    void decodeTable()
    {
        QFETCH(Bytes, bytes);
        QFETCH(QString, password);
        QFETCH(qint64, flag);
        QFETCH(Bytes, after);
        // decode() returns the text and also unmixes the array it is given, so bytes is compared
        // after the call and cannot be reused as input.
        const QString text = decode(bytes, password, flag);
        QCOMPARE(bytes, after);
        QCOMPARE(text.size(), qsizetype(after.size()));
        for (std::size_t i = 0; i < after.size(); ++i)
            QCOMPARE(text.at(qsizetype(i)).unicode(), char16_t(after[i]));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // empty: none
        const QString latin = QStringLiteral(" (Latin-1) come back as they were typed.");
        // This refusal belongs to messageRefusal() alone: hide() itself accepts an empty message,
        // as the tests above rely on.
        QTest::newRow("empty") << QString() << QStringLiteral("You do not have a message to encrypt.");
        QTest::newRow("blanks and line breaks") << QStringLiteral(" \n ") << QString();
        QTest::newRow("Latin-1 with a no-break space") << QStringLiteral("Gr\u00FC\u00DFe, caf\u00E9,\u00A0\u00FF")
                                                       << QString();
        QTest::newRow("euro") << QStringLiteral("price 5\u20AC")
                              << QStringLiteral("The message contains \"\u20AC\", which cannot be hidden. Only "
                                                "characters with codes 0 to 255") + latin;
        // The report must quote the whole character, both UTF-16 units, and not half of the
        // surrogate pair.
        QTest::newRow("emoji, whole") << QStringLiteral("ok \U0001F600")
                                      << QStringLiteral("The message contains \"\U0001F600\", which cannot be "
                                                        "hidden. Only characters with codes 0 to 255") + latin;
        // The limit is the reader's own: 10,000,000 passes in both places and one more is refused
        // in both.
        QTest::newRow("10,000,000 characters") << QString(10'000'000, u'x') << QString();
        QTest::newRow("10,000,001 characters")
            << QString(10'000'001, u'x')
            << QStringLiteral("The message has 10000001 characters, but at most 10000000 can be read back from a "
                              "picture.");
    }
    void refusals()
    {
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        // No refusal and an empty one look the same here, so the column can use an empty string
        // for "accepted".
        QCOMPARE(messageRefusal(message).value_or(QString()), refusal);
    }

    // HasError follows from whether the text is empty. A single blank counts as an error, so the
    // text is not trimmed first.
    void errorValue()
    {
        QCOMPARE(StegoError(QString()).HasError, false);
        QCOMPARE(StegoError(QStringLiteral(" ")).HasError, true);
        QCOMPARE(StegoError(kIncomplete).ErrorMessage, kIncomplete);
    }
};

// Runs without an application object, which is enough for images and strings. A test that needs an
// event loop or a widget does not belong in this program.
QTEST_APPLESS_MAIN(CodecTest)
#include "tst_codec.moc"
