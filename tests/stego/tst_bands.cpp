// The codec on pictures large enough to be cut into many bands over the
// cores, pixel for pixel and character for character against a plain codec
// kept here: one thread, one bit at a time through pixel() and setPixel().
#include "kit/kitparallel.h"
#include "stego/stegocodec.h"

#include <QtTest>
#include <random>

using namespace StegoCodec;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The standard fixes the sequence std::mt19937 gives for a seed, so a failing row can be repeated
// with the same pixels. Unless translucent is set, the top byte is forced to 255, which makes each
// pixel opaque.
QImage noise(int width, int height, unsigned seed, bool translucent = false)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, translucent ? rng() : (rng() | 0xFF000000u));
    return picture;
}

// Each character lies in 0 to 255 and so takes exactly one byte of the body. That lets a test use
// capacity() directly as a text length.
QString latin1Text(qint64 length, unsigned seed)
{
    QString text(length, Qt::Uninitialized);
    std::mt19937 rng(seed);
    for (QChar& c : text)
        c = QChar(char16_t(rng() % 256));
    return text;
}

// The longest message a picture of that many pixels takes.
qint64 capacity(qint64 pixels)
{
    // The inverse of the size check in plainHide: 40 header bits, plus 2 for rounding up to whole
    // pixels. For 997 x 331 = 330,007 pixels this gives 989,979 / 8 = 123,747 characters, which
    // need 330,006 pixels; one more would need 330,008.
    return (3 * pixels - 42) / 8;
}

// Works on code points, so a surrogate pair gives one byte, not two. Only the low 8 bits survive:
// U+20AC becomes 0xAC.
Bytes lowBytesOf(const QString& text)
{
    Bytes bytes;
    for (const char32_t code : text.toUcs4())
        bytes.push_back(std::uint8_t(code & 0xFF));
    return bytes;
}

// Hiding as the format says it, bit by bit.
QImage plainHide(const QImage& source, const QString& message, const QString& password)
{
    Bytes body = lowBytesOf(message);
    const Bytes key = lowBytesOf(password);
    // The key repeats over the body only; the header stays readable without it. Testing for an
    // empty key in the condition also keeps the modulo from dividing by zero.
    for (std::size_t i = 0; i < body.size() && !key.empty(); ++i)
        body[i] ^= key[i % key.size()];
    Bytes stream{std::uint8_t(password.isEmpty() ? 0 : 1)};
    // The length goes lowest byte first: 300 is stored as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        stream.push_back(std::uint8_t(body.size() >> (8 * i)));
    stream.insert(stream.end(), body.begin(), body.end());

    QImage picture = source.convertToFormat(QImage::Format_ARGB32).copy();
    // A message that does not fit leaves the pixels as they were, converted to ARGB32 but with no
    // header written.
    if (qint64(picture.width()) * picture.height() < (8 * qint64(body.size()) + 42) / 3)
        return picture;
    const int width = picture.width();
    for (qint64 p = 0; p < qint64(stream.size()) * 8; ++p) {
        // Bits leave each byte lowest first and fill red, green, blue in turn. Bit 10 is bit 2 of
        // byte 1 and lands in the green of pixel 3.
        const int bit = (stream[std::size_t(p / 8)] >> (p % 8)) & 1;
        const int x = int(p / 3 % width), y = int(p / 3 / width);
        const QRgb c = picture.pixel(x, y);
        int rgb[3] = {qRed(c), qGreen(c), qBlue(c)};
        rgb[p % 3] = (rgb[p % 3] & 254) | bit;
        picture.setPixel(x, y, qRgba(rgb[0], rgb[1], rgb[2], qAlpha(c)));
    }
    return picture;
}

