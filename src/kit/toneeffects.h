#pragma once
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

#include <memory>

// Tone effects: each maps every colour level through a table and keeps alpha.
// The formulas are documented beside each class; values are rounded half up
// and every result is clamped to 0..255.

// Adds value x 255 (rounded) to red, green and blue. value runs -1..1
// (clamped); 0 copies the pixels exactly.
class BrightnessEffectRaw : public MPImageFilterRaw {
public:
    RawBitmapPtr Apply(const RawBitmap& source, float value) const;
    void ApplyInPlace(RawBitmap& source, float value) const;
    static MapEffectRaw::Maps MapsFor(float value);
};

// Scales every level's distance from mid-grey 127.5 by (1 + c) / (1 - c).
// c runs -1..1 (clamped): -1 makes everything mid-grey, 0 copies exactly,
// 1 splits at mid-grey into 0 and 255.
class ContrastEffectRaw : public MPImageFilterRaw {
public:
    RawBitmapPtr Apply(const RawBitmap& source, float value) const;
    void ApplyInPlace(RawBitmap& source, float value) const;
    static MapEffectRaw::Maps MapsFor(float value);
};

// Ken Perlin's bias and gain curves on t = level / 255: first
// bias(b, t) = t ^ (ln b / ln 0.5), then gain(g, t) = bias(1 - g, 2t) / 2 below
// t = 0.5 and 1 - bias(1 - g, 2 - 2t) / 2 from there on. Both run 0..1
// (clamped); 0.5 and 0.5 copy exactly. Black stays black and white stays white.
class GainEffectRaw : public MapEffectRaw {
public:
    GainEffectRaw(float gain = 0.5f, float bias = 0.5f);
    float Gain = 0.5f;
    float Bias = 0.5f;
    Maps CreateMaps(const RawBitmap& source) const override;
    static Maps MapsFor(float gain, float bias);
};

// Histogram equalisation of each colour channel on its own: with n pixels,
// cdf(v) the number of pixels at level v or below and m the cdf of the lowest
// level present, v becomes round((cdf(v) - m) x 255 / (n - m)). A channel
// with a single level is kept as it is.
class EqualizeEffectRaw : public MapEffectRaw {
public:
    Maps CreateMaps(const RawBitmap& source) const override;
};

// Linear stretch of each colour channel on its own from its lowest and highest
// level present onto 0..255: v becomes round((v - lo) x 255 / (hi - lo)).
// A channel with a single level is kept as it is.
class ContrastStretchEffectRaw : public MapEffectRaw {
public:
    Maps CreateMaps(const RawBitmap& source) const override;
};

// The 256 pixel counts of one channel.
class RawBitmapChannelHistogram {
public:
    RawBitmapChannelHistogram() = default;
    explicit RawBitmapChannelHistogram(const std::array<quint64, 256>& counts);
    // Pixels at that level; 0 outside 0..255.
    qint64 Value(qint64 level) const;
    // The largest count (0 only when every count is 0).
    qint64 Maximum() const { return m_maximum; }

private:
    std::array<quint64, 256> m_counts{};
    qint64 m_maximum = 0;
};

// Levels: each colour channel's input range [inMin, inMax] is mapped linearly
// onto its output range [outMin, outMax]: v is first clamped to the input
// range, then becomes outMin + (v - inMin) x (outMax - outMin) / (inMax - inMin),
// rounded half up. An output range may run backwards (outMin > outMax). An
// input range with inMax <= inMin splits at inMin: below it outMin, else outMax.
// A new effect's ranges are all 0..255, which copies exactly.
class LevelsEffectRaw : public MapEffectRaw {
public:
    LevelsEffectRaw();

    // Counts the histograms of the source. RGBHistogram counts every pixel
    // three times, once per colour channel (the sum of the other three).
    void CreateHistograms(const RawBitmap& source);
    std::shared_ptr<const RawBitmapChannelHistogram> RGBHistogram() const { return m_rgb; }
    std::shared_ptr<const RawBitmapChannelHistogram> RedHistogram() const { return m_red; }
    std::shared_ptr<const RawBitmapChannelHistogram> GreenHistogram() const { return m_green; }
    std::shared_ptr<const RawBitmapChannelHistogram> BlueHistogram() const { return m_blue; }

    // The effect's own range objects (the same object at every call).
    std::shared_ptr<UInt8Range> InRangeRed() const { return m_inRed; }
    std::shared_ptr<UInt8Range> InRangeGreen() const { return m_inGreen; }
    std::shared_ptr<UInt8Range> InRangeBlue() const { return m_inBlue; }
    std::shared_ptr<UInt8Range> OutRangeRed() const { return m_outRed; }
    std::shared_ptr<UInt8Range> OutRangeGreen() const { return m_outGreen; }
    std::shared_ptr<UInt8Range> OutRangeBlue() const { return m_outBlue; }

    Maps CreateMaps(const RawBitmap& source) const override;

private:
    std::shared_ptr<const RawBitmapChannelHistogram> m_rgb, m_red, m_green, m_blue;
    std::shared_ptr<UInt8Range> m_inRed, m_inGreen, m_inBlue, m_outRed, m_outGreen, m_outBlue;
};
