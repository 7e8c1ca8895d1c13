#include "stego/stegocodec.h"

#include "kit/kitparallel.h"
#include "platform/picturememory.h"

#include <QColorSpace>
#include <algorithm>
#include <atomic>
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
// Pixels one band of the work takes: a multiple of 8, so a band starts on a
// whole stream byte (8 pixels hold 3 bytes), and small enough that the bands
// spread evenly over the cores.
constexpr qint64 kBandPixels = 1 << 15;
// Stream bytes one band of the reader takes: a multiple of 3, for the same reason.
constexpr qint64 kBandBytes = 3 << 12;

bool isSurrogate(char16_t unit)
{
    return (unit & 0xF800) == 0xD800;
}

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

// The key bytes used in turn, made long enough that a run of bytes is mixed
// in long stretches the compiler turns into vector instructions.
class KeyStream {
public:
    explicit KeyStream(const std::vector<std::uint8_t>& key)
        : m_period(qint64(key.size()))
    {
        if (key.empty())
            return;
        const std::size_t repeats = (256 + key.size() - 1) / key.size();
        m_repeated.reserve(repeats * key.size());
        for (std::size_t r = 0; r < repeats; ++r)
            m_repeated.insert(m_repeated.end(), key.begin(), key.end());
    }

    // bytes[i] ^= key byte (index + i) mod m, for i in [0, n); nothing without a key.
    void apply(std::uint8_t* bytes, qint64 n, qint64 index) const
    {
        if (m_period == 0)
            return;
        const qint64 length = qint64(m_repeated.size()); // a multiple of the period
        qint64 k = index % m_period;
        for (qint64 i = 0; i < n;) {
            const qint64 run = std::min(n - i, length - k);
            const std::uint8_t* key = m_repeated.data() + k;
            for (qint64 j = 0; j < run; ++j)
                bytes[i + j] ^= key[j];
            i += run;
            k = 0;
        }
    }

private:
    qint64 m_period;
    std::vector<std::uint8_t> m_repeated;
};

