/*
 * Runs the kit's effects on a raw bitmap from whole-number settings, scaling or cutting each
 * setting to the type its effect takes. Each call builds its own effect object, hands it the
 * thread count before applying it, and returns the resulting bitmap; the source is taken as const.
 */
#include "imageops/kiteffects.h"

#include "kit/blureffect.h"
#include "kit/coloreffects.h"
#include "kit/convolutioneffect.h"
#include "kit/oilpainteffect.h"
#include "kit/toneeffects.h"

#include <algorithm>
#include <cmath>

namespace KitEffects {

namespace {

// A Double cut toward zero, kept within what a 64-bit integer holds.
qint64 truncated(double v)
{
    // NaN and infinities become 0, and the clamp stays just inside the 64-bit range, because
    // casting a double outside it is undefined. For example, -2.7 gives -2.
    if (!std::isfinite(v))
        return 0;
    return static_cast<qint64>(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

} // namespace

float single(qint64 value, double divisor)
{
    // Divides in double and rounds to float once, at the end: 250 over 1000 gives 0.25.
    return static_cast<float>(double(value) / divisor);
}

RawBitmapPtr blur(const RawBitmap& source, double radius, int threads)
{
    GaussianBlurEffectRaw effect(truncated(radius));
    effect.Threads = threads;
    return effect.Apply(source);
}

RawBitmapPtr brightnessContrast(const RawBitmap& source, qint64 brightness, qint64 contrast, int threads)
{
    BrightnessEffectRaw brightnessEffect;
    brightnessEffect.Threads = threads;
    ContrastEffectRaw contrastEffect;
    contrastEffect.Threads = threads;
    RawBitmapPtr result = brightnessEffect.Apply(source, single(brightness, 1000.0));
    // Contrast works in place on the brightened bitmap, so it sees the levels brightness left;
    // swapping the two could change the pixels.
    contrastEffect.ApplyInPlace(*result, single(contrast, 1000.0));
    return result;
}

RawBitmapPtr gainBias(const RawBitmap& source, qint64 gain, qint64 bias, int threads)
{
    GainEffectRaw effect(single(gain, 100.0), single(bias, 100.0));
    effect.Threads = threads;
    return effect.Apply(source);
}

RawBitmapPtr convolution(const RawBitmap& source, qint64 kind, qint64 smoothWeight, int threads)
{
    ConvolutionEffectRaw effect;
    effect.Threads = threads;
    // The kind is set before the weight, as the dialog and the command always did.
    effect.ConvolutionType = static_cast<ConvolutionEffectRaw::ConvolutionTypeValues>(kind);
    // Only the low eight bits are kept: 300 becomes 44 and -1 becomes 255.
    effect.SmoothWeight = static_cast<quint8>(smoothWeight & 0xff);
    return effect.Apply(source);
}

RawBitmapPtr sepia(const RawBitmap& source, qint64 amount, int threads)
{
    SepiaEffectRaw effect;
    effect.Threads = threads;
    return effect.Apply(source, single(amount, 1000.0));
}

RawBitmapPtr oilPaint(const RawBitmap& source, qint64 brushSize, qint64 smoothness, int threads)
{
    OilPaintEffectRaw effect;
    effect.MultiprocessingHint = 1;
    // Wraps like the smoothing weight above, so 256 becomes 0.
    effect.BrushSize = static_cast<quint8>(brushSize & 0xff);
    effect.Smoothness = single(smoothness, 100.0);
    effect.Threads = threads;
    return effect.Apply(source);
}

} // namespace KitEffects
