/*
 * Checks the layout a frame announces and converts its bytes to RGB32 pixels, whole from a gray or
 * RGB frame or one channel at a time from three colour frames. The size sums and row loops rely on
 * the bounds that check() sets, so addFrame() runs it again before touching the data. Between
 * frames the Assembler keeps the picture and a mask of the channels filled so far, and result()
 * hands the picture out only once it is complete.
 */
#include "acquire/scanframes.h"

#include "platform/errors.h"
#include "platform/magicksetup.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace ScanFrames {

namespace {

int channelsOf(Format format)
{
    return format == Format::Rgb ? 3 : 1;
}

// Rounded up to whole bytes: 10 gray pixels of 1 bit need 2 bytes, 10 RGB pixels of 16 bits need
// 60.
qint64 neededBytesPerLine(const Params& p)
{
    return (qint64(p.pixelsPerLine) * channelsOf(p.format) * p.depth + 7) / 8;
}

// Rows a picture of this width may have.
qint64 maxRows(int pixelsPerLine)
{
    // The wider the picture, the fewer rows the pixel budget leaves; the side limit caps narrow
    // ones. The lower bound of 1 keeps the division defined for a width of 0.
    return std::min<qint64>(MagickSetup::kMaxSide, MagickSetup::kPixelBudget / std::max(1, pixelsPerLine));
}

[[noreturn]] void unusable(const QString& reason)
{
    throw UserError(unusableMessage(reason));
}

// Sample number index of a row, scaled to 0..255; a 1-bit sample gives 255 when set.
inline int sample(const uchar* row, qint64 index, int depth)
{
    switch (depth) {
    case 1:
        // The leftmost pixel is the highest bit: index 10 lies in byte 1 under the mask 0x20.
        return (row[index >> 3] & (0x80 >> (index & 7))) ? 255 : 0;
    case 16: {
        quint16 v;
        // Copied because a row need not start at an address aligned for 16-bit reads. The high
        // byte is kept, so 0xABCD becomes 0xAB.
        std::memcpy(&v, row + index * 2, 2); // the scanner's samples are in host byte order
        return v >> 8;
    }
    default:
        return row[index];
    }
}

} // namespace

QString unusableMessage(const QString& reason)
{
    return QStringLiteral("The scan could not be used: ") + reason;
}

std::optional<QString> check(const Params& p)
{
    if (p.format == Format::Unknown)
        return QStringLiteral("the scanner sent a frame of an unknown format.");
    if (p.depth != 1 && p.depth != 8 && p.depth != 16)
        return QStringLiteral("a sample depth of %1 bits is not supported.").arg(p.depth);
    if (p.pixelsPerLine <= 0)
        return QStringLiteral("the scanner announced %1 pixels per line.").arg(p.pixelsPerLine);
    if (p.lines == 0 || p.lines < -1)
        return QStringLiteral("the scanner announced %1 lines.").arg(p.lines);
    // An unknown length counts as one row here, so only the width is judged; addFrame() tests the
    // rows once they are in.
    const QString oversize = MagickSetup::oversizeMessage(p.pixelsPerLine, std::max(p.lines, 1));
    if (!oversize.isEmpty())
        return oversize;
    // As width and depth are positive by now, the needed size is at least 1. Passing this test
    // therefore also rules out a zero bytesPerLine, by which addFrame() divides.
    if (p.bytesPerLine < neededBytesPerLine(p))
        return QStringLiteral("its rows of %1 bytes are shorter than the %2 pixels they announce.")
            .arg(p.bytesPerLine)
            .arg(p.pixelsPerLine);
    // Six bytes a pixel is the widest layout (16-bit RGB); a longer stride is padding gone wild.
    if (qint64(p.bytesPerLine) > qint64(p.pixelsPerLine) * 6 + 4096)
        return QStringLiteral("its rows of %1 bytes are far longer than %2 pixels need.")
            .arg(p.bytesPerLine)
            .arg(p.pixelsPerLine);
    return std::nullopt;
}

qint64 byteLimit(const Params& p)
{
    const qint64 rows = p.lines > 0 ? p.lines : maxRows(p.pixelsPerLine);
    return qint64(p.bytesPerLine) * rows;
}

