// Image operations done by the program's own pixel algorithms.
#include "app/winimageviewer.h"
#include "imageops/imagecommand.h"
#include "imageops/pixelalgorithms.h"
#include "kit/kit.h"
#include "platform/backgroundwork.h"
#include "platform/ui.h"

#include <new>

// ---- Automatic white balance ----

namespace {

// A message from a command's work: shown by the GUI thread.
void tell(winImageViewer& w, const QString& text)
{
    BackgroundWork::onGuiThread([&] { Ui::instance().message(text, &w); });
}

// The balanced picture; null (after its message) when there is none.
QImage whiteBalanced(winImageViewer& w, const QImage& picture, double gamma, qint64 brightnessOffset)
{
    if (picture.isNull()) {
        tell(w, QStringLiteral("Error: mypict is not initialized."));
        return {};
    }
    const QImage pixels = picture.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        tell(w, QStringLiteral("Error: Unable to access RGBSurface."));
        return {};
    }
    // Corrected on a copy: a failure half-way leaves the picture as it was.
    return PixelAlgorithms::autoWhiteBalance(pixels, gamma, brightnessOffset);
}

} // namespace

void winImageViewer::AWB(double gamma, qint64 brightnessOffset)
{
    const QImage balanced = whiteBalanced(*this, mypict, gamma, brightnessOffset);
    if (!balanced.isNull())
        mypict = balanced;
}

bool winImageViewer::_ColorAWB_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::AWB;
    c.noPictureMessage = QStringLiteral("Error: mypict is empty.");
    // The work balances its own picture: the document stays on view meanwhile.
    c.apply = [this](const QImage& picture) { return whiteBalanced(*this, picture, AWBgamma, AWBbrightnessOffset); };
    return runImageCommand(*this, c);
}

// ---- Posterize ----

QImage winImageViewer::Posterize(qint64 levels)
{
    return PixelAlgorithms::posterize(mypict, levels);
}

bool winImageViewer::_ColorPosterize_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Posterize;
    c.apply = [this](const QImage&) { return Posterize(PosterizeLevel); };
    return runImageCommand(*this, c);
}

// ---- Pencil sketch ----

QImage winImageViewer::PencilSketchEffect()
{
    const RawBitmapPtr source = RawBitmapConverter::FromPicture(mypict);
    if (!source) {
        tell(*this, QStringLiteral("Failed to convert Picture to RawBitmap."));
        return {};
    }
    const RawBitmapPtr grey = GrayscaleEffectRaw().Apply(*source);
    if (!grey) {
        tell(*this, QStringLiteral("Failed to create grayscale image."));
        return {};
    }
    // Apply leaves the grey bitmap as it is, so it needs no copy of its own.
    const RawBitmapPtr negative = InvertEffectRaw().Apply(*grey);
    const qint64 blurRadius = mypict.width() > 800 ? 8 : 5;
    const RawBitmapPtr blurred = negative ? GaussianBlurEffectRaw(blurRadius).Apply(*negative) : nullptr;
    const QImage greyPicture = RawBitmapConverter::ToPicture(grey, false);
    const QImage blurredPicture = RawBitmapConverter::ToPicture(blurred, false);
    if (greyPicture.isNull() || blurredPicture.isNull()) {
        tell(*this, QStringLiteral("Failed to convert RawBitmap back to Picture."));
        return {};
    }
    return PixelAlgorithms::colourDodge(greyPicture, blurredPicture);
}

QImage winImageViewer::BlendWithColor(const QImage& sketch, const QImage& colour, double weight)
{
    if (sketch.size() != colour.size()) {
        tell(*this, QStringLiteral("Error: Images must be the same size for blending."));
        return {};
    }
    return PixelAlgorithms::blendWithColor(sketch, colour, weight);
}

bool winImageViewer::_PencilSketchGray_Action()
{
    ImageCommand c;
    c.background = true;
    // No drawing (after its message) keeps the picture.
    c.apply = [this](const QImage&) { return PencilSketchEffect(); };
    return runImageCommand(*this, c);
}

bool winImageViewer::_PencilSketchColor_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::ColorPencil;
    c.apply = [this](const QImage& picture) -> QImage {
        const QImage sketch = PencilSketchEffect();
        if (sketch.isNull())
            return {};
        return BlendWithColor(sketch, picture, PencilColorWeight);
    };
    return runImageCommand(*this, c);
}

// ---- Prism effect ----

void winImageViewer::FractalTransform(const QImage& source, QImage& target, qint64 levels)
{
    PixelAlgorithms::fractalTransform(source, target, levels);
}

bool winImageViewer::_ImagePrismEffect_Action()
{
    ImageCommand c;
    c.background = true;
    c.apply = [this](const QImage& picture) {
        QImage target(picture.size(), QImage::Format_ARGB32);
        if (target.isNull())
            throw std::bad_alloc();
        FractalTransform(picture, target, 1); // paints every pixel
        return target;
    };
    return runImageCommand(*this, c);
}

// ---- Deskew ----

double winImageViewer::CalculateVarianceAtAngle(const QImage& picture, double angle, qint64 step)
{
    return PixelAlgorithms::varianceAtAngle(picture, angle, step);
}

double winImageViewer::DetectSkewAngle(const QImage& picture)
{
    return PixelAlgorithms::detectSkewAngle(picture);
}

bool winImageViewer::_OrientationDeskew_Action()
{
    ImageCommand c;
    c.background = true;
    c.view = ImageCommand::View::ActualSize;
    c.recordSize = true;
    c.apply = [this](const QImage& picture) {
        const double skew = DetectSkewAngle(picture);
        // Turned back by the measured skew (degrees to radians, negated).
        return PixelAlgorithms::turnAboutCentre(picture, skew * -0.017453292519944444);
    };
    return runImageCommand(*this, c);
}
