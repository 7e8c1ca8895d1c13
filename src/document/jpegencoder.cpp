#include "document/jpegencoder.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace JpegEncoder {
namespace {

// libjpeg's default on an error is to end the process; here it jumps back
// to the encoder with the message instead.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* jump = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, jump->message);
    std::longjmp(jump->back, 1);
}

void onMessage(j_common_ptr, int) {}

// The picture's own bytes go in as they lie in memory, alpha skipped.
constexpr J_COLOR_SPACE kPictureLayout =
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    JCS_EXT_BGRX;
#else
    JCS_EXT_XRGB;
#endif

// The Huffman tables of a file: DC and AC, for luma (0) and chroma (1).
struct Tables {
    JHUFF_TBL dc[2];
    JHUFF_TBL ac[2];
};

// Nothing here has a destructor: longjmp leaves it. The file comes back in
// a buffer of libjpeg's (malloc), freed by the caller; false with the
// message on a failure. With no `tables`, libjpeg's standard ones, or with
// `optimize` its own tables made for the picture, which keep every
// coefficient of the picture in memory between its two passes.
bool compress(const QImage& picture, int quality, const Tables* tables, bool optimize, unsigned char** file,
              unsigned long* size, ErrorJump& jump)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&jump.manager);
    jump.manager.error_exit = onError;
    jump.manager.emit_message = onMessage;
    if (setjmp(jump.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, file, size);
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    info.input_components = 4;
    info.in_color_space = kPictureLayout;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = optimize ? TRUE : FALSE;
    if (tables) {
        for (int i = 0; i < 2; ++i) {
            *info.dc_huff_tbl_ptrs[i] = tables->dc[i];
            *info.ac_huff_tbl_ptrs[i] = tables->ac[i];
        }
    }
    info.density_unit = 1; // dots per inch
    info.X_density = 72;
    info.Y_density = 72;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(picture.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Reads the entropy-coded bytes of a scan, byte stuffing removed; zeros
// after its end.
class BitReader {
public:
    BitReader(const uchar* data, const uchar* end) : m_data(data), m_end(end) {}

    quint32 peek16()
    {
        if (m_count < 16)
            fill();
        return quint32(m_bits >> 48);
    }

    void skip(int n)
    {
        if (m_count < n)
            fill();
        m_bits <<= n;
        m_count -= n;
    }

    // Bits taken past the end of the scan: a damaged scan.
    bool overran() const { return m_padding * 8 > m_count; }

private:
    void fill()
    {
        while (m_count <= 56) {
            quint64 byte = 0;
            if (m_data < m_end && !(m_data[0] == 0xff && (m_data + 1 >= m_end || m_data[1] != 0))) {
                byte = *m_data;
                m_data += byte == 0xff ? 2 : 1;
            } else {
                ++m_padding;
            }
            m_bits |= byte << (56 - m_count);
            m_count += 8;
        }
    }

    const uchar* m_data;
    const uchar* m_end;
    quint64 m_bits = 0;
    int m_count = 0;
    int m_padding = 0;
};

// Symbol counts per table, the 257th entry kept for the table maker.
using Counts = std::array<long, 257>;

// Counts the Huffman symbols of a baseline file from compress(): the same
// counts libjpeg gathers in its first pass, since the symbols stand for the
// coefficients whatever the tables. False for anything else in the file.
bool countSymbols(const uchar* file, size_t size, Counts (&dc)[2], Counts (&ac)[2])
{
    // Canonical codes: a lookup on the next 16 bits gives length << 8 | symbol.
    std::vector<quint16> lookup[2][2];
    struct Component {
        int id, h, v, dcTable, acTable;
    };
    std::vector<Component> components;
    int width = 0, height = 0;
    size_t i = 2;
    while (i + 4 <= size) {
        if (file[i] != 0xff)
            return false;
        const int marker = file[i + 1];
        const size_t length = size_t(file[i + 2]) << 8 | file[i + 3];
        const uchar* segment = file + i + 4;
        const size_t end = i + 2 + length;
        if (end > size || length < 2)
            return false;
        if (marker == 0xc4) {
            for (size_t at = 0; at < length - 2;) {
                const int kind = segment[at] >> 4, id = segment[at] & 15;
                if (kind > 1 || id > 1 || at + 17 > length - 2)
                    return false;
                auto& table = lookup[kind][id];
                table.assign(65536, 0);
                const uchar* values = segment + at + 17;
                quint32 code = 0;
                int n = 0;
                for (int bits = 1; bits <= 16; ++bits) {
                    for (int k = 0; k < segment[at + bits]; ++k, ++n, ++code) {
                        const quint32 first = code << (16 - bits), last = (code + 1) << (16 - bits);
                        if (last > 65536 || at + 17 + size_t(n) >= length - 2)
                            return false;
                        std::fill(table.begin() + first, table.begin() + last, quint16(bits << 8 | values[n]));
                    }
                    code <<= 1;
                }
                at += 17 + size_t(n);
            }
        } else if (marker == 0xc0) {
            height = segment[1] << 8 | segment[2];
            width = segment[3] << 8 | segment[4];
            for (int c = 0; c < segment[5]; ++c)
                components.push_back({segment[6 + 3 * c], segment[7 + 3 * c] >> 4, segment[7 + 3 * c] & 15, 0, 0});
        } else if (marker == 0xda) {
            if (segment[0] != components.size())
                return false;
            for (size_t c = 0; c < components.size(); ++c) {
                if (segment[1 + 2 * c] != components[c].id)
                    return false;
                components[c].dcTable = segment[2 + 2 * c] >> 4;
                components[c].acTable = segment[2 + 2 * c] & 15;
                if (components[c].dcTable > 1 || components[c].acTable > 1
                    || lookup[0][components[c].dcTable].empty() || lookup[1][components[c].acTable].empty())
                    return false;
            }
            int hMax = 1, vMax = 1;
            for (const Component& c : components) {
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
            }
            const long mcus = long((width + 8 * hMax - 1) / (8 * hMax)) * ((height + 8 * vMax - 1) / (8 * vMax));
            BitReader reader(file + end, file + size);
            for (long mcu = 0; mcu < mcus; ++mcu) {
                for (const Component& c : components) {
                    const quint16* dcCodes = lookup[0][c.dcTable].data();
                    const quint16* acCodes = lookup[1][c.acTable].data();
                    for (int block = 0; block < c.h * c.v; ++block) {
                        quint16 entry = dcCodes[reader.peek16()];
                        if (!entry)
                            return false;
                        reader.skip(entry >> 8);
                        ++dc[c.dcTable][entry & 0xff];
                        reader.skip(entry & 0xff);
                        for (int k = 1; k < 64;) {
                            entry = acCodes[reader.peek16()];
                            if (!entry)
                                return false;
                            reader.skip(entry >> 8);
                            const int symbol = entry & 0xff;
                            ++ac[c.acTable][symbol];
                            if ((symbol & 15) == 0) {
                                if (symbol != 0xf0)
                                    break; // end of block
                                k += 16;
                            } else {
                                reader.skip(symbol & 15);
                                k += (symbol >> 4) + 1;
                            }
                            if (k > 64)
                                return false;
                        }
                    }
                }
            }
            return !reader.overran();
        }
        i = end;
    }
    return false;
}

// libjpeg's own table maker (jpeg_gen_optimal_table), step for step, so
// that the tables are the ones its optimising pass makes.
JHUFF_TBL optimalTable(Counts freq)
{
    constexpr int kMaxLength = 32;
    std::array<int, 257> codeSize{};
    std::array<int, 257> others;
    others.fill(-1);
    std::array<int, kMaxLength + 1> bits{};
    freq[256] = 1; // a code point no symbol takes, so no code is all ones
    for (;;) {
        int c1 = -1, c2 = -1;
        long v = 1000000000L;
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] && freq[i] <= v) {
                v = freq[i];
                c1 = i;
            }
        }
        v = 1000000000L;
        for (int i = 0; i <= 256; ++i) {
            if (freq[i] && freq[i] <= v && i != c1) {
                v = freq[i];
                c2 = i;
            }
        }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }
    for (int i = 0; i <= 256; ++i) {
        if (codeSize[i])
            ++bits[std::min(codeSize[i], kMaxLength)];
    }
    int i = kMaxLength;
    for (; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            ++bits[i - 1];
            bits[j + 1] += 2;
            --bits[j];
        }
    }
    while (bits[i] == 0)
        --i;
    --bits[i]; // the reserved code point
    JHUFF_TBL table{};
    for (int k = 0; k <= 16; ++k)
        table.bits[k] = UINT8(bits[k]);
    int p = 0;
    for (int length = 1; length <= kMaxLength; ++length) {
        for (int symbol = 0; symbol <= 255; ++symbol) {
            if (codeSize[symbol] == length)
                table.huffval[p++] = UINT8(symbol);
        }
    }
    table.sent_table = FALSE;
    return table;
}

