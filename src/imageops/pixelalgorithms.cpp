#include "imageops/pixelalgorithms.h"

#include "kit/kitparallel.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

namespace PixelAlgorithms {
namespace {

constexpr QRgb kOpaque = 0xff000000u;

QImage argb(const QImage& picture)
{
    return picture.format() == QImage::Format_ARGB32 ? picture
                                                     : picture.convertToFormat(QImage::Format_ARGB32);
}

QImage newPicture(int width, int height)
{
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull() && width > 0 && height > 0)
        throw std::bad_alloc();
    return out;
}

// Row bands over the cores; every row is computed from its own inputs only.
void forRows(int height, int width, const std::function<void(int, int)>& body)
{
    KitParallel::ForBands(height, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width), body);
}

// Three tables, one per channel, already shifted into place in a QRgb.
struct ChannelTables {
    std::array<quint32, 256> red;
    std::array<quint32, 256> green;
    std::array<quint32, 256> blue;
};

QImage mapChannels(const QImage& src, const ChannelTables& t)
{
    const int w = src.width();
    const int h = src.height();
    QImage out = newPicture(w, h);
    const qsizetype inStride = src.bytesPerLine();
    const qsizetype outStride = out.bytesPerLine();
    const uchar* inBits = src.constBits();
    uchar* outBits = out.bits();
    forRows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(inBits + y * inStride);
            auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
            for (int x = 0; x < w; ++x) {
                const QRgb p = in[x];
                o[x] = kOpaque | t.red[(p >> 16) & 0xff] | t.green[(p >> 8) & 0xff] | t.blue[p & 0xff];
            }
        }
    });
    return out;
}

// The prism's remainder: |trunc(a) rem 255|, sign of the dividend as in C++.
inline int waveComponent(double a)
{
    if (std::fabs(a) < 9.0e18) {
        const int r = static_cast<int>(static_cast<qint64>(a) % 255);
        return r < 0 ? -r : r;
    }
    return static_cast<int>(std::fabs(std::fmod(std::trunc(a), 255.0)));
}

// The sine of arguments up to kFastSineLimit, within 1e-14 of the library's,
// several times faster: Cody-Waite reduction by pi/2 (exact for fewer than
// 2^20 quarter turns) and the classic minimax kernels on [-pi/4, pi/4].
constexpr double kFastSineLimit = 1.6e6;

