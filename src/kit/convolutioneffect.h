#pragma once
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

#include <array>

// 3 x 3 convolution of red, green and blue with one of six classic kernels;
// the sum is divided by the kernel's divisor, rounded half up, offset and
// clamped to 0..255. Pixels beyond the edges repeat the edge pixel. An opaque
// picture stays opaque. In a picture with transparency the colours are
// weighted by alpha (a transparent pixel lends no colour): the kernels
// without negative weights (Smooth, Blur) average alpha with the colours,
// the others keep each pixel's alpha; a pixel that ends fully transparent
// is transparent black.
//   Smooth        1 1 1 / 1 w 1 / 1 1 1, divided by 8 + w (w = SmoothWeight)
//   Sharpen       0 -1 0 / -1 5 -1 / 0 -1 0
//   Edge detect   -1 -1 -1 / -1 8 -1 / -1 -1 -1
//   Mean removal  -1 -1 -1 / -1 9 -1 / -1 -1 -1
//   Emboss        -2 -1 0 / -1 1 1 / 0 1 2
//   Blur          1 2 1 / 2 4 2 / 1 2 1, divided by 16
// Every kernel but edge detect adds up to its divisor, so a flat area stays
// flat (edge detect turns it black). A kind outside 0..5 copies the pixels.
class ConvolutionEffectRaw : public MPImageFilterRaw {
public:
    enum class ConvolutionTypeValues : qint64 {
        Smooth = 0,
        Sharpen = 1,
        EdgeDetect = 2,
        MeanRemoval = 3,
        Emboss = 4,
        Blur = 5,
    };

    ConvolutionTypeValues ConvolutionType = ConvolutionTypeValues::Smooth;
    quint8 SmoothWeight = 1;

    RawBitmapPtr Apply(const RawBitmap& source) const;

    struct Kernel {
        std::array<int, 9> weights; // row by row from the top left
        int divisor = 1;
        int offset = 0;
    };
    // The kernel of a kind; false for a kind outside 0..5.
    static bool KernelFor(ConvolutionTypeValues type, quint8 smoothWeight, Kernel& kernel);
};
