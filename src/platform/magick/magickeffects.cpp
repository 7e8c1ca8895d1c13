// Effects shared by a command and its dialog's preview.
#include "platform/magick/magickeffects.h"

#include "platform/magick/magickroute.h"
#include "platform/magicksetup.h"

#include <Magick++.h>
#include <algorithm>

namespace {

// Magick++'s colorSpace setter takes grey for an RGB-like space and leaves
// the pixels as they are; the library's own transform makes them grey.
void toGrey(Magick::Image& image)
{
    image.modifyImage();
    MagickLib::TransformColorspace(image.image(), MagickLib::GRAYColorspace);
    image.throwImageException();
}

} // namespace

void MagickEffects::freeRotation(Magick::Image& image, double degrees)
{
    // White is also the library's default; set here so the preview and the
    // command never depend on that.
    image.backgroundColor(Magick::Color(MaxRGB, MaxRGB, MaxRGB));
    image.rotate(degrees);
}

void MagickEffects::sharpen(Magick::Image& image, double radius, double sigma)
{
    // A radius of 0 lets the library size the kernel from sigma. A sigma of 0
    // is a blur of no width: the picture comes back as it was, as the library
    // gives it for any sigma up to 0.2; at 0 itself the library never returns
    // (radius 0) or spoils every pixel (a radius).
    if (sigma > 0.0)
        image.sharpen(radius, sigma);
}

void MagickEffects::bitone(Magick::Image& image, bool adaptive, long long level, long long offset, long long width,
                           long long height)
{
    toGrey(image);
    if (adaptive) {
        auto side = [](long long v) { return unsigned(std::clamp<long long>(v, 1, MagickSetup::kMaxSide)); };
        image.normalize();
        image.adaptiveThreshold(side(width), side(height), quantumFromByte(double(offset)));
        image.negate(false);
    } else {
        image.threshold(quantumFromByte(double(level)));
    }
}
