// Image operations done by GraphicsMagick on the full-size picture.
#include "app/winimageviewer.h"
#include "imageops/emboss.h"
#include "imageops/imagecommand.h"
#include "imageops/magickeffects.h"
#include "imageops/medianfilter.h"
#include "platform/errors.h"
#include "platform/magicksetup.h"

#include <Magick++.h>
#include <algorithm>

namespace {

// One command whose apply step is a run of library operations.
bool magickCommand(winImageViewer& w, std::function<void(Magick::Image&)> operations,
                   std::optional<ParameterDialog> dialog = std::nullopt, bool recordSize = false)
{
    ImageCommand c;
    c.background = true;
    c.dialog = dialog;
    c.recordSize = recordSize;
    c.apply = [ops = std::move(operations)](const QImage& picture) { return throughMagick(picture, ops); };
    return runImageCommand(w, c);
}

// As magickCommand, for an operation that keeps the size and reaches no
// further across rows than `reach`: the library gets the picture in bands.
bool bandedCommand(winImageViewer& w, RowReach reach, std::function<void(Magick::Image&)> operations)
{
    ImageCommand c;
    c.background = true;
    c.apply = [reach, ops = std::move(operations)](const QImage& picture) {
        return throughMagickInBands(picture, ops, reach);
    };
    return runImageCommand(w, c);
}

// As magickCommand; ImageBitDepth then takes the depth the library gives the
// result. The picture handed over holds 8 bits a channel, and the library is
// told so: its own default is its quantum depth, 16. `reach`, asked once the
// dialog has closed, tells an operation that may go in bands (see
// bandedCommand); none: the whole picture at once.
bool magickDepthCommand(winImageViewer& w, std::function<void(Magick::Image&)> operations,
                        std::optional<ParameterDialog> dialog, std::function<std::optional<RowReach>()> reach)
{
    ImageCommand c;
    c.background = true;
    c.dialog = dialog;
    c.apply = [&w, ops = std::move(operations), reach = std::move(reach)](const QImage& picture) {
        unsigned depth = 0;
        // The depth is an attribute the operations set, the same in every band.
        const auto withDepth = [&](Magick::Image& image) {
            image.depth(8);
            ops(image);
            depth = image.depth();
        };
        const std::optional<RowReach> rows = reach();
        const QImage result = rows ? throughMagickInBands(picture, withDepth, *rows) : throughMagick(picture, withDepth);
        w.ImageBitDepth = depth;
        return result;
    };
    return runImageCommand(w, c);
}

bool rotateCommand(winImageViewer& w, std::function<double()> degrees, std::optional<ParameterDialog> dialog = std::nullopt)
{
    return magickCommand(
        w, [degrees = std::move(degrees)](Magick::Image& image) { image.rotate(degrees()); }, dialog, true);
}

// Magick++'s colorSpace setter takes grey for an RGB-like space and leaves
// the pixels as they are; the library's own transform makes them grey.
void toGrey(Magick::Image& image)
{
    image.modifyImage();
    MagickLib::TransformColorspace(image.image(), MagickLib::GRAYColorspace);
    image.throwImageException();
}

// The library's median filter, done by the program's own copy of it: the same
// pixels many times faster. A picture smaller than the window still goes to
// the library, which refuses it with its own message.
bool medianCommand(winImageViewer& w, double radius)
{
    ImageCommand c;
    c.background = true;
    c.apply = [radius](const QImage& picture) {
        if (MedianFilter::fits(picture, radius))
            return MedianFilter::apply(picture, radius);
        return throughMagick(picture, [radius](Magick::Image& image) { image.medianFilter(radius); });
    };
    return runImageCommand(w, c);
}

bool inSide(qint64 v, qint64 low)
{
    return v >= low && v <= MagickSetup::kMaxSide;
}

// Operations that make each row from the same row alone.
constexpr RowReach kRowByRow{};
constexpr RowReach kRowByRowInPlace{0, false, true};


// The width of the library's kernel for this radius and sigma (above 0): more
// than its convolutions reach, and the fewest rows they take. A radius above 0
// sets it alone (2 x radius + 1, rounded up); radius 0 sizes it from sigma.
int kernelWidth(double radius, double sigma)
{
    return int(MagickLib::GetOptimalKernelWidth(radius, sigma));
}

constexpr double kMaxSharpenRadius = 5.0;
constexpr double kMaxSharpenSigma = 2.0;

} // namespace

// ---- One operation, no dialog ----

