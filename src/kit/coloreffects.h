#pragma once
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

// Grey by the ITU-R BT.601 luma weights, in 16-bit fixed point:
// Y = (19595 R + 38470 G + 7471 B + 32768) >> 16 (the weights sum to 65536,
// so a grey pixel keeps its level). R = G = B = Y; alpha kept.
class GrayscaleEffectRaw : public MPImageFilterRaw {
public:
    RawBitmapPtr Apply(const RawBitmap& source) const;
};

// The negative: each colour level v becomes 255 - v; alpha kept.
class InvertEffectRaw : public MPImageFilterRaw {
public:
    RawBitmapPtr Apply(const RawBitmap& source) const;
    void ApplyInPlace(RawBitmap& source) const;
};

// Sepia toning with the common sepia matrix
//   R' = .393 R + .769 G + .189 B, G' = .349 R + .686 G + .168 B,
//   B' = .272 R + .534 G + .131 B   (16-bit fixed point, rounded, clamped),
// mixed with the pixel by the amount (0..1, clamped):
// out = v + round((sepia - v) x amount). Amount 0 copies exactly; alpha kept.
class SepiaEffectRaw : public MPImageFilterRaw {
public:
    RawBitmapPtr Apply(const RawBitmap& source, float value) const;
};