void Assembler::addFrame(const Params& p, const QByteArray& data)
{
    if (const std::optional<QString> reason = check(p))
        unusable(*reason);
    qint64 rows = p.lines;
    if (rows > 0) {
        // Surplus bytes are ignored; only missing ones are an error.
        if (data.size() < qint64(p.bytesPerLine) * rows)
            unusable(QStringLiteral("the data ended after %1 of %2 rows.").arg(data.size() / p.bytesPerLine).arg(rows));
    } else {
        if (data.size() % p.bytesPerLine != 0)
            unusable(QStringLiteral("the data ended in the middle of a row."));
        rows = data.size() / p.bytesPerLine;
        if (rows == 0)
            unusable(QStringLiteral("no rows came."));
        // The length is known only now, so this is where a scan of unannounced length meets the
        // row limit.
        if (rows > maxRows(p.pixelsPerLine))
            unusable(MagickSetup::oversizeMessage(p.pixelsPerLine, rows));
    }
    const int width = p.pixelsPerLine;
    const int height = static_cast<int>(rows);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());

    if (p.format == Format::Gray || p.format == Format::Rgb) {
        // Also refuses a gray or RGB frame after a colour frame, which would overwrite the
        // channels collected.
        if (m_single || m_channels != 0)
            unusable(QStringLiteral("more frames came than one picture holds."));
        QImage picture(width, height, QImage::Format_RGB32);
        if (picture.isNull())
            throw std::bad_alloc();
        for (int y = 0; y < height; ++y) {
            const uchar* row = bytes + qint64(y) * p.bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
            if (p.format == Format::Gray) {
                for (int x = 0; x < width; ++x) {
                    int v = sample(row, x, p.depth);
                    // Applies to gray frames only; in RGB and single-colour frames a set bit stays
                    // full intensity.
                    if (p.depth == 1)
                        v = 255 - v; // line art: a set bit is black
                    out[x] = qRgb(v, v, v);
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    // Counts samples, not bytes, so it fits every depth: pixel 2 uses samples 6, 7
                    // and 8.
                    const qint64 i = qint64(x) * 3;
                    out[x] = qRgb(sample(row, i, p.depth), sample(row, i + 1, p.depth), sample(row, i + 2, p.depth));
                }
            }
        }
        m_picture = picture;
        m_single = true;
        return;
    }

    const int bit = p.format == Format::Red ? 1 : p.format == Format::Green ? 2 : 4;
    if (m_single)
        unusable(QStringLiteral("more frames came than one picture holds."));
    if (m_channels & bit)
        unusable(QStringLiteral("a colour frame came twice."));
    // The first colour frame fixes the size. Starting from opaque black leaves each channel at 0
    // until its frame arrives.
    if (m_channels == 0) {
        m_picture = QImage(width, height, QImage::Format_RGB32);
        if (m_picture.isNull())
            throw std::bad_alloc();
        m_picture.fill(qRgb(0, 0, 0));
    } else if (m_picture.width() != width || m_picture.height() != height) {
        unusable(QStringLiteral("its colour frames differ in size (%1 x %2 and %3 x %4).")
                     .arg(m_picture.width())
                     .arg(m_picture.height())
                     .arg(width)
                     .arg(height));
    }
    const int shift = p.format == Format::Red ? 16 : p.format == Format::Green ? 8 : 0;
    // Replaces one channel and keeps the rest: a green sample of 0xAA turns 0xff102030 into
    // 0xff10aa30. This is why the frames may come in any order.
    for (int y = 0; y < height; ++y) {
        const uchar* row = bytes + qint64(y) * p.bytesPerLine;
        auto* out = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = (out[x] & ~(0xffu << shift)) | (QRgb(sample(row, x, p.depth)) << shift);
    }
    m_channels |= bit;
}

bool Assembler::complete() const
{
    // 7 is 1 + 2 + 4, all three colours seen.
    return m_single || m_channels == 7;
}

QImage Assembler::result() const
{
    if (!complete())
        unusable(QStringLiteral("a colour frame is missing."));
    return m_picture;
}

} // namespace ScanFrames