bool winImageViewer::_ImageHorizontalFlip_Action()
{
    return bandedCommand(*this, kRowByRow, [](Magick::Image& image) { image.flop(); });
}

bool winImageViewer::_ImageVerticalFlip_Action()
{
    return bandedCommand(*this, RowReach{0, true}, [](Magick::Image& image) { image.flip(); });
}

bool winImageViewer::_ImageGrayScale_Action()
{
    return magickDepthCommand(
        *this, [](Magick::Image& image) { image.modulate(100.0, 0.0, 100.0); }, std::nullopt,
        [] { return kRowByRowInPlace; });
}

bool winImageViewer::_ImageNegative_Action()
{
    return bandedCommand(*this, kRowByRowInPlace, [](Magick::Image& image) { image.negate(false); });
}

bool winImageViewer::_ImageNormalize_Action()
{
    return magickCommand(*this, [](Magick::Image& image) { image.normalize(); });
}

// The program's own emboss, the library's pixels (see Emboss::emboss); the
// library still refuses a picture smaller than the kernel, in its own words.
bool winImageViewer::_ImageEmboss_Action()
{
    ImageCommand c;
    c.background = true;
    c.apply = [](const QImage& picture) {
        if (Emboss::fitsKernel(picture, 0.0))
            return Emboss::emboss(picture, 0.0, 1.0);
        return throughMagick(picture, [](Magick::Image& image) { image.emboss(0.0, 1.0); });
    };
    return runImageCommand(*this, c);
}

bool winImageViewer::_ImageDespeckle_Action()
{
    return magickCommand(*this, [](Magick::Image& image) { image.despeckle(); });
}

bool winImageViewer::_ImageEnhance_Action()
{
    return magickCommand(*this, [](Magick::Image& image) { image.enhance(); });
}

// Level n filters with radius n + 1.
bool winImageViewer::_DespeckleLargeLevel1_Action()
{
    return medianCommand(*this, 2.0);
}

bool winImageViewer::_DespeckleLargeLevel2_Action()
{
    return medianCommand(*this, 3.0);
}

bool winImageViewer::_DespeckleLargeLevel3_Action()
{
    return medianCommand(*this, 4.0);
}

bool winImageViewer::_DespeckleLargeLevel4_Action()
{
    return medianCommand(*this, 5.0);
}

// ---- Edge enhancement: the handler keeps the undo copy, the method does the rest ----

void winImageViewer::EdgeEnhancement(double radius)
{
    ImageCommand c;
    c.background = true;
    c.takeUndo = false;
    c.apply = [radius](const QImage& picture) {
        return throughMagickInBands(picture, [radius](Magick::Image& image) { image.edge(radius); },
                                    RowReach{kernelWidth(radius, 1.0)});
    };
    runImageCommand(*this, c);
}

namespace {

bool edgeCommand(winImageViewer& w, double radius)
{
    w.runCommand([&] {
        w.WorkingOn();
        if (!w.mypict.isNull())
            w.takeUndoCopy();
        w.EdgeEnhancement(radius);
        w.WorkingOff();
    });
    return true;
}

} // namespace

bool winImageViewer::_EdgeEnhancementLow_Action()
{
    return edgeCommand(*this, 1.0);
}

bool winImageViewer::_EdgeEnhancementMedium_Action()
{
    return edgeCommand(*this, 2.0);
}

bool winImageViewer::_EdgeEnhancementHigh_Action()
{
    return edgeCommand(*this, 3.0);
}

// ---- Rotation: the new size is recorded ----

bool winImageViewer::_Rotate90Deg_Action()
{
    return rotateCommand(*this, [] { return 90.0; });
}

bool winImageViewer::_Rotate180Deg_Action()
{
    return rotateCommand(*this, [] { return 180.0; });
}

bool winImageViewer::_Rotate270Deg_Action()
{
    return rotateCommand(*this, [] { return 270.0; });
}

bool winImageViewer::_RotateFreeRotation_Action()
{
    // The angle as the dialog left it, sign included, less whole turns: the
    // library takes off 360 degrees at a time, which for a huge angle never
    // ends. The turn is the same (400 degrees turn as 40, -400 as -40).
    return magickCommand(
        *this, [this](Magick::Image& image) { MagickEffects::freeRotation(image, double(Rotation % 360)); },
        ParameterDialog::FreeRotation, true);
}

// ---- Border, threshold, sharpen ----

