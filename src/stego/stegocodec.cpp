#include "stego/stegocodec.h"

#include <QColorSpace>
#include <cstring>
#include <new>

namespace StegoCodec {

namespace {

// The three stream bits of one pixel (red first) as the pixel's low colour bits.
constexpr QRgb kSet[8] = {0x000000, 0x010000, 0x000100, 0x010100, 0x000001, 0x010001, 0x000101, 0x010101};
constexpr QRgb kKeepAll = 0xFFFEFEFE;   // every bit but the three that carry the stream
constexpr QRgb kKeepOne = 0xFFFEFFFF;   // a last pixel holding one bit: red only
constexpr QRgb kKeepTwo = 0xFFFEFEFF;   // a last pixel holding two bits: red and green
constexpr int kHeaderBytes = 5;

void appendLowBytes(std::vector<std::uint8_t>& bytes, const QString& text)
{
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    while (c != end) {
        char32_t code = c->unicode();
        if (c->isHighSurrogate() && c + 1 != end && c[1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c[0], c[1]);
            ++c;
        } else if (c->isSurrogate()) {
            code = QChar::ReplacementCharacter;
        }
        bytes.push_back(std::uint8_t(code & 0xFF));
        ++c;
    }
}

void mixRange(std::uint8_t* bytes, std::size_t count, const std::vector<std::uint8_t>& key)
{
    if (key.empty())
        return;
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] ^= key[k];
        if (++k == key.size())
            k = 0;
    }
}

// Takes the stream's bits three at a time, least significant first.
class BitSource {
public:
    explicit BitSource(const std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    // Bits left in the stream: 0 when it is written out.
    int fill()
    {
        while (m_count <= 56 && m_next < m_bytes.size()) {
            m_buffer |= std::uint64_t(m_bytes[m_next++]) << m_count;
            m_count += 8;
        }
        return m_count;
    }
    unsigned take3()
    {
        const unsigned bits = unsigned(m_buffer & 7);
        m_buffer >>= 3;
        m_count -= 3;
        return bits;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_next = 0;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

// Writes into dst the pixels of src with the stream in them, from the row's
// first pixel; returns how many pixels it wrote (the rest of the row is not
// touched). src and dst may be the same row.
int writeRow(const QRgb* src, QRgb* dst, int width, BitSource& stream, bool& done)
{
    for (int x = 0; x < width; ++x) {
        const int left = stream.fill();
        if (left >= 3) {
            dst[x] = (src[x] & kKeepAll) | kSet[stream.take3()];
            continue;
        }
        if (left > 0) {
            const unsigned bits = stream.take3() & ((1u << left) - 1);
            dst[x] = (src[x] & (left == 1 ? kKeepOne : kKeepTwo)) | kSet[bits];
            ++x;
        }
        done = true;
        return x;
    }
    return width;
}

void copyMetadata(const QImage& from, QImage& to)
{
    to.setDotsPerMeterX(from.dotsPerMeterX());
    to.setDotsPerMeterY(from.dotsPerMeterY());
    to.setOffset(from.offset());
    to.setColorSpace(from.colorSpace());
    to.setDevicePixelRatio(from.devicePixelRatio());
    for (const QString& key : from.textKeys())
        to.setText(key, from.text(key));
}

// The source's pixels with the stream written in, in one pass over memory.
QImage writeStream(const QImage& source, const std::vector<std::uint8_t>& stream)
{
    BitSource bits(stream);
    bool done = false;
    const int width = source.width();
    const int height = source.height();
    if (source.format() != QImage::Format_ARGB32 && source.format() != QImage::Format_RGB32) {
        // Converted to straight (not premultiplied) colours first; then in place.
        QImage out = source.convertToFormat(QImage::Format_ARGB32);
        if (out.isNull())
            throw std::bad_alloc();
        for (int y = 0; y < height && !done; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            writeRow(line, line, width, bits, done);
        }
        return out;
    }
    // RGB32 shares ARGB32's layout with alpha 255, so both copy as they stand.
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    copyMetadata(source, out);
    for (int y = 0; y < height; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int written = done ? 0 : writeRow(src, dst, width, bits, done);
        std::memcpy(dst + written, src + written, std::size_t(width - written) * sizeof(QRgb));
    }
    return out;
}

// Reads the stream back three bits (one pixel) at a time.
class BitReader {
public:
    explicit BitReader(const QImage& picture)
        : m_picture(picture)
        , m_width(picture.width())
        , m_height(picture.height())
    {
        if (m_height > 0)
            m_line = reinterpret_cast<const QRgb*>(m_picture.constScanLine(0));
    }
    // Whole bytes still in the picture after those already read.
    qint64 bytesLeft() const
    {
        const qint64 pixels = qint64(m_width) * m_height - (qint64(m_row) * m_width + m_x);
        return (pixels * 3 + m_count) / 8;
    }
    // False when the picture ends before the byte is complete.
    bool readByte(std::uint8_t& byte)
    {
        while (m_count < 8) {
            if (m_row >= m_height)
                return false;
            const QRgb p = m_line[m_x];
            m_buffer |= std::uint32_t(((p >> 16) & 1) | ((p >> 7) & 2) | ((p << 2) & 4)) << m_count;
            m_count += 3;
            if (++m_x == m_width) {
                m_x = 0;
                if (++m_row < m_height)
                    m_line = reinterpret_cast<const QRgb*>(m_picture.constScanLine(m_row));
            }
        }
        byte = std::uint8_t(m_buffer);
        m_buffer >>= 8;
        m_count -= 8;
        return true;
    }

private:
    const QImage& m_picture;
    int m_width;
    int m_height;
    int m_row = 0;
    int m_x = 0;
    const QRgb* m_line = nullptr;
    std::uint32_t m_buffer = 0;
    int m_count = 0;
};

} // namespace

qint64 pixelsNeeded(qint64 messageBytes)
{
    return (8 * messageBytes + 42) / 3;
}

std::optional<QString> messageRefusal(const QString& message)
{
    if (message.isEmpty())
        return QStringLiteral("You do not have a message to encrypt.");
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message.at(i).unicode() <= 0xFF)
            continue;
        // The whole character, a surrogate pair too.
        const qsizetype length =
            message.at(i).isHighSurrogate() && i + 1 < message.size() && message.at(i + 1).isLowSurrogate() ? 2 : 1;
        return QStringLiteral("The message contains \"") + message.mid(i, length)
            + QStringLiteral("\", which cannot be hidden. Only characters with codes 0 to 255 (Latin-1) "
                             "come back as they were typed.");
    }
    // Every character is one UTF-16 unit here.
    if (message.size() > kMaxLength)
        return QStringLiteral("The message has ") + QString::number(message.size())
            + QStringLiteral(" characters, but at most ") + QString::number(kMaxLength)
            + QStringLiteral(" can be read back from a picture.");
    return std::nullopt;
}