using LibraryBuffer = std::unique_ptr<unsigned char, decltype(&std::free)>;

// From this size on, the picture is coded twice (see encode()).
constexpr qint64 kTwoPassPixels = qint64(2) << 20;

} // namespace

QByteArray encode(const QImage& source, int quality)
{
    const QImage picture = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_ARGB32);
    ErrorJump jump{};
    unsigned char* file = nullptr;
    unsigned long size = 0;
    // libjpeg's optimising pass keeps the coefficients of the whole picture,
    // for a large one tens of megabytes of fresh memory, which costs more
    // than coding the picture twice: a first file with the standard tables
    // gives the counts of the symbols, the tables made from them go into the
    // second. A small picture takes libjpeg's own way.
    if (qint64(picture.width()) * picture.height() < kTwoPassPixels) {
        const bool ok = compress(picture, quality, nullptr, true, &file, &size, jump);
        const LibraryBuffer owner(file, &std::free);
        if (!ok)
            throw std::runtime_error(std::string("the JPEG writer failed: ") + jump.message);
        return QByteArray(reinterpret_cast<const char*>(file), qsizetype(size));
    }
    bool ok = compress(picture, quality, nullptr, false, &file, &size, jump);
    LibraryBuffer first(file, &std::free);
    Counts dc[2] = {}, ac[2] = {};
    const bool counted = ok && countSymbols(first.get(), size, dc, ac);
    first.reset();
    file = nullptr;
    size = 0;
    if (counted) {
        Tables tables;
        for (int i = 0; i < 2; ++i) {
            tables.dc[i] = optimalTable(dc[i]);
            tables.ac[i] = optimalTable(ac[i]);
        }
        ok = compress(picture, quality, &tables, false, &file, &size, jump);
    } else if (ok) {
        ok = compress(picture, quality, nullptr, true, &file, &size, jump);
    }
    const LibraryBuffer owner(file, &std::free);
    if (!ok)
        throw std::runtime_error(std::string("the JPEG writer failed: ") + jump.message);
    return QByteArray(reinterpret_cast<const char*>(file), qsizetype(size));
}

} // namespace JpegEncoder