inline double fastSine(double x)
{
    constexpr double invPio2 = 6.36619772367581382433e-01;
    constexpr double pio2_1 = 1.57079632673412561417e+00;  // first 33 bits of pi/2
    constexpr double pio2_1t = 6.07710050650619224932e-11; // pi/2 - pio2_1
    constexpr double shifter = 6755399441055744.0;         // 1.5 x 2^52: rounds to a whole number
    const double fn = (x * invPio2 + shifter) - shifter;
    const int n = static_cast<int>(fn);
    const double r = (x - fn * pio2_1) - fn * pio2_1t;
    const double z = r * r;
    const double sinR = r + r * z * (-1.66666666666666324348e-01 + z * (8.33333333332248946124e-03
        + z * (-1.98412698298579493134e-04 + z * (2.75573137070700676789e-06
        + z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double cosR = 1.0 - 0.5 * z + z * z * (4.16666666666666019037e-02 + z * (-1.38888888888741095749e-03
        + z * (2.48015872894767294178e-05 + z * (-2.75573143513906633035e-07
        + z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    // Quarter turn n: sin, cos, -sin, -cos (no branches, so the loop vectorises).
    const double v = (n & 1) ? cosR : sinR;
    return (n & 2) ? -v : v;
}

// The blue wave from the fast sine, bit for bit as with the library's sine:
// the fast sine decides unless the product lies so near a whole number that
// its small error could matter; then the library's sine does. The product is
// below 2^31 here (k is small), so trunc(|v|) fits an int.
inline int blueWave(double arg, double fast, double k, int blue, double margin)
{
    const double a = std::fabs((fast * k) * double(blue));
    const int t = static_cast<int>(a);
    const double f = a - double(t);
    if (f > margin && f < 1.0 - margin)
        return int(unsigned(t) % 255u); // |trunc(v) rem 255| = trunc(|v|) rem 255
    return waveComponent((std::sin(arg) * k) * double(blue));
}

struct Point {
    int x;
    int y;
};

// The projection profile's variance for a set of dark pixels.
double varianceOfPoints(const std::vector<Point>& points, int width, int height, double angleDegrees)
{
    const qint64 diagonal = static_cast<qint64>(std::sqrt(double(width) * width + double(height) * height));
    const qint64 n = diagonal / 2;
    if (n <= 0)
        return 0.0; // no bins: nothing to measure
    const double binWidth = double(diagonal) / double(n);
    const double offset = double(n) * 0.5;
    const double r = angleDegrees * 3.14159265359 / 180.0;
    const double s = std::sin(r);
    const double c = std::cos(r);
    std::vector<qint64> bins(static_cast<size_t>(n), 0);
    for (const Point& p : points) {
        const double position = (double(p.x) * c + double(p.y) * s) / binWidth + offset;
        if (!(position > -1.0) || position >= double(n))
            continue;
        const qint64 b = static_cast<qint64>(position); // toward zero: -0.9 lands in bin 0
        if (b >= 0 && b < n)
            ++bins[static_cast<size_t>(b)];
    }
    qint64 sum = 0;
    qint64 squares = 0;
    for (qint64 v : bins) {
        sum += v;
        squares += v * v;
    }
    return (double(squares) - double(sum * sum) / double(n)) / double(n);
}

// The dark pixels of every step-th column and row: red below 127.
std::vector<Point> darkPoints(const QImage& src, int step)
{
    std::vector<Point> points;
    for (int y = 0; y < src.height(); y += step) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < src.width(); x += step) {
            if (qRed(row[x]) < 127)
                points.push_back({x, y});
        }
    }
    return points;
}

} // namespace

QImage autoWhiteBalance(const QImage& picture, double gamma, qint64 brightnessOffset)
{
    const QImage src = argb(picture);
    const int w = src.width();
    const int h = src.height();
    if (w <= 0 || h <= 0)
        return src;

    // Whole-number sums are exact in any order, so the bands may add up in any order too.
    qint64 sums[3] = {0, 0, 0};
    std::mutex lock;
    forRows(h, w, [&](int y0, int y1) {
        qint64 r = 0, g = 0, b = 0;
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb p = row[x];
                r += (p >> 16) & 0xff;
                g += (p >> 8) & 0xff;
                b += p & 0xff;
            }
        }
        std::lock_guard<std::mutex> guard(lock);
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
    });

    const double n = double(qint64(w) * qint64(h));
    const double means[3] = {double(sums[0]) / n, double(sums[1]) / n, double(sums[2]) / n};
    const double grey = (means[0] + means[1] + means[2]) / 3.0;
    double gains[3];
    for (int c = 0; c < 3; ++c) // a channel without any light has no finite gain: leave it alone
        gains[c] = means[c] > 0.0 ? grey / means[c] : 1.0;
    const double exponent = 1.0 / gamma;
    const double offset = double(brightnessOffset);

    ChannelTables tables;
    std::array<quint32, 256>* channel[3] = {&tables.red, &tables.green, &tables.blue};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            const double t = std::pow((double(v) * gains[c]) / 255.0, exponent);
            const double o = t * 255.0 + offset;
            (*channel[c])[v] = quint32(clampComponent(o)) << (16 - 8 * c);
        }
    }
    return mapChannels(src, tables);
}

int posterizeStep(qint64 levels)
{
    if (levels < 2)
        return 255;
    const double step = std::trunc(255.0 / double(levels - 1));
    return step < 1.0 ? 1 : static_cast<int>(step);
}

QImage posterize(const QImage& picture, qint64 levels)
{
    const QImage src = argb(picture);
    const int step = posterizeStep(levels);
    ChannelTables tables;
    for (int v = 0; v < 256; ++v) {
        const double q = std::floor(double(v) / double(step) + 0.5) * double(step);
        const quint32 c = quint32(clampComponent(q)); // 256 and above become 255
        tables.red[v] = c << 16;
        tables.green[v] = c << 8;
        tables.blue[v] = c;
    }
    return mapChannels(src, tables);
}

int dodge(int grey, int blurredNegative)
{
    if (blurredNegative >= 255)
        return 255;
    const double o = std::min(255.0, double(grey * 255) / double(255 - blurredNegative));
    return clampComponent(o);
}

QImage colourDodge(const QImage& greyPicture, const QImage& blurredNegative)
{
    if (greyPicture.size() != blurredNegative.size())
        return {};
    const QImage g = argb(greyPicture);
    const QImage b = argb(blurredNegative);
    static const std::vector<quint8> table = [] {
        std::vector<quint8> t(256 * 256);
        for (int gc = 0; gc < 256; ++gc)
            for (int bc = 0; bc < 256; ++bc)
                t[size_t(gc) * 256 + size_t(bc)] = quint8(dodge(gc, bc));
        return t;
    }();
    const int w = g.width();
    const int h = g.height();
    QImage out = newPicture(w, h);
    const quint8* d = table.data();
    forRows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* gr = reinterpret_cast<const QRgb*>(g.constScanLine(y));
            const auto* br = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb gp = gr[x];
                const QRgb bp = br[x];
                const quint32 r = d[((gp >> 8) & 0xff00) | ((bp >> 16) & 0xff)];
                const quint32 gg = d[(gp & 0xff00) | ((bp >> 8) & 0xff)];
                const quint32 bb = d[((gp & 0xff) << 8) | (bp & 0xff)];
                o[x] = kOpaque | (r << 16) | (gg << 8) | bb;
            }
        }
    });
    return out;
}