// Revealing as the format says it, bit by bit, the end of the picture tested before each bit.
QString plainReveal(const QImage& source, const QString& password)
{
    const QImage picture = source.convertToFormat(QImage::Format_ARGB32);
    const qint64 bits = qint64(picture.width()) * picture.height() * 3;
    qint64 p = 0;
    // Advances the shared position p. On false the byte is only partly filled, and the callers
    // drop it.
    const auto readByte = [&](int& byte) {
        byte = 0;
        for (int k = 0; k < 8; ++k, ++p) {
            if (p >= bits)
                return false;
            const QRgb c = picture.pixel(int(p / 3 % picture.width()), int(p / 3 / picture.width()));
            const int values[3] = {qRed(c), qGreen(c), qBlue(c)};
            byte |= (values[p % 3] & 1) << k;
        }
        return true;
    };
    int flag = 0, b = 0;
    if (!readByte(flag))
        return QStringLiteral("error: ") + kIncomplete;
    // Tested before the length is read, so a locked picture asks for its password even if it ends
    // inside the header.
    if (flag == 1 && password.isEmpty())
        return QStringLiteral("error: ") + kNeedsPassword;
    quint32 length = 0;
    for (int i = 0; i < 4; ++i) {
        if (!readByte(b))
            return QStringLiteral("error: ") + kIncomplete;
        length |= quint32(b) << (8 * i);
    }
    if (length > 10'000'000)
        return QStringLiteral("error: ") + kInvalidLength;
    // A password given for a picture whose flag is not 1 is ignored.
    const Bytes key = flag == 1 ? lowBytesOf(password) : Bytes();
    QString text;
    for (quint32 i = 0; i < length && readByte(b); ++i)
        text += QChar(char16_t(key.empty() ? b : b ^ key[i % key.size()]));
    // A message cut short still gives the characters read so far; only one with none at all is an
    // error. A stored length of 0 is a valid empty message.
    if (length > 0 && text.isEmpty())
        return QStringLiteral("error: ") + kIncomplete;
    return text;
}

// Puts errors in the same "error: " form as plainReveal, so texts and failures go through one
// comparison.
QString textOf(const StegoResult& result)
{
    if (const StegoError* error = std::get_if<StegoError>(&result))
        return QStringLiteral("error: ") + error->ErrorMessage;
    return std::get<QString>(result);
}

} // namespace

class BandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row as well, so the limit of the one-thread row does not carry over
    // to the next.
    void init()
    {
        KitParallel::SetThreadLimit(0);
    }

    void matchesThePlainCodec_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("threads"); // 0: one per core
        // A row of 997 pixels holds 2,991 bits, which is not a multiple of 8, so characters run
        // across row ends.
        const QImage odd = noise(997, 331, 1);
        const qint64 oddFull = capacity(997 * 331);
        QTest::newRow("997 x 331, message at the capacity limit")
            << odd << latin1Text(oddFull, 2) << QStringLiteral("correct horse") << 0;
        QTest::newRow("997 x 331, one character over the limit")
            << odd << latin1Text(oddFull + 1, 3) << QStringLiteral("correct horse") << 0;
        QTest::newRow("997 x 331, one character under, no password") << odd << latin1Text(oddFull - 1, 4) << QString() << 0;
        // The same seeds as the row above, so only the thread limit differs.
        QTest::newRow("997 x 331, the same on one thread") << odd << latin1Text(oddFull - 1, 4) << QString() << 1;
        // Messages whose last pixel holds one, three or two bits.
        for (int left = 0; left < 3; ++left)
            QTest::addRow("last pixel holds %d of 3", left == 0 ? 1 : left == 1 ? 3 : 2)
                << noise(613, 401, 5) << latin1Text(90'000 + left, 6) << QStringLiteral("k") << 0;
        QTest::newRow("one pixel wide, one character a row boundary apart")
            << noise(1, 70'001, 7) << latin1Text(capacity(70'001), 8) << QStringLiteral("x") << 0;
        // The 240,040 bits need 80,014 pixels: two full rows and part of the third.
        QTest::newRow("one row of 32,767") << noise(32'767, 3, 9) << latin1Text(30'000, 10) << QString() << 0;
        QTest::newRow("translucent, alpha kept")
            << noise(509, 257, 11, true) << latin1Text(capacity(509 * 257), 12) << QStringLiteral("p") << 0;
        QTest::newRow("RGB32") << noise(640, 480, 13).convertToFormat(QImage::Format_RGB32)
                               << latin1Text(100'000, 14) << QStringLiteral("pw") << 0;
        QTest::newRow("RGB888, converted first") << noise(640, 480, 15).convertToFormat(QImage::Format_RGB888)
                                                 << latin1Text(100'000, 16) << QStringLiteral("pw") << 0;
        // The key starts over every 300 characters, so work that begins at character 1,000 has to
        // begin at key byte 100.
        QTest::newRow("password of 300 characters, longer than one band of key")
            << noise(700, 300, 17) << latin1Text(capacity(700 * 300), 18) << latin1Text(300, 19) << 0;
        QString surrogates = latin1Text(60'000, 20);
        // Each inserted pair is two QChars but one byte of the body, so from here on positions in
        // the text and in the body drift apart.
        for (int i = 7; i < surrogates.size(); i += 1000)
            surrogates.insert(i, QStringLiteral("\U0001F600"));
        surrogates.append(QChar(0xD83D)); // a lone half at the end
        QTest::newRow("characters outside the BMP, and a lone surrogate")
            << noise(600, 400, 21) << surrogates << QStringLiteral("\u20ACuro") << 0;
        QTest::newRow("empty message on a large picture") << noise(500, 500, 22) << QString() << QString() << 0;
    }
    void matchesThePlainCodec()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, message);
        QFETCH(QString, password);
        QFETCH(int, threads);
        KitParallel::SetThreadLimit(threads);
        // A deep copy: a plain assignment would share the pixels, and a write into the source
        // could go unseen.
        const QImage before = picture.copy();
        const Hidden hidden = hide(picture, message, password);
        const QImage expected = plainHide(picture, message, password);
        QCOMPARE(hidden.picture.format(), QImage::Format_ARGB32);
        QVERIFY(hidden.picture == expected);
        QVERIFY(picture == before);
        // Only the row over the limit is meant to stop here; its picture has already been compared
        // with the unchanged one.
        if (hidden.status != Hidden::Status::Hidden)
            return;
        QVERIFY(textOf(reveal(hidden.picture, password)) == plainReveal(hidden.picture, password));
        // Nothing in the format detects a wrong password, so the garbled text itself has to match.
        QVERIFY(textOf(reveal(hidden.picture, QStringLiteral("wrong"))) == plainReveal(hidden.picture, QStringLiteral("wrong")));
        QCOMPARE(textOf(reveal(hidden.picture, QString())), plainReveal(hidden.picture, QString()));
    }

    // A picture that ends inside the message gives the whole bytes it holds:
    // cut after every few rows, and through a band.
    void endsInsideTheMessage()
    {
        // Filled to the limit, so every cut below loses part of the message. One row holds 1,167
        // bits: after the 40 of the header, 140 whole characters and 7 bits that are dropped.
        const QImage full = hide(noise(389, 211, 23), latin1Text(capacity(389 * 211), 24), QStringLiteral("pw")).picture;
        for (int rows = 1; rows <= full.height(); rows += 17) {
            const QImage cut = full.copy(0, 0, full.width(), rows);
            QVERIFY2(textOf(reveal(cut, QStringLiteral("pw"))) == plainReveal(cut, QStringLiteral("pw")),
                     qPrintable(QString::number(rows)));
        }
    }

    // Rows with a gap between them (a picture over memory of its own).
    void rowsWithGaps()
    {
        const QImage dense = noise(301, 203, 25, true);
        // 1,204 bytes of pixels and 36 of gap. The sum stays a multiple of 4, as QImage requires
        // of its lines.
        const qsizetype line = 301 * 4 + 36;
        std::vector<uchar> memory(std::size_t(line) * 203);
        for (int y = 0; y < 203; ++y)
            std::memcpy(memory.data() + y * line, dense.constScanLine(y), 301 * 4);
        // QImage does not copy this buffer, so memory has to outlive both images built on it.
        const QImage gapped(memory.data(), 301, 203, line, QImage::Format_ARGB32);
        const QString message = latin1Text(capacity(301 * 203), 26);
        const Hidden hidden = hide(gapped, message, QStringLiteral("k"));
        QVERIFY(hidden.picture == plainHide(dense, message, QStringLiteral("k")));
        QImage gappedHidden(memory.data(), 301, 203, line, QImage::Format_ARGB32);
        // Written straight into the buffer, which gappedHidden reads; gapped changes with it and
        // is not used again.
        for (int y = 0; y < 203; ++y)
            std::memcpy(memory.data() + y * line, hidden.picture.constScanLine(y), 301 * 4);
        // Can be compared with the message itself, since characters up to 255 come back unchanged.
        QVERIFY(textOf(reveal(gappedHidden, QStringLiteral("k"))) == message);
    }
};

QTEST_APPLESS_MAIN(BandsTest)
#include "tst_bands.moc"
