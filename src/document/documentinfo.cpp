#include "document/documentinfo.h"

#include "kit/kitparallel.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace DocumentInfo {

qint64 gcd(qint64 a, qint64 b)
{
    while (b != 0) {
        const qint64 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

QString aspectRatioMessage(qint64 width, qint64 height)
{
    const qint64 g = gcd(width, height);
    // A 0 x 0 picture has no ratio; report it as it stands rather than divide by 0.
    const qint64 a = g == 0 ? width : width / g;
    const qint64 b = g == 0 ? height : height / g;
    return QStringLiteral("The image has an aspect ratio of %1:%2").arg(a).arg(b);
}

namespace {

// One bit per 24-bit colour: 2 MiB, no per-colour allocation.
constexpr std::size_t kSetWords = std::size_t(1) << 18;

inline void mark(quint64* bits, QRgb pixel)
{
    const quint32 rgb = pixel & 0xFFFFFFu;
    bits[rgb >> 6] |= quint64(1) << (rgb & 63);
}

// Every pixel of rows [begin, end).
void markRows(const QImage& picture, int begin, int end, quint64* bits)
{
    // The set is larger than a core's cache: fetch the word a few pixels ahead.
    constexpr int kAhead = 8;
    const int w = picture.width();
    for (int y = begin; y < end; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int x = 0;
        for (; x + kAhead < w; ++x) {
            __builtin_prefetch(bits + ((line[x + kAhead] & 0xFFFFFFu) >> 6), 1);
            mark(bits, line[x]);
        }
        for (; x < w; ++x)
            mark(bits, line[x]);
    }
}

} // namespace

qint64 countUniqueColors(const QImage& picture, qint64 step)
{
    if (picture.isNull())
        return 0;
    step = std::max<qint64>(step, 1);
    const QImage argb = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();

    std::vector<quint64> seen(kSetWords, 0);
    if (step == 1) {
        // Bands of rows fill sets of their own, joined afterwards: a union, so
        // the count never depends on how the rows were cut.
        constexpr qint64 kParallelFrom = 1 << 20;
        const int threads = qint64(w) * h < kParallelFrom ? 1 : std::min(KitParallel::ResolveThreads(0), 4);
        const int grain = (h + threads - 1) / threads;
        std::vector<std::vector<quint64>> bandSets(std::size_t(threads - 1));
        KitParallel::ForBands(h, threads, grain, [&](int begin, int end) {
            const int band = begin / grain;
            if (band == 0) {
                markRows(argb, begin, end, seen.data());
                return;
            }
            std::vector<quint64>& own = bandSets[std::size_t(band - 1)];
            own.assign(kSetWords, 0);
            markRows(argb, begin, end, own.data());
        });
        for (const std::vector<quint64>& own : bandSets) {
            for (std::size_t i = 0; i < own.size(); ++i)
                seen[i] |= own[i];
        }
    } else {
        for (qint64 y = 0; y < h; y += step) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
            for (qint64 x = 0; x < w; x += step)
                mark(seen.data(), line[x]);
        }
    }
    qint64 count = 0;
    for (const quint64 word : seen)
        count += std::popcount(word);
    return count;
}

QRectF pdfPlacement(QSizeF page, QSize picture)
{
    const double w = picture.width();
    const double h = picture.height();
    if (w <= 0 || h <= 0)
        return QRectF();
    const double sx = page.width() / w;
    const double sy = page.height() / h;
    const double scale = sx <= sy ? sx : sy;
    if (scale < 1.0)
        return QRectF(0.0, 0.0, w * scale, h * scale);
    return QRectF(0.0, 0.0, w, h);
}

QRectF printPlacement(QSizeF page, QSize picture)
{
    const double w = picture.width();
    const double h = picture.height();
    if (w <= 0 || h <= 0)
        return QRectF();
    const double scale = std::min(page.width() / w, page.height() / h);
    return QRectF(0.0, 0.0, w * scale, h * scale);
}

QString suggestedPdfName(const QString& title)
{
    QString base = title.trimmed();
    // Only a short letters-and-digits tail after the last dot is an extension;
    // "Zelvin OCR" or "Image Name = Barcode" keep their whole text.
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString tail = base.mid(dot + 1);
        const bool extension = !tail.isEmpty() && tail.size() <= 5
            && std::all_of(tail.cbegin(), tail.cend(), [](QChar c) { return c.isLetterOrNumber(); });
        if (extension)
            base.truncate(dot);
    }
    if (base.isEmpty())
        base = QStringLiteral("Untitled");
    return base + QStringLiteral(".pdf");
}

} // namespace DocumentInfo
