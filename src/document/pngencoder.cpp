/*
 * Turns a picture into the bytes of a PNG file in memory. `encode` settles the pixel layout, cuts
 * the rows into bands and has `encodeBand` filter and deflate each one into its own `Band`, so the
 * parallel part shares only the source picture, which it reads. A serial pass then combines the
 * bands' checksums and writes the chunks in row order. That join works only because every band but
 * the last leaves its deflate data unfinished, and the last one finishes it.
 */
#include "document/pngencoder.h"

#include "kit/kitparallel.h"
#include "kit/opaque.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace PngEncoder {
namespace {

// Raw bytes a band holds: large enough that a fresh compression window costs
// next to nothing, small enough that a picture of a few megapixels still
// fills the cores.
constexpr qsizetype kBandBytes = 512 * 1024;

// PNG lengths, sizes and CRCs, and the zlib checksum, are stored highest byte first: 13 becomes 00
// 00 00 0D.
void putBig32(uchar* out, quint32 v)
{
    out[0] = uchar(v >> 24);
    out[1] = uchar(v >> 16);
    out[2] = uchar(v >> 8);
    out[3] = uchar(v);
}

// One row of the picture as the file's bytes: R G B (A).
void unpackRow(const QRgb* in, uchar* out, int width, bool alpha)
{
    if (alpha) {
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = uchar(qRed(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qBlue(in[x]));
            out[3] = uchar(qAlpha(in[x]));
        }
    } else {
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uchar(qRed(in[x]));
            out[1] = uchar(qGreen(in[x]));
            out[2] = uchar(qBlue(in[x]));
        }
    }
}

// Picks whichever of left (a), above (b) and upper left (c) is closest to a + b - c. With 10, 20
// and 12 the estimate is 18, the distances are 8, 2 and 6, and 20 is chosen. Ties must go to a,
// then b, then c, because a decoder repeats the same choice to undo the filter.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// The filtered bytes read as signed, summed by magnitude: the smaller, the
// better they compress.
quint64 magnitude(const uchar* row, qsizetype n)
{
    quint64 sum = 0;
    // A byte of 254 stands for -2 and adds 2; 128 adds the most, 128.
    for (qsizetype i = 0; i < n; ++i)
        sum += row[i] < 128 ? row[i] : 256 - row[i];
    return sum;
}