// True when some unit of the text is half of a surrogate pair (or a lone
// one): its code points are then not its units. Read over the cores.
bool hasSurrogates(const QString& text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qint64 size = text.size();
    const qint64 bands = (size + kBandPixels - 1) / kBandPixels;
    std::atomic<bool> found{false};
    KitParallel::ForBands(int(bands), KitParallel::ResolveThreads(0), 1, [&](int first, int last) {
        const qint64 end = std::min(size, qint64(last) * kBandPixels);
        unsigned any = 0; // not a bool: the loop then becomes vector instructions
        for (qint64 i = qint64(first) * kBandPixels; i < end; ++i)
            any |= unsigned(isSurrogate(units[i]));
        if (any)
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}

// The payload's bytes, made where they are needed rather than all at once:
// the message bytes come straight from the text's units (a text without
// surrogates has one code point a unit) or from bytes converted beforehand.
class Stream {
public:
    Stream(const QString& message, const QString& password)
        : m_key(lowBytes(password))
    {
        if (hasSurrogates(message)) {
            appendLowBytes(m_converted, message);
            m_bytes = m_converted.data();
            m_length = qint64(m_converted.size());
        } else {
            m_units = reinterpret_cast<const char16_t*>(message.constData());
            m_length = message.size();
        }
        m_header[0] = password.isEmpty() ? 0 : 1;
        for (int i = 0; i < 4; ++i)
            m_header[1 + i] = std::uint8_t((quint64(m_length) >> (8 * i)) & 0xFF);
    }

    // n, the number of message bytes.
    qint64 messageBytes() const { return m_length; }
    qint64 bits() const { return 8 * (kHeaderBytes + m_length); }

    // Stream bytes [first, first + count) into out; 0 past the end.
    void fill(std::uint8_t* out, qint64 first, qint64 count) const
    {
        qint64 b = first;
        const qint64 end = first + count;
        for (; b < end && b < kHeaderBytes; ++b)
            *out++ = m_header[b];
        const qint64 stop = std::min(end, kHeaderBytes + m_length);
        if (b < stop) {
            const qint64 i0 = b - kHeaderBytes;
            const qint64 n = stop - b;
            if (m_units) {
                for (qint64 i = 0; i < n; ++i)
                    out[i] = std::uint8_t(m_units[i0 + i]);
            } else {
                std::memcpy(out, m_bytes + i0, std::size_t(n));
            }
            m_key.apply(out, n, i0);
            out += n;
            b = stop;
        }
        if (b < end)
            std::memset(out, 0, std::size_t(end - b));
    }

private:
    KeyStream m_key;
    std::vector<std::uint8_t> m_converted;
    const char16_t* m_units = nullptr;
    const std::uint8_t* m_bytes = nullptr;
    qint64 m_length = 0;
    std::uint8_t m_header[kHeaderBytes] = {};
};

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

// True when the rows follow each other without a gap, so pixel p (column
// p % width, row p / width) is word p of the pixel data: every 32-bit QImage
// that made its own memory.
bool contiguous(const QImage& picture)
{
    return picture.bytesPerLine() == qsizetype(picture.width()) * 4;
}

// dst = src with the stream in its first pixels; pixels of straight 32-bit
// colours, dst possibly src. One pass over memory, bands of pixels over the
// cores, each band making its own stream bytes.
void writeStream(const QRgb* src, QRgb* dst, qint64 pixels, const Stream& stream)
{
    const bool inPlace = src == dst;
    const qint64 full = stream.bits() / 3;      // pixels that take three bits
    const int partial = int(stream.bits() % 3); // bits in the pixel after them
    const qint64 written = full + (partial ? 1 : 0);
    const qint64 bands = (pixels + kBandPixels - 1) / kBandPixels;
    KitParallel::ForBands(int(bands), KitParallel::ResolveThreads(0), 1, [&](int first, int last) {
        // The band's stream bytes, and one more for the 16-bit reads at its end.
        std::uint8_t bytes[kBandPixels * 3 / 8 + 2];
        for (int band = first; band < last; ++band) {
            const qint64 begin = band * kBandPixels;
            const qint64 end = std::min(pixels, begin + kBandPixels);
            const qint64 stop = std::clamp(written, begin, end);
            if (begin < stop)
                stream.fill(bytes, begin / 8 * 3, (stop - begin) * 3 / 8 + 2);
            qint64 p = begin;
            // Eight pixels take three whole bytes.
            for (const qint64 groups = begin + (std::clamp(full, begin, end) - begin) / 8 * 8; p < groups; p += 8) {
                const std::uint8_t* g = bytes + (p - begin) / 8 * 3;
                const std::uint32_t v = std::uint32_t(g[0]) | std::uint32_t(g[1]) << 8 | std::uint32_t(g[2]) << 16;
                for (int k = 0; k < 8; ++k)
                    dst[p + k] = (src[p + k] & kKeepAll) | kSet[(v >> (3 * k)) & 7];
            }
            const auto bitsAt = [&](qint64 pixel) {
                const qint64 o = (pixel - begin) * 3;
                const unsigned word = unsigned(bytes[o >> 3]) | unsigned(bytes[(o >> 3) + 1]) << 8;
                return (word >> (o & 7)) & 7;
            };
            for (; p < stop && p < full; ++p)
                dst[p] = (src[p] & kKeepAll) | kSet[bitsAt(p)];
            if (p < stop) { // the last pixel, holding one or two bits
                dst[p] = (src[p] & (partial == 1 ? kKeepOne : kKeepTwo)) | kSet[bitsAt(p) & (partial == 1 ? 1u : 3u)];
                ++p;
            }
            if (p < end && !inPlace)
                std::memcpy(dst + p, src + p, std::size_t(end - p) * sizeof(QRgb));
        }
    });
}

// The six stream bits of two pixels, the first pixel's red lowest. Each
// partial product of the multiplication lands on a bit of its own, so no
// carry reaches bits 50 to 55, where the six bits arrive in order.
unsigned pairBits(QRgb first, QRgb second)
{
    constexpr std::uint64_t kLowBits = 0x0001010100010101; // blue, green, red of each pixel
    constexpr std::uint64_t kGather = 1ull << 52 | 1ull << 43 | 1ull << 34 | 1ull << 23 | 1ull << 14 | 1ull << 5;
    const std::uint64_t w = (std::uint64_t(second) << 32 | first) & kLowBits;
    return unsigned((w * kGather) >> 50) & 63;
}

unsigned pixelBits(QRgb p)
{
    return ((p >> 16) & 1) | ((p >> 7) & 2) | ((p << 2) & 4);
}

// Stream bytes [0, count) of the picture; the caller has checked that the
// picture holds them.
void readHeader(const QImage& picture, std::uint8_t* out, int count)
{
    const int width = picture.width();
    std::uint32_t buffer = 0;
    int held = 0;
    for (qint64 p = 0; count > 0; ++p) {
        buffer |= pixelBits(picture.pixel(int(p % width), int(p / width))) << held;
        held += 3;
        if (held >= 8) {
            *out++ = std::uint8_t(buffer);
            buffer >>= 8;
            held -= 8;
            --count;
        }
    }
}

// Message bytes [0, count), stream bytes 5 on, of the picture's pixels,
// unmixed with the key, as text of one character a byte. The caller has
// checked that the pixels hold them. Bands of stream bytes over the cores.
QString readMessage(const QRgb* pixels, qint64 count, const KeyStream& key)
{
    QString text(count, Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    const qint64 total = kHeaderBytes + count;
    const qint64 bands = (total + kBandBytes - 1) / kBandBytes;
    KitParallel::ForBands(int(bands), KitParallel::ResolveThreads(0), 1, [&](int first, int last) {
        std::uint8_t bytes[kBandBytes];
        for (int band = first; band < last; ++band) {
            const qint64 b0 = band * kBandBytes;
            const qint64 b1 = std::min(total, b0 + kBandBytes);
            // Eight pixels hold three whole bytes; the band starts on a pixel.
            const QRgb* in = pixels + b0 / 3 * 8;
            const qint64 groups = (b1 - b0) / 3;
            for (qint64 g = 0; g < groups; ++g, in += 8) {
                const std::uint32_t v = pairBits(in[0], in[1]) | pairBits(in[2], in[3]) << 6
                    | pairBits(in[4], in[5]) << 12 | pairBits(in[6], in[7]) << 18;
                bytes[3 * g] = std::uint8_t(v);
                bytes[3 * g + 1] = std::uint8_t(v >> 8);
                bytes[3 * g + 2] = std::uint8_t(v >> 16);
            }
            // The last one or two bytes, within the next 3 or 6 pixels.
            std::uint32_t v = 0;
            for (qint64 b = b0 + 3 * groups, held = 0; b < b1; ++in) {
                v |= pixelBits(*in) << held;
                held += 3;
                if (held >= 8) {
                    bytes[b++ - b0] = std::uint8_t(v);
                    v >>= 8;
                    held -= 8;
                }
            }
            const qint64 from = std::max<qint64>(b0, kHeaderBytes); // the first message byte of the band
            std::uint8_t* message = bytes + (from - b0);
            key.apply(message, b1 - from, from - kHeaderBytes);
            for (qint64 i = 0; i < b1 - from; ++i)
                out[from - kHeaderBytes + i] = message[i];
        }
    });
    return text;
}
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

    const Stream stream(message, password);
    result.pixelsNeeded = pixelsNeeded(stream.messageBytes());
    result.pixelsAvailable = qint64(source.width()) * source.height();
    if (result.pixelsAvailable < result.pixelsNeeded) {
        result.status = Hidden::Status::TooSmall;
        result.picture = source.convertToFormat(QImage::Format_ARGB32);
        return result;
    }
    const qint64 pixels = result.pixelsAvailable;
    if ((source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32) && contiguous(source)) {
        // RGB32 shares ARGB32's layout with alpha 255, so both copy as they
        // stand. The new picture's memory is likely one just freed, whose
        // pages are already there.
        result.picture = PictureMemory::newPicture(source.width(), source.height());
        if (result.picture.isNull())
            throw std::bad_alloc();
        copyMetadata(source, result.picture);
        writeStream(reinterpret_cast<const QRgb*>(source.constBits()), reinterpret_cast<QRgb*>(result.picture.bits()),
                    pixels, stream);
    } else {
        // Straight (not premultiplied) colours in rows without gaps first; then in place.
        result.picture = source.format() == QImage::Format_ARGB32 ? source.copy()
                                                                  : source.convertToFormat(QImage::Format_ARGB32);
        if (result.picture.isNull() || !contiguous(result.picture))
            throw std::bad_alloc();
        QRgb* bits = reinterpret_cast<QRgb*>(result.picture.bits());
        writeStream(bits, bits, pixels, stream);
    }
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
    else if (!contiguous(picture))
        converted = picture.copy();
    const QImage& image = converted.isNull() ? picture : converted;

    // Every end of the picture is known from its size: it holds bits / 8 whole stream bytes.
    const qint64 bytesHeld = qint64(image.width()) * image.height() * 3 / 8;
    std::uint8_t header[kHeaderBytes] = {};
    if (bytesHeld < 1)
        return StegoError(kIncomplete);
    readHeader(image, header, 1);
    const std::uint8_t flag = header[0];
    if (flag == 1 && password.isEmpty())
        return StegoError(kNeedsPassword);
    if (bytesHeld < kHeaderBytes)
        return StegoError(kIncomplete);
    readHeader(image, header, kHeaderBytes);
    quint32 length = 0;
    for (int i = 0; i < 4; ++i)
        length |= quint32(header[1 + i]) << (8 * i);
    if (length > quint64(kMaxLength))
        return StegoError(kInvalidLength);

    // A picture that ends inside the message gives the whole bytes it holds.
    const qint64 count = std::min<qint64>(length, bytesHeld - kHeaderBytes);
    if (length > 0 && count == 0)
        return StegoError(kIncomplete);
    const KeyStream key(flag == 1 ? lowBytes(password) : std::vector<std::uint8_t>());
    return readMessage(reinterpret_cast<const QRgb*>(image.constBits()), count, key);
}

QString decode(std::vector<std::uint8_t>& bytes, const QString& password, qint64 flag)
{
    if (flag == 1 && !password.isEmpty())
        mix(bytes, lowBytes(password));
    // Latin-1 is exactly "byte b gives U+00bb", NUL included.
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace StegoCodec
