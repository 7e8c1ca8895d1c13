/*
 * Builds 256-entry lookup tables, one each for red, green and blue, so that the cost of a formula
 * is paid per level and not per pixel. Brightness, contrast and gain derive one table from their
 * parameters and use it for all three channels; equalize and stretch first count the source's
 * levels and derive a table per channel. Levels builds its tables from its range objects alone, so
 * its histograms serve callers and need not be counted before mapping.
 */
#include "kit/toneeffects.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <algorithm>
#include <cmath>

using KitPixels::roundToByte;

namespace {

std::array<quint8, 256> identityTable()
{
    std::array<quint8, 256> t;
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<quint8>(i);
    return t;
}

MapEffectRaw::Maps sameForAll(const std::array<quint8, 256>& t)
{
    return MapEffectRaw::Maps{t, t, t};
}

double clampUnit(double v, double lo, double hi)
{
    // Written as a negated test because comparisons with NaN are false: NaN ends up at lo, so a
    // NaN brightness acts as -1 and turns everything black.
    if (!(v >= lo)) // below or NaN
        return lo;
    return v > hi ? hi : v;
}

// Perlin's bias; bias(b, 0) = 0 and bias(b, 1) = 1 for every b.
double perlinBias(double b, double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    if (b <= 0.0)
        return 0.0;
    if (b >= 1.0)
        return 1.0;
    // b = 0.5 gives exponent 1 and leaves t alone; b = 0.25 gives exponent 2, so t = 0.5 becomes
    // 0.25. The tests above settle the ends, keeping log(0) out of this line.
    return std::pow(t, std::log(b) / std::log(0.5));
}

// Bends each half with the same bias curve, the upper one mirrored, and both meet at 0.5. With g =
// 0.75, t = 0.25 becomes bias(0.25, 0.5) / 2 = 0.125 and t = 0.75 becomes 0.875.
double perlinGain(double g, double t)
{
    if (t < 0.5)
        return perlinBias(1.0 - g, 2.0 * t) / 2.0;
    return 1.0 - perlinBias(1.0 - g, 2.0 - 2.0 * t) / 2.0;
}

} // namespace

// ---- Brightness ----

MapEffectRaw::Maps BrightnessEffectRaw::MapsFor(float value)
{
    const double v = clampUnit(value, -1.0, 1.0);
    // floor keeps the rounding right for negative values, where a bare cast would cut toward zero:
    // -0.25 gives -63.25 and so -64, not -63.
    const int offset = static_cast<int>(std::floor(v * 255.0 + 0.5));
    std::array<quint8, 256> t;
    // i + offset can run from -255 to 510, so it is clamped before it is stored as a byte.
    for (int i = 0; i < 256; ++i)
        t[i] = KitPixels::clampByte(i + offset);
    return sameForAll(t);
}

RawBitmapPtr BrightnessEffectRaw::Apply(const RawBitmap& source, float value) const
{
    return KitPixels::MappedCopy(source, MapsFor(value), threadCount());
}

void BrightnessEffectRaw::ApplyInPlace(RawBitmap& source, float value) const
{
    // Source and target may be the same bitmap because a pixel's result depends on that pixel
    // alone.
    KitPixels::MapPixels(source, source, MapsFor(value), threadCount());
}

// ---- Contrast ----

MapEffectRaw::Maps ContrastEffectRaw::MapsFor(float value)
{
    const double c = clampUnit(value, -1.0, 1.0);
    std::array<quint8, 256> t;
    // At c = 1 the factor below would divide by zero. No whole level equals 127.5, so the split is
    // clear: 127 becomes 0 and 128 becomes 255.
    if (c >= 1.0) {
        for (int i = 0; i < 256; ++i)
            t[i] = i >= 128 ? 255 : 0;
    } else {
        // c = 0.5 gives f = 3, so level 100 becomes -27.5 x 3 + 127.5 = 45 and level 150 becomes
        // 195.
        const double f = (1.0 + c) / (1.0 - c);
        for (int i = 0; i < 256; ++i)
            t[i] = roundToByte((i - 127.5) * f + 127.5);
    }
    return sameForAll(t);
}

RawBitmapPtr ContrastEffectRaw::Apply(const RawBitmap& source, float value) const
{
    return KitPixels::MappedCopy(source, MapsFor(value), threadCount());
}

void ContrastEffectRaw::ApplyInPlace(RawBitmap& source, float value) const
{
    KitPixels::MapPixels(source, source, MapsFor(value), threadCount());
}

// ---- Gain and bias ----

GainEffectRaw::GainEffectRaw(float gain, float bias)
    : Gain(gain)
    , Bias(bias)
{
}

MapEffectRaw::Maps GainEffectRaw::MapsFor(float gain, float bias)
{
    const double g = clampUnit(gain, 0.0, 1.0);
    const double b = clampUnit(bias, 0.0, 1.0);
    std::array<quint8, 256> t;
    for (int i = 0; i < 256; ++i)
        t[i] = roundToByte(255.0 * perlinGain(g, perlinBias(b, i / 255.0)));
    return sameForAll(t);
}

MapEffectRaw::Maps GainEffectRaw::CreateMaps(const RawBitmap&) const
{
    return MapsFor(Gain, Bias);
}

// ---- Equalize ----

