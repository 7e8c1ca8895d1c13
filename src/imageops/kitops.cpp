// Image operations done by the picture-effect kit, and the two dialogs that
// hand back a full-size result of their own.
#include "app/winimageviewer.h"
#include "imageops/imagecommand.h"
#include "imageops/kiteffects.h"
#include "kit/kit.h"

namespace {

// The effect-kit route: the picture as a bitmap, one effect, back to a picture.
// No bitmap (nothing to convert) ends the command quietly.
bool kitCommand(winImageViewer& w, std::function<RawBitmapPtr(const RawBitmap&)> effect,
                std::optional<ParameterDialog> dialog = std::nullopt)
{
    ImageCommand c;
    c.background = true;
    c.dialog = dialog;
    c.apply = [effect = std::move(effect)](const QImage& picture) -> QImage {
        const RawBitmapPtr source = RawBitmapConverter::FromPicture(picture);
        if (!source)
            return {};
        return RawBitmapConverter::ToPicture(effect(*source), false);
    };
    return runImageCommand(w, c);
}

using KitEffects::single;

} // namespace

bool winImageViewer::_ImageBlur_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return KitEffects::blur(source, radius); },
        ParameterDialog::Blur);
}

bool winImageViewer::_ImageBrightnessandContrast_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) {
            return KitEffects::brightnessContrast(source, BrightnessValue, ContrastValue);
        },
        ParameterDialog::BrightContrast);
}

bool winImageViewer::_ImageBiasGain_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return KitEffects::gainBias(source, GainValue, BiasValue); },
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
            return KitEffects::convolution(source, ConvolutionType, ConvolutionSmoothWeight);
        },
        ParameterDialog::ConvolutionFilter);
}

bool winImageViewer::_ImageOilPainting_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return KitEffects::oilPaint(source, OilBrushSize, OilSmoothness); },
        ParameterDialog::OilPaint);
}

bool winImageViewer::_ImageSepia_Action()
{
    return kitCommand(
        *this,
        [this](const RawBitmap& source) { return KitEffects::sepia(source, SepiaLevel); },
        ParameterDialog::Sepia);
}

// The levels dialog leaves its full-size result in HistoResult.
bool winImageViewer::_ImageHistogram_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Histogram;
    // No result (a dialog whose preview never ran) keeps the picture.
    c.apply = [this](const QImage&) { return HistoResult; };
    return runImageCommand(*this, c);
}

// The matrix filter dialog's OK puts its result into mypict itself.
bool winImageViewer::_ImageMatrixFilter_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Matrix;
    c.checkBeforeDialog = true;
    // An empty result gives back the picture from before the dialog.
    c.apply = [](const QImage& picture) { return picture; };
    return runImageCommand(*this, c);
}