int blendComponent(int sketch, int colour, double weight)
{
    const int s = std::max(30, sketch);
    const double d = std::min(255.0, (255.0 / double(256 - s)) * double(colour));
    const double out = double(s) * (1.0 - weight) + std::trunc(d) * weight;
    return clampComponent(out);
}

QImage blendWithColor(const QImage& sketchPicture, const QImage& colourPicture, double weight)
{
    if (sketchPicture.size() != colourPicture.size())
        return {};
    const QImage sk = argb(sketchPicture);
    const QImage co = argb(colourPicture);
    // One table per command: the blend of every sketch and colour component at this weight.
    std::vector<quint8> table(256 * 256);
    for (int s = 0; s < 256; ++s)
        for (int c = 0; c < 256; ++c)
            table[size_t(s) * 256 + size_t(c)] = quint8(blendComponent(s, c, weight));
    const quint8* t = table.data();
    const int w = sk.width();
    const int h = sk.height();
    QImage out = newPicture(w, h);
    forRows(h, w, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* sr = reinterpret_cast<const QRgb*>(sk.constScanLine(y));
            const auto* cr = reinterpret_cast<const QRgb*>(co.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb sp = sr[x];
                const int sum = qRed(sp) + qGreen(sp) + qBlue(sp);
                if (sum / 3 > 245) { // the mean cut toward zero, as (sum / 3.0) would be
                    o[x] = 0xffffffffu;
                    continue;
                }
                const QRgb cp = cr[x];
                const quint32 r = t[size_t(qRed(sp)) * 256 + size_t(qRed(cp))];
                const quint32 g = t[size_t(qGreen(sp)) * 256 + size_t(qGreen(cp))];
                const quint32 b = t[size_t(qBlue(sp)) * 256 + size_t(qBlue(cp))];
                o[x] = kOpaque | (r << 16) | (g << 8) | b;
            }
        }
    });
    return out;
}