std::vector<std::uint8_t> lowBytes(const QString& text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(text.size()));
    appendLowBytes(bytes, text);
    return bytes;
}

void mix(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& key)
{
    mixRange(bytes.data(), bytes.size(), key);
}

QString Hidden::tooSmallReport() const
{
    return QStringLiteral("Image is too small to store the message. Need ") + QString::number(pixelsNeeded)
        + QStringLiteral(" pixels, but image has only ") + QString::number(pixelsAvailable) + QStringLiteral(" pixels.");
}

Hidden hide(const QImage& source, const QString& message, const QString& password)
{
    Hidden result;
    if (source.isNull())
        return result;

    std::vector<std::uint8_t> stream(kHeaderBytes);
    stream.reserve(kHeaderBytes + std::size_t(message.size()));
    appendLowBytes(stream, message);
    const std::size_t n = stream.size() - kHeaderBytes;
    stream[0] = password.isEmpty() ? 0 : 1;
    for (int i = 0; i < 4; ++i)
        stream[std::size_t(1 + i)] = std::uint8_t((quint64(n) >> (8 * i)) & 0xFF);
    mixRange(stream.data() + kHeaderBytes, n, lowBytes(password));

    result.pixelsNeeded = pixelsNeeded(qint64(n));
    result.pixelsAvailable = qint64(source.width()) * source.height();
    if (result.pixelsAvailable < result.pixelsNeeded) {
        result.status = Hidden::Status::TooSmall;
        result.picture = source.convertToFormat(QImage::Format_ARGB32);
        return result;
    }
    result.picture = writeStream(source, stream);
    result.status = Hidden::Status::Hidden;
    return result;
}

StegoResult reveal(const QImage& picture, const QString& password)
{
    if (picture.isNull())
        return StegoError(kNoPicture);
    // Bulk reads need straight 32-bit colours; the document always has them.
    QImage converted;
    if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32)
        converted = picture.convertToFormat(QImage::Format_ARGB32);
    BitReader reader(converted.isNull() ? picture : converted);

    std::uint8_t flag = 0;
    if (!reader.readByte(flag))
        return StegoError(kIncomplete);
    if (flag == 1 && password.isEmpty())
        return StegoError(kNeedsPassword);
    quint32 length = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b = 0;
        if (!reader.readByte(b))
            return StegoError(kIncomplete);
        length |= quint32(b) << (8 * i);
    }
    if (length > quint64(kMaxLength))
        return StegoError(kInvalidLength);

    // Never more than the picture can still hold, whatever the length claims.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t(std::min<qint64>(length, reader.bytesLeft())));
    for (quint32 i = 0; i < length; ++i) {
        std::uint8_t b = 0;
        if (!reader.readByte(b)) {
            if (bytes.empty())
                return StegoError(kIncomplete);
            break;
        }
        bytes.push_back(b);
    }
    return decode(bytes, password, flag);
}

QString decode(std::vector<std::uint8_t>& bytes, const QString& password, qint64 flag)
{
    if (flag == 1 && !password.isEmpty())
        mix(bytes, lowBytes(password));
    // Latin-1 is exactly "byte b gives U+00bb", NUL included.
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace StegoCodec
