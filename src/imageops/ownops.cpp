// Image operations done by the program's own pixel algorithms.
#include "app/winimageviewer.h"
#include "imageops/imagecommand.h"
#include "imageops/pixelalgorithms.h"
#include "kit/kit.h"
#include "platform/ui.h"

#include <new>

// ---- Automatic white balance ----

void winImageViewer::AWB(double gamma, qint64 brightnessOffset)
{
    if (mypict.isNull()) {
        Ui::instance().message(QStringLiteral("Error: mypict is not initialized."), this);
        return;
    }
    const QImage pixels = mypict.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull()) {
        Ui::instance().message(QStringLiteral("Error: Unable to access RGBSurface."), this);
        return;
    }
    // Corrected on a copy: a failure half-way leaves the picture as it was.
    mypict = PixelAlgorithms::autoWhiteBalance(pixels, gamma, brightnessOffset);
}

bool winImageViewer::_ColorAWB_Action()
{
    ImageCommand c;
    c.dialog = ParameterDialog::AWB;
    c.noPictureMessage = QStringLiteral("Error: mypict is empty.");
    c.apply = [this](const QImage&) {
        AWB(AWBgamma, AWBbrightnessOffset);
        return mypict;
    };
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
    c.dialog = ParameterDialog::Posterize;
    c.apply = [this](const QImage&) { return Posterize(PosterizeLevel); };
    return runImageCommand(*this, c);
}

// ---- Pencil sketch ----

QImage winImageViewer::PencilSketchEffect()
{
    const RawBitmapPtr source = RawBitmapConverter::FromPicture(mypict);
    if (!source) {
        Ui::instance().message(QStringLiteral("Failed to convert Picture to RawBitmap."), this);
        return {};
    }
    const RawBitmapPtr grey = GrayscaleEffectRaw().Apply(*source);
    if (!grey) {
        Ui::instance().message(QStringLiteral("Failed to create grayscale image."), this);
        return {};
    }
    // Apply leaves the grey bitmap as it is, so it needs no copy of its own.
    const RawBitmapPtr negative = InvertEffectRaw().Apply(*grey);
    const qint64 blurRadius = mypict.width() > 800 ? 8 : 5;
    const RawBitmapPtr blurred = negative ? GaussianBlurEffectRaw(blurRadius).Apply(*negative) : nullptr;
    const QImage greyPicture = RawBitmapConverter::ToPicture(grey, false);
    const QImage blurredPicture = RawBitmapConverter::ToPicture(blurred, false);
    if (greyPicture.isNull() || blurredPicture.isNull()) {
        Ui::instance().message(QStringLiteral("Failed to convert RawBitmap back to Picture."), this);
        return {};
    }
    return PixelAlgorithms::colourDodge(greyPicture, blurredPicture);
}

QImage winImageViewer::BlendWithColor(const QImage& sketch, const QImage& colour, double weight)
{
    if (sketch.size() != colour.size()) {
        Ui::instance().message(QStringLiteral("Error: Images must be the same size for blending."), this);
        return {};
    }
    return PixelAlgorithms::blendWithColor(sketch, colour, weight);
}

bool winImageViewer::_PencilSketchGray_Action()
{
    ImageCommand c;
    // No drawing (after its message) keeps the picture.
    c.apply = [this](const QImage&) { return PencilSketchEffect(); };
    return runImageCommand(*this, c);
}

bool winImageViewer::_PencilSketchColor_Action()
{
    ImageCommand c;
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
    c.view = ImageCommand::View::ActualSize;
    c.recordSize = true;
    c.apply = [this](const QImage& picture) {
        const double skew = DetectSkewAngle(picture);
        // Turned back by the measured skew (degrees to radians, negated).
        return PixelAlgorithms::turnAboutCentre(picture, skew * -0.017453292519944444);
    };
    return runImageCommand(*this, c);
}
