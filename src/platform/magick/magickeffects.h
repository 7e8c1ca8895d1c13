#pragma once

namespace Magick {
class Image;
}

// GraphicsMagick effects shared by a command and its dialog's preview, so
// that what the preview shows is what OK applies.
namespace MagickEffects {

// Turns the image by degrees (sign as given, clockwise for positive) on a
// white background: the corners the turn uncovers come out opaque white.
void freeRotation(Magick::Image& image, double degrees);

// The library's sharpen, radius first. A sigma of 0 or less returns the
// image unchanged: a blur of no width has nothing to sharpen, and the
// library would never return (radius 0) or spoil every pixel.
void sharpen(Magick::Image& image, double radius, double sigma);

// The bitone picture: grey first; then adaptive: normalize, the library's
// adaptive threshold over a width x height neighbourhood (each kept within
// 1 to 32767) with offset, and negate (black marks on white); basic: the
// threshold at level. offset and level are 0 to 255, on the library's
// quantum scale. The command alone then sets the depth to 1.
void bitone(Magick::Image& image, bool adaptive, long long level, long long offset, long long width,
            long long height);

} // namespace MagickEffects