// Filters `cur` (above it `prev`) five ways into out[type][1..] with the type
// byte first, and returns the type whose bytes are smallest; on a tie the
// lower type, as libpng does.
int filterRow(const uchar* cur, const uchar* prev, qsizetype n, int bpp, std::array<std::vector<uchar>, 5>& out)
{
    uchar* none = out[0].data() + 1;
    uchar* sub = out[1].data() + 1;
    uchar* up = out[2].data() + 1;
    uchar* avg = out[3].data() + 1;
    uchar* pth = out[4].data() + 1;
    std::memcpy(none, cur, size_t(n));
    // The first pixel has no left neighbour, so left and upper left count as zero: Sub leaves the
    // byte alone, Average halves the one above, and Paeth comes down to the byte above.
    for (qsizetype i = 0; i < bpp; ++i) {
        sub[i] = cur[i];
        up[i] = uchar(cur[i] - prev[i]);
        avg[i] = uchar(cur[i] - (prev[i] >> 1));
        pth[i] = uchar(cur[i] - prev[i]);
    }
    for (qsizetype i = bpp; i < n; ++i) {
        sub[i] = uchar(cur[i] - cur[i - bpp]);
        up[i] = uchar(cur[i] - prev[i]);
        // The sum is taken as int, so it cannot wrap at 256: 200 and 100 average to 150.
        avg[i] = uchar(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
        pth[i] = uchar(cur[i] - paeth(cur[i - bpp], prev[i], prev[i - bpp]));
    }
    int best = 0;
    quint64 bestSum = magnitude(none, n);
    for (int type = 1; type < 5; ++type) {
        const quint64 sum = magnitude(out[type].data() + 1, n);
        if (sum < bestSum) {
            best = type;
            bestSum = sum;
        }
    }
    out[best][0] = uchar(best);
    return best;
}

struct Band {
    std::vector<uchar> data; // raw deflate, ending on a byte boundary
    uLong adler = 1;         // of the filtered bytes it compressed
    // Counts the filter type byte of each row too; `adler32_combine` needs this exact length.
    qsizetype rawBytes = 0;
};

// Feeds the pending input to deflate, growing the band whenever its room is used up. A full output
// buffer may mean that zlib still holds bytes back, so the loop goes on until a call leaves room
// to spare and no input.
void deflateSome(z_stream& stream, Band& band, int flush)
{
    do {
        // Taken before the resize, which may move the data; `next_out` must then be set again from
        // this offset.
        const size_t used = band.data.size() - stream.avail_out;
        if (stream.avail_out == 0) {
            band.data.resize(band.data.size() + 65536);
            stream.next_out = band.data.data() + used;
            stream.avail_out = 65536;
        }
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            throw std::runtime_error("the PNG compressor failed");
        if (flush == Z_FINISH && result == Z_STREAM_END)
            return;
    } while (stream.avail_out == 0 || stream.avail_in != 0);
}

// Filters and compresses rows [begin, end); the band ends on a byte boundary,
// and finishes the stream when it is the last.
void encodeBand(const QImage& picture, bool alpha, int level, int begin, int end, bool last, Band& band)
{
    const int width = picture.width();
    const int bpp = alpha ? 4 : 3;
    const qsizetype n = qsizetype(width) * bpp;
    // PNG filters treat the row above the picture as zeros, which is what the first band starts
    // with.
    std::vector<uchar> prev(size_t(n), 0);
    std::vector<uchar> cur(static_cast<size_t>(n));
    std::array<std::vector<uchar>, 5> filtered;
    for (auto& row : filtered)
        row.resize(size_t(n) + 1);
    // A later band needs the unfiltered row above it. Reading it from the picture spares waiting
    // for the band before.
    if (begin > 0)
        unpackRow(reinterpret_cast<const QRgb*>(picture.constScanLine(begin - 1)), prev.data(), width, alpha);

    z_stream stream{};
    // Raw deflate: the one zlib header and trailer are the file's, not the band's.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        throw std::bad_alloc();
    band.rawBytes = (n + 1) * (end - begin);
    band.data.resize(deflateBound(&stream, uLong(band.rawBytes)) + 64);
    stream.next_out = band.data.data();
    stream.avail_out = uInt(band.data.size());
    // zlib's state has no destructor, so it has to be freed on the way out of a failure as well.
    try {
        for (int y = begin; y < end; ++y) {
            unpackRow(reinterpret_cast<const QRgb*>(picture.constScanLine(y)), cur.data(), width, alpha);
            const int type = filterRow(cur.data(), prev.data(), n, bpp, filtered);
            uchar* row = filtered[type].data();
            band.adler = adler32(band.adler, row, uInt(n + 1));
            stream.next_in = row;
            stream.avail_in = uInt(n + 1);
            deflateSome(stream, band, Z_NO_FLUSH);
            // The current row becomes the row above without a copy; the next unpack overwrites the
            // older one.
            std::swap(prev, cur);
        }
        // A sync flush pads to a whole byte without marking a final block, so the next band's
        // blocks can follow directly. Finishing any band but the last would make a decoder stop
        // there.
        deflateSome(stream, band, last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (...) {
        deflateEnd(&stream);
        throw;
    }
    band.data.resize(band.data.size() - stream.avail_out);
    deflateEnd(&stream);
}

// Writes PNG chunks as `begin`, any number of `append` calls, then `end`. The length goes out
// first, so the appended pieces must add up to the length given to `begin`. The CRC covers the
// type and the data, but not the length.
class ChunkWriter {
public:
    explicit ChunkWriter(QByteArray& out) : m_out(out) {}

    void chunk(const char* type, const uchar* data, qsizetype length)
    {
        begin(type, length);
        // An empty chunk passes null data, for which zlib's CRC function returns its initial
        // value, losing the CRC of the type.
        if (length > 0)
            append(data, length);
        end();
    }
    void begin(const char* type, qsizetype length)
    {
        uchar head[8];
        putBig32(head, quint32(length));
        std::memcpy(head + 4, type, 4);
        m_out.append(reinterpret_cast<const char*>(head), 8);
        m_crc = crc32(0, head + 4, 4);
    }
    void append(const uchar* data, qsizetype length)
    {
        m_out.append(reinterpret_cast<const char*>(data), length);
        m_crc = crc32_z(m_crc, data, size_t(length));
    }
    void end()
    {
        uchar crc[4];
        putBig32(crc, quint32(m_crc));
        m_out.append(reinterpret_cast<const char*>(crc), 4);
    }

private:
    QByteArray& m_out;
    uLong m_crc = 0;
};

} // namespace

bool fullyOpaque(const QImage& picture)
{
    if (!picture.hasAlphaChannel())
        return true;
    return KitOpaque::AllOpaque(picture.constBits(), picture.bytesPerLine(), picture.width(), picture.height(),
                                0xFF000000u);
}

QByteArray encode(const QImage& source, int level)
{
    // Also keeps the height at 1 or more, as the clamp below requires.
    if (source.isNull())
        throw std::runtime_error("there is no picture to write");
    const QImage picture = source.format() == QImage::Format_ARGB32 ? source
                                                                    : source.convertToFormat(QImage::Format_ARGB32);
    const bool alpha = !fullyOpaque(picture);
    const int width = picture.width();
    const int height = picture.height();
    const qsizetype rowBytes = qsizetype(width) * (alpha ? 4 : 3) + 1;
    // At 1000 opaque pixels a row takes 3001 bytes, so a band holds 174 rows; a height of 1000
    // gives 6 bands, the last of 130 rows. A row larger than a band still gets a band of its own.
    const int rowsPerBand = int(std::clamp<qsizetype>(kBandBytes / rowBytes, 1, height));
    const int bandCount = (height + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands(static_cast<size_t>(bandCount));
    KitParallel::ForBands(bandCount, KitParallel::ResolveThreads(0), 1, [&](int first, int last) {
        for (int b = first; b < last; ++b) {
            const int begin = b * rowsPerBand;
            encodeBand(picture, alpha, level, begin, std::min(height, begin + rowsPerBand), b == bandCount - 1,
                       bands[size_t(b)]);
        }
    });

    // The zlib stream: its header, the bands in order, the checksum of all
    // the filtered bytes.
    uLong adler = 1;
    qsizetype compressed = 0;
    for (const Band& band : bands) {
        // The order matters: each checksum is joined to that of all the bytes before it.
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawBytes));
        compressed += qsizetype(band.data.size());
    }
    const int levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3; // informative only
    uchar zhead[2] = {0x78, uchar(levelFlags << 6)};
    // The two header bytes, read as one big-endian number, must be a multiple of 31. At level 7
    // they start as 78 C0, or 30912, which leaves 5; adding 26 gives 78 DA.
    zhead[1] = uchar(zhead[1] + 31 - (zhead[0] * 256 + zhead[1]) % 31);
    uchar ztail[4];
    putBig32(ztail, quint32(adler));

    QByteArray file;
    // Signature, IHDR, 12 bytes of framing for each IDAT and for IEND, the data, and the zlib
    // header and trailer.
    file.reserve(8 + 25 + 12 * qsizetype(bandCount + 1) + compressed + 6);
    file.append("\x89PNG\r\n\x1a\n", 8);
    ChunkWriter chunks(file);
    uchar header[13];
    putBig32(header, quint32(width));
    putBig32(header + 4, quint32(height));
    header[8] = 8;              // bits a channel
    header[9] = alpha ? 6 : 2;  // RGBA or RGB
    header[10] = header[11] = header[12] = 0; // deflate, adaptive filters, not interlaced
    chunks.chunk("IHDR", header, 13);
    for (int b = 0; b < bandCount; ++b) {
        const Band& band = bands[size_t(b)];
        const bool first = b == 0;
        const bool lastBand = b == bandCount - 1;
        // Decoders join the IDAT data into one stream, so the zlib header and checksum can ride in
        // the first and last band's chunks. A lone band carries both, 6 bytes more.
        chunks.begin("IDAT", qsizetype(band.data.size()) + (first ? 2 : 0) + (lastBand ? 4 : 0));
        if (first)
            chunks.append(zhead, 2);
        chunks.append(band.data.data(), qsizetype(band.data.size()));
        if (lastBand)
            chunks.append(ztail, 4);
        chunks.end();
    }
    chunks.chunk("IEND", nullptr, 0);
    return file;
}

} // namespace PngEncoder
