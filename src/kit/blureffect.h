#pragma once
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

#include <vector>

// Gaussian blur with sigma = radius / 3, the kernel cut at +-radius (99.7 %
// of its weight). The kernel is applied down the columns and then along the
// rows, in integer arithmetic: its weights are whole numbers that add up to
// exactly 65536, so a flat area stays exactly flat; the pass between keeps 7
// extra bits, and the result is rounded half up. Pixels beyond the edges
// repeat the edge pixel. Radius 0 copies the pixels exactly; the radius is
// limited to 0..1000.
// An opaque picture has its red, green and blue blurred and stays opaque. In
// a picture with transparency the colours are weighted by alpha
// (premultiplied) and alpha is blurred with them: a transparent pixel lends
// no colour to its neighbours, and a shape's edge against transparency
// softens. A pixel that comes out fully transparent is transparent black.
class GaussianBlurEffectRaw : public MPImageFilterRaw {
public:
    explicit GaussianBlurEffectRaw(qint64 radius = 0);

    qint64 Radius = 0;

    RawBitmapPtr Apply(const RawBitmap& source) const;

    static constexpr int kMaxRadius = 1000;
    // The integer weights w[0..radius] of one side of the kernel (w[0] is the
    // centre): w[0] + 2 (w[1] + ... + w[radius]) = 65536.
    static std::vector<quint32> Weights(int radius);
};
