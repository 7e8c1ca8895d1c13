// Image operations done by the picture-effect kit, and the two dialogs that
// hand back a full-size result of their own.
#include "app/winimageviewer.h"
#include "imageops/imagecommand.h"
#include "kit/kit.h"

#include <cmath>

namespace {

// The effect-kit route: the picture as a bitmap, one effect, back to a picture.
// No bitmap (nothing to convert) ends the command quietly.
bool kitCommand(winImageViewer& w, std::function<RawBitmapPtr(const RawBitmap&)> effect,
                std::optional<ParameterDialog> dialog = std::nullopt)
{
    ImageCommand c;
    c.dialog = dialog;
    c.apply = [effect = std::move(effect)](const QImage& picture) -> QImage {
        const RawBitmapPtr source = RawBitmapConverter::FromPicture(picture);
        if (!source)
            return {};
        return RawBitmapConverter::ToPicture(effect(*source), false);
    };
    return runImageCommand(w, c);
}

// A property handed to the kit as a single-precision value: v / divisor.
float single(qint64 v, double divisor)
{
    return static_cast<float>(double(v) / divisor);
}

// A Double cut toward zero, kept within what a 64-bit integer holds.
qint64 truncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<qint64>(std::clamp(std::trunc(v), -9.0e18, 9.0e18));
}

} // namespace

bool winImageViewer::_ImageBlur_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return GaussianBlurEffectRaw(truncated(radius)).Apply(source); },
        ParameterDialog::Blur);
}

bool winImageViewer::_ImageBrightnessandContrast_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) {
            const BrightnessEffectRaw brightness;
            const ContrastEffectRaw contrast;
            RawBitmapPtr result = brightness.Apply(source, single(BrightnessValue, 1000.0));
            contrast.ApplyInPlace(*result, single(ContrastValue, 1000.0)); // on the brightened pixels
            return result;
        },
        ParameterDialog::BrightContrast);
}

bool winImageViewer::_ImageBiasGain_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) {
            return GainEffectRaw(single(GainValue, 100.0), single(BiasValue, 100.0)).Apply(source);
        },
        ParameterDialog::GainBias);
}

bool winImageViewer::_ImageContrastStretch_Action()
{
    return kitCommand(*this, [](const RawBitmap& source) { return ContrastStretchEffectRaw().Apply(source); });
}

bool winImageViewer::_ImageEqualize_Action()
{
    return kitCommand(*this, [](const RawBitmap& source) { return EqualizeEffectRaw().Apply(source); });
}

bool winImageViewer::_ImageConvolutionFilter_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) {
            ConvolutionEffectRaw effect;
            effect.ConvolutionType = static_cast<ConvolutionEffectRaw::ConvolutionTypeValues>(ConvolutionType);
            effect.SmoothWeight = static_cast<quint8>(ConvolutionSmoothWeight & 0xff);
            return effect.Apply(source);
        },
        ParameterDialog::ConvolutionFilter);
}

bool winImageViewer::_ImageOilPainting_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) {
            OilPaintEffectRaw effect;
            effect.MultiprocessingHint = 1;
            effect.BrushSize = static_cast<quint8>(OilBrushSize & 0xff);
            effect.Smoothness = single(OilSmoothness, 100.0);
            return effect.Apply(source);
        },
        ParameterDialog::OilPaint);
}

bool winImageViewer::_ImageSepia_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return SepiaEffectRaw().Apply(source, single(SepiaLevel, 1000.0)); },
        ParameterDialog::Sepia);
}

// The levels dialog leaves its full-size result in HistoResult.
bool winImageViewer::_ImageHistogram_Action()
{
    ImageCommand c;
    c.dialog = ParameterDialog::Histogram;
    // No result (a dialog whose preview never ran) keeps the picture.
    c.apply = [this](const QImage&) { return HistoResult; };
    return runImageCommand(*this, c);
}

// The matrix filter dialog's OK puts its result into mypict itself.
bool winImageViewer::_ImageMatrixFilter_Action()
{
    ImageCommand c;
    c.dialog = ParameterDialog::Matrix;
    c.checkBeforeDialog = true;
    // An empty result gives back the picture from before the dialog.
    c.apply = [](const QImage& picture) { return picture; };
    return runImageCommand(*this, c);
}
