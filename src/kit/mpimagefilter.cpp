/*
 * Applies level tables to pixels and holds the pixel helpers that other kit code shares. An effect
 * first builds its three 256-entry tables with CreateMaps; MapPixels then looks every pixel up in
 * them, into a new bitmap or over the source itself, band by band on the threads that threadCount
 * resolves. CountLevels goes the other way, from pixels to histograms, with counts kept per band
 * and merged under a lock. The forced SIMD level is an atomic shared by the whole process, while
 * the detected one is constant.
 */
#include "kit/mpimagefilter.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"
#include "kit/opaque.h"

#include <cmath>
#include <atomic>
#include <mutex>

int MPImageFilterRaw::threadCount() const
{
    return KitParallel::ResolveThreads(Threads);
}

MapEffectRaw::Maps MapEffectRaw::IdentityMaps()
{
    Maps m;
    for (int i = 0; i < 256; ++i)
        m.red[i] = m.green[i] = m.blue[i] = static_cast<quint8>(i);
    return m;
}

RawBitmapPtr MapEffectRaw::Apply(const RawBitmap& source) const
{
    return KitPixels::MappedCopy(source, CreateMaps(source), threadCount());
}

void MapEffectRaw::ApplyInPlace(RawBitmap& source) const
{
    // The tables are finished before the first pixel is overwritten: CreateMaps may read the
    // source and must see it unchanged.
    const Maps maps = CreateMaps(source);
    KitPixels::MapPixels(source, source, maps, threadCount());
}

namespace KitPixels {

namespace {

Simd detectSimd()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? Simd::Avx2 : Simd::Sse2;
#else
    return Simd::Portable;
#endif
}

const Simd g_best = detectSimd();
std::atomic<int> g_forced{-1};

} // namespace

Simd ActiveSimd()
{
    const int forced = g_forced.load(std::memory_order_relaxed);
    // ForceSimd stores whatever level it is given, so a level above the detected one is turned
    // away here; -1 means nothing is forced.
    if (forced < 0 || forced > static_cast<int>(g_best))
        return g_best;
    return static_cast<Simd>(forced);
}

void ForceSimd(Simd level)
{
    g_forced.store(static_cast<int>(level));
}

void ResetSimd()
{
    g_forced.store(-1);
}

quint8 roundToByte(double x)
{
    if (!(x >= 0.0)) // negative or NaN
        return 0;
    if (x >= 255.0)
        return 255;
    // x is below 255 here, so the floor is at most 255: 254.7 gives 255, 0.5 gives 1 and 0.49
    // gives 0.
    return static_cast<quint8>(std::floor(x + 0.5));
}

RawBitmapPtr NewLike(const RawBitmap& source)
{
    return std::make_shared<RawBitmap>(source.Width(), source.Height());
}

bool IsOpaque(const RawBitmap& source, int threads)
{
    // Alpha is the fourth byte of each pixel.
    const quint32 alpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xFF000000u : 0x000000FFu;
    // The stride of width x 4 bytes relies on rows that follow each other without padding.
    return KitOpaque::AllOpaque(source.Row(0), qsizetype(source.Width()) * 4, source.Width(), source.Height(), alpha,
                                threads);
}

void MapPixels(const RawBitmap& src, RawBitmap& dst, const MapEffectRaw::Maps& maps, int threads)
{
    const int width = src.Width();
    KitParallel::ForBands(src.Height(), threads, KitParallel::GrainForWidth(width),
        [&](int y0, int y1) {
            // Local copies: the compiler then knows that writing a pixel
            // cannot change a table.
            quint32 r[256], g[256], b[256];
            // Each entry is already shifted to its channel's place in the pixel word, so the inner
            // loop only has to OR three lookups together.
            for (int i = 0; i < 256; ++i) {
                if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
                    r[i] = maps.red[i];
                    g[i] = quint32(maps.green[i]) << 8;
                    b[i] = quint32(maps.blue[i]) << 16;
                } else {
                    r[i] = quint32(maps.red[i]) << 24;
                    g[i] = quint32(maps.green[i]) << 16;
                    b[i] = quint32(maps.blue[i]) << 8;
                }
            }
            const int rs = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0 : 24;
            const int gs = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 8 : 16;
            const int bs = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 16 : 8;
            const quint32 alpha = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 0xFF000000u : 0x000000FFu;
            for (int y = y0; y < y1; ++y) {
                const PixelWord* in = reinterpret_cast<const PixelWord*>(src.Row(y));
                PixelWord* out = reinterpret_cast<PixelWord*>(dst.Row(y));
                for (int x = 0; x < width; ++x) {
                    const quint32 p = in[x];
                    // The whole pixel is read before it is written at the same index, which is why
                    // dst may be src. Inverting tables on a little-endian machine turns 0xFF302010
                    // into 0xFFCFDFEF: red 0x10 becomes 0xEF and alpha stays.
                    out[x] = (p & alpha) | r[(p >> rs) & 0xFF] | g[(p >> gs) & 0xFF] | b[(p >> bs) & 0xFF];
                }
            }
        });
}

RawBitmapPtr MappedCopy(const RawBitmap& src, const MapEffectRaw::Maps& maps, int threads)
{
    RawBitmapPtr out = NewLike(src);
    MapPixels(src, *out, maps, threads);
    return out;
}

ChannelHistograms CountLevels(const RawBitmap& source, int threads)
{
    ChannelHistograms total;
    std::mutex lock;
    const int width = source.Width();
    KitParallel::ForBands(source.Height(), threads, KitParallel::GrainForWidth(width, 1 << 18),
        [&](int y0, int y1) {
            // Four partial tables per channel break the dependency between
            // neighbouring pixels of the same level.
            std::array<std::array<quint32, 256>, 4> r{}, g{}, b{};
            ChannelHistograms part;
            for (int y = y0; y < y1; ++y) {
                const quint8* in = source.Row(y);
                int x = 0;
                for (; x + 4 <= width; x += 4) {
                    for (int k = 0; k < 4; ++k) {
                        ++r[k][in[4 * (x + k)]];
                        ++g[k][in[4 * (x + k) + 1]];
                        ++b[k][in[4 * (x + k) + 2]];
                    }
                }
                // The up to three pixels left over at the end of a row go into the first partial
                // table.
                for (; x < width; ++x) {
                    ++r[0][in[4 * x]];
                    ++g[0][in[4 * x + 1]];
                    ++b[0][in[4 * x + 2]];
                }
                // Flush before a 32-bit count could overflow (a row holds at most 32767 pixels).
                if (((y - y0) & 0xFFF) == 0xFFF || y + 1 == y1) {
                    // At most 4096 rows gather between flushes, so a count stays below 4096 x
                    // 32767, about 134 million. The last row of the band flushes too, or its
                    // counts would be lost.
                    for (int k = 0; k < 4; ++k) {
                        for (int i = 0; i < 256; ++i) {
                            part.red[i] += r[k][i];
                            part.green[i] += g[k][i];
                            part.blue[i] += b[k][i];
                        }
                        r[k].fill(0);
                        g[k].fill(0);
                        b[k].fill(0);
                    }
                }
            }
            // The lock is taken once per band, after the counting, so threads do not wait for each
            // other per pixel. Addition makes the order in which bands finish irrelevant.
            std::lock_guard<std::mutex> guard(lock);
            for (int i = 0; i < 256; ++i) {
                total.red[i] += part.red[i];
                total.green[i] += part.green[i];
                total.blue[i] += part.blue[i];
            }
        });
    return total;
}

} // namespace KitPixels