void fractalTransform(const QImage& source, QImage& target, qint64 levels)
{
    if (levels < 1)
        return;
    if (target.format() != QImage::Format_ARGB32)
        target = target.convertToFormat(QImage::Format_ARGB32);
    const int w = std::min(source.width(), target.width());
    const int h = std::min(source.height(), target.height());
    if (w <= 0 || h <= 0)
        return;
    const QImage src = argb(source); // shares the pixels when source already is ARGB32

    std::vector<double> columnWave(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        columnWave[size_t(x)] = std::sin(double(x) / 15.0);
    // Red depends on the column and the red level only: one table per level.
    std::vector<quint8> redTable(size_t(w) * 256);

    for (qint64 k = levels; k >= 1; --k) {
        // Detach first, so a target that shares the source's pixels stops sharing them.
        uchar* outBits = target.bits();
        const qsizetype outStride = target.bytesPerLine();
        const uchar* inBits = k == levels ? src.constBits() : outBits;
        const qsizetype inStride = k == levels ? src.bytesPerLine() : outStride;
        const double kd = double(k);
        for (int x = 0; x < w; ++x)
            for (int v = 0; v < 256; ++v)
                redTable[size_t(x) * 256 + size_t(v)] = quint8(waveComponent((columnWave[size_t(x)] * double(v)) * kd));
        // Far wider than the fast sine's error times the largest factor.
        const double margin = 1e-9 * (255.0 * kd + 1.0);
        forRows(h, w, [&](int y0, int y1) {
            std::vector<double> args(static_cast<size_t>(w));
            std::vector<double> sines(static_cast<size_t>(w));
            std::array<quint8, 256> greenTable;
            for (int y = y0; y < y1; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(inBits + y * inStride);
                auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
                const double rowWave = std::cos(double(y) / 20.0);
                for (int v = 0; v < 256; ++v)
                    greenTable[size_t(v)] = quint8(waveComponent((rowWave * double(v)) * kd));
                // The accumulator at column x of row y is x * y.
                const bool fast = double(qint64(w - 1) * y) / 100.0 < kFastSineLimit && margin < 1e-3;
                for (int x = 0; x < w; ++x)
                    args[size_t(x)] = double(qint64(x) * y) / 100.0;
                if (fast) {
                    for (int x = 0; x < w; ++x)
                        sines[size_t(x)] = fastSine(args[size_t(x)]);
                }
                const quint8* red = redTable.data();
                for (int x = 0; x < w; ++x) {
                    const QRgb p = in[x];
                    const quint32 r = red[size_t(x) * 256 + ((p >> 16) & 0xff)];
                    const quint32 g = greenTable[(p >> 8) & 0xff];
                    const int blue = int(p & 0xff);
                    const int b = fast ? blueWave(args[size_t(x)], sines[size_t(x)], kd, blue, margin)
                                       : waveComponent((std::sin(args[size_t(x)]) * kd) * double(blue));
                    o[x] = kOpaque | (r << 16) | (g << 8) | quint32(b);
                }
            }
        });
    }
}

int prismBlue(qint64 acc, qint64 k, int blue)
{
    const double arg = double(acc) / 100.0;
    const double kd = double(k);
    const double margin = 1e-9 * (255.0 * kd + 1.0);
    if (std::fabs(arg) < kFastSineLimit && margin < 1e-3)
        return blueWave(arg, fastSine(arg), kd, blue, margin);
    return waveComponent((std::sin(arg) * kd) * double(blue));
}

double varianceAtAngle(const QImage& picture, double angleDegrees, qint64 step)
{
    const QImage src = argb(picture);
    const int s = static_cast<int>(std::clamp<qint64>(step, 1, 1 << 30));
    return varianceOfPoints(darkPoints(src, s), src.width(), src.height(), angleDegrees);
}

double detectSkewAngle(const QImage& picture)
{
    const QImage src = argb(picture);
    const int w = src.width();
    const int h = src.height();
    // The binarised copy at every second column and row: black where the
    // grey level (r + g + b) / 3, cut toward zero, is below 128. Only those
    // pixels are ever looked at, and only the black ones count.
    std::vector<Point> dark;
    for (int y = 0; y < h; y += 2) {
        const auto* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; x += 2) {
            const QRgb p = row[x];
            if (qRed(p) + qGreen(p) + qBlue(p) < 384)
                dark.push_back({x, y});
        }
    }

    // Each angle's variance on its own, then the strictly-greater search in order.
    auto search = [&](const std::vector<double>& angles) {
        std::vector<double> variances(angles.size(), 0.0);
        KitParallel::ForBands(int(angles.size()), KitParallel::ResolveThreads(0), 1, [&](int a0, int a1) {
            for (int i = a0; i < a1; ++i)
                variances[size_t(i)] = varianceOfPoints(dark, w, h, angles[size_t(i)]);
        });
        double best = 0.0;
        double most = 0.0;
        for (size_t i = 0; i < angles.size(); ++i) {
            if (variances[i] > most) {
                most = variances[i];
                best = angles[i];
            }
        }
        return best;
    };

    std::vector<double> coarse;
    for (int a = -30; a <= 30; a += 5)
        coarse.push_back(a);
    const double best = search(coarse);
    std::vector<double> fine;
    for (double a = best - 5.0; a <= best + 5.0; a += 0.5)
        fine.push_back(a);
    return search(fine);
}

QImage turnAboutCentre(const QImage& picture, double radians)
{
    const int w = picture.width();
    const int h = picture.height();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() && w > 0 && h > 0)
        throw std::bad_alloc();
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        painter.setTransform(QTransform(c, s, -s, c, w * 0.5, h * 0.5));
        painter.drawImage(QPointF(-w * 0.5, -h * 0.5), picture);
    }
    return out.convertToFormat(QImage::Format_ARGB32);
}

} // namespace PixelAlgorithms