bool winImageViewer::_ImageAddBorder_Action()
{
    return magickCommand(
        *this,
        [this](Magick::Image& image) {
            // Negative sizes would wrap to huge unsigned ones inside the library.
            if (!inSide(BorderWidth, 0) || !inSide(BorderInnerBevel, 0) || !inSide(BorderOuterBevel, 0))
                throw UserError(QStringLiteral("The border width and the bevels must be from 0 to %1 pixels.")
                                    .arg(MagickSetup::kMaxSide));
            auto level = [](qint64 v) { return Magick::Quantum(quantumFromByte(double(std::clamp<qint64>(v, 0, 255)))); };
            image.matteColor(Magick::Color(level(BorderRed), level(BorderGreen), level(BorderBlue)));
            image.frame(unsigned(BorderWidth), unsigned(BorderWidth), int(BorderInnerBevel), int(BorderOuterBevel));
        },
        ParameterDialog::BorderSettings);
}

bool winImageViewer::_ImageBitone_Action(qint64)
{
    return magickDepthCommand(
        *this,
        [this](Magick::Image& image) {
            // BitoneBasic true: the adaptive box was ticked.
            MagickEffects::bitone(image, BitoneBasic, Threshhold, AdaptiveThreshold, AdaptiveThresholdWidth,
                                  AdaptiveThresholdHeight);
            image.depth(1);
        },
        ParameterDialog::BitoneThreshold,
        // The basic threshold goes pixel by pixel; the adaptive one first
        // normalizes over the whole picture.
        [this]() -> std::optional<RowReach> {
            if (BitoneBasic)
                return std::nullopt;
            return kRowByRowInPlace;
        });
}

bool winImageViewer::_ImageSharpen_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Sharpen;
    c.checkBeforeDialog = true;
    c.apply = [this](const QImage& picture) {
        // The dialog hands back 0.5 to 5.0 and 0.5 to 2.0. The library's work
        // grows with the square of its kernel (a radius of 40 takes minutes on
        // a photo), so values beyond those ends are refused; NaN fails too.
        if (!(radius >= 0.0 && radius <= kMaxSharpenRadius && sigma >= 0.0 && sigma <= kMaxSharpenSigma))
            throw UserError(QStringLiteral("The sharpen radius must be from 0 to %1 and the sigma from 0 to %2.")
                                .arg(kMaxSharpenRadius)
                                .arg(kMaxSharpenSigma));
        return throughMagickInBands(
            picture, [this](Magick::Image& image) { MagickEffects::sharpen(image, radius, sigma); },
            RowReach{sigma > 0.0 ? kernelWidth(radius, sigma) : 0});
    };
    return runImageCommand(*this, c);
}

// ---- Resize ----

bool winImageViewer::_ImageResize_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Resize;
    c.view = ImageCommand::View::Untouched; // the canvas paints mypict at the zoom it has
    c.recordSize = true;
    c.sizeFromPictureOnFailure = true;
    c.scalesResolution = true;
    c.apply = [this](const QImage& picture) {
        if (!inSide(ImageWidth, 1) || !inSide(ImageHeight, 1))
            throw UserError(QStringLiteral("The new width and height must be from 1 to %1 pixels.")
                                .arg(MagickSetup::kMaxSide));
        return throughMagick(picture, [this](Magick::Image& image) {
            static const Magick::FilterTypes filters[] = {Magick::LanczosFilter, Magick::CubicFilter,
                                                          Magick::BoxFilter, Magick::TriangleFilter,
                                                          Magick::GaussianFilter};
            if (ImageResizeFilter < 0 || ImageResizeFilter > 5)
                return; // no such filter: the picture comes back unchanged
            Magick::Geometry geometry;
            geometry.aspect(AspectRatio); // true: exactly this size; false: fit within it
            geometry.width(unsigned(ImageWidth));
            geometry.height(unsigned(ImageHeight));
            // The size the library works out from the geometry, as its resize
            // does: one above the pixel budget gets the words that opening
            // such a picture gets, not the library's.
            long x = 0, y = 0;
            unsigned long width = image.columns(), height = image.rows();
            MagickLib::GetMagickGeometry(std::string(geometry).c_str(), &x, &y, &width, &height);
            if (const QString oversize = MagickSetup::oversizeMessage(qint64(width), qint64(height));
                !oversize.isEmpty())
                throw UserError(oversize);
            if (ImageResizeFilter == 0)
                image.resize(geometry);
            else
                image.resize(geometry, filters[ImageResizeFilter - 1]);
        });
    };
    return runImageCommand(*this, c);
}

// ---- Effects that a dialog previews ----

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