namespace {

// Example: two pixels at level 10, one at 20 and one at 30 give n = 4, m = 2 and den = 2. Level 10
// becomes 0, level 20 becomes (510 + 2) / 4 = 128 and level 30 becomes 255.
std::array<quint8, 256> equalizeTable(const std::array<quint64, 256>& h)
{
    quint64 n = 0;
    for (quint64 c : h)
        n += c;
    int lowest = 0;
    while (lowest < 256 && h[lowest] == 0)
        ++lowest;
    // lowest == 256 must be tested first, as h[256] does not exist. The second test also keeps den
    // from being 0 below.
    if (lowest == 256 || h[lowest] == n)
        return identityTable(); // empty picture or a single level
    const quint64 m = h[lowest];
    const quint64 den = n - m;
    std::array<quint8, 256> t;
    quint64 cdf = 0;
    for (int v = 0; v < 256; ++v) {
        cdf += h[v];
        // Below the lowest level present cdf is still 0, and the unsigned cdf - m would wrap
        // around.
        const quint64 num = cdf > m ? cdf - m : 0;
        // round half up of num * 255 / den, in integers
        t[v] = static_cast<quint8>((num * 510 + den) / (2 * den));
    }
    return t;
}

std::array<quint8, 256> stretchTable(const std::array<quint64, 256>& h)
{
    int lo = 0;
    while (lo < 256 && h[lo] == 0)
        ++lo;
    int hi = 255;
    while (hi >= 0 && h[hi] == 0)
        --hi;
    // No pixels leave lo = 256 and hi = -1, and a single level leaves lo == hi; both end here, so
    // den is at least 1.
    if (lo >= hi)
        return identityTable();
    const int den = hi - lo;
    std::array<quint8, 256> t;
    for (int v = 0; v < 256; ++v) {
        const int num = std::clamp(v - lo, 0, den);
        // Rounds half up in integers: with lo = 50 and hi = 150, level 75 gives (25 x 510 + 100) /
        // 200 = 64.
        t[v] = static_cast<quint8>((num * 510 + den) / (2 * den));
    }
    return t;
}

} // namespace

MapEffectRaw::Maps EqualizeEffectRaw::CreateMaps(const RawBitmap& source) const
{
    const KitPixels::ChannelHistograms h = KitPixels::CountLevels(source, threadCount());
    return Maps{equalizeTable(h.red), equalizeTable(h.green), equalizeTable(h.blue)};
}

MapEffectRaw::Maps ContrastStretchEffectRaw::CreateMaps(const RawBitmap& source) const
{
    const KitPixels::ChannelHistograms h = KitPixels::CountLevels(source, threadCount());
    return Maps{stretchTable(h.red), stretchTable(h.green), stretchTable(h.blue)};
}

// ---- Histogram ----

RawBitmapChannelHistogram::RawBitmapChannelHistogram(const std::array<quint64, 256>& counts)
    : m_counts(counts)
{
    for (quint64 c : counts)
        m_maximum = std::max<qint64>(m_maximum, static_cast<qint64>(c));
}

qint64 RawBitmapChannelHistogram::Value(qint64 level) const
{
    if (level < 0 || level > 255)
        return 0;
    return static_cast<qint64>(m_counts[static_cast<std::size_t>(level)]);
}

// ---- Levels ----

LevelsEffectRaw::LevelsEffectRaw()
    : m_rgb(std::make_shared<RawBitmapChannelHistogram>())
    , m_red(std::make_shared<RawBitmapChannelHistogram>())
    , m_green(std::make_shared<RawBitmapChannelHistogram>())
    , m_blue(std::make_shared<RawBitmapChannelHistogram>())
    , m_inRed(std::make_shared<UInt8Range>())
    , m_inGreen(std::make_shared<UInt8Range>())
    , m_inBlue(std::make_shared<UInt8Range>())
    , m_outRed(std::make_shared<UInt8Range>())
    , m_outGreen(std::make_shared<UInt8Range>())
    , m_outBlue(std::make_shared<UInt8Range>())
{
}

// Puts new histogram objects in place of the old ones, so a pointer a caller fetched earlier keeps
// its old counts and must be fetched again.
void LevelsEffectRaw::CreateHistograms(const RawBitmap& source)
{
    const KitPixels::ChannelHistograms h = KitPixels::CountLevels(source, threadCount());
    std::array<quint64, 256> all;
    for (int i = 0; i < 256; ++i)
        all[i] = h.red[i] + h.green[i] + h.blue[i];
    m_rgb = std::make_shared<RawBitmapChannelHistogram>(all);
    m_red = std::make_shared<RawBitmapChannelHistogram>(h.red);
    m_green = std::make_shared<RawBitmapChannelHistogram>(h.green);
    m_blue = std::make_shared<RawBitmapChannelHistogram>(h.blue);
}

namespace {

std::array<quint8, 256> levelsTable(const UInt8Range& in, const UInt8Range& out)
{
    const int inMin = in.Minimum, inMax = in.Maximum, outMin = out.Minimum, outMax = out.Maximum;
    std::array<quint8, 256> t;
    // Also avoids a division by zero. With both input ends at 100, level 99 becomes outMin and
    // level 100 becomes outMax.
    if (inMax <= inMin) {
        for (int v = 0; v < 256; ++v)
            t[v] = static_cast<quint8>(v < inMin ? outMin : outMax);
        return t;
    }
    for (int v = 0; v < 256; ++v) {
        const int c = std::clamp(v, inMin, inMax);
        // The output difference is signed, which lets a range run backwards: input 0..255 with
        // output 255..0 turns level 10 into 245.
        t[v] = roundToByte(outMin + double(c - inMin) * double(outMax - outMin) / double(inMax - inMin));
    }
    return t;
}

} // namespace

// Reads the shared range objects at the time of the call, so edits made through the InRange and
// OutRange pointers count from the next call on.
MapEffectRaw::Maps LevelsEffectRaw::CreateMaps(const RawBitmap&) const
{
    return Maps{levelsTable(*m_inRed, *m_outRed), levelsTable(*m_inGreen, *m_outGreen),
        levelsTable(*m_inBlue, *m_outBlue)};
}
