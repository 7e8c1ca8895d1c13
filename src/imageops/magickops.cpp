// Image operations done by GraphicsMagick on the full-size picture, in the
// image library's module (platform/magick/magickcommands.cpp).
#include "app/winimageviewer.h"
#include "imageops/despeckle.h"
#include "imageops/emboss.h"
#include "imageops/imagecommand.h"
#include "imageops/medianfilter.h"
#include "imageops/quarterturns.h"
#include "platform/imagelibrary.h"

#include <functional>
#include <utility>

namespace {

// One command whose apply step runs on the worker thread.
bool backgroundCommand(winImageViewer& w, std::function<QImage(const QImage& picture)> apply,
                       std::optional<ParameterDialog> dialog = std::nullopt, bool recordSize = false)
{
    ImageCommand c;
    c.background = true;
    c.dialog = dialog;
    c.recordSize = recordSize;
    c.apply = std::move(apply);
    return runImageCommand(w, c);
}

using LibraryStep = std::function<QImage(ImageLibrary& library, const QImage& picture)>;

// One command whose apply step is an operation of the library.
bool magickCommand(winImageViewer& w, LibraryStep step, std::optional<ParameterDialog> dialog = std::nullopt,
                   bool recordSize = false)
{
    return backgroundCommand(
        w, [step = std::move(step)](const QImage& picture) { return step(ImageLibrary::instance(), picture); },
        dialog, recordSize);
}

using DepthStep = std::function<QImage(ImageLibrary& library, const QImage& picture, unsigned* depth)>;

// As magickCommand; ImageBitDepth then takes the depth the library gives the result.
bool magickDepthCommand(winImageViewer& w, DepthStep step, std::optional<ParameterDialog> dialog = std::nullopt)
{
    ImageCommand c;
    c.background = true;
    c.dialog = dialog;
    c.apply = [&w, step = std::move(step)](const QImage& picture) {
        unsigned depth = 0;
        const QImage result = step(ImageLibrary::instance(), picture, &depth);
        w.ImageBitDepth = depth;
        return result;
    };
    return runImageCommand(w, c);
}

// The library's turn by whole quarters only moves pixels: the program's own
// does the same in a fraction of the time and memory.
bool quarterTurnCommand(winImageViewer& w, int turns)
{
    return backgroundCommand(
        w, [turns](const QImage& picture) { return QuarterTurns::apply(picture, turns); }, std::nullopt, true);
}

// The library's median filter, done by the program's own copy of it: the same
// pixels many times faster. A picture smaller than the window still goes to
// the library, which refuses it with its own message.
bool medianCommand(winImageViewer& w, double radius)
{
    return backgroundCommand(w, [radius](const QImage& picture) {
        if (MedianFilter::fits(picture, radius))
            return MedianFilter::apply(picture, radius);
        return ImageLibrary::instance().medianFilter(picture, radius);
    });
}

} // namespace

// ---- One operation, no dialog ----

bool winImageViewer::_ImageHorizontalFlip_Action()
{
    return magickCommand(*this, &ImageLibrary::horizontalFlip);
}

bool winImageViewer::_ImageVerticalFlip_Action()
{
    return magickCommand(*this, &ImageLibrary::verticalFlip);
}

bool winImageViewer::_ImageGrayScale_Action()
{
    return magickDepthCommand(*this, &ImageLibrary::grayScale);
}

bool winImageViewer::_ImageNegative_Action()
{
    return magickCommand(*this, &ImageLibrary::negative);
}

bool winImageViewer::_ImageNormalize_Action()
{
    return magickCommand(*this, &ImageLibrary::normalize);
}

// The program's own emboss, the library's pixels (see Emboss::emboss); the
// library still refuses a picture smaller than the kernel, in its own words.
bool winImageViewer::_ImageEmboss_Action()
{
    return backgroundCommand(*this, [](const QImage& picture) {
        if (Emboss::fitsKernel(picture, 0.0))
            return Emboss::emboss(picture, 0.0, 1.0);
        return ImageLibrary::instance().emboss(picture);
    });
}

// The library's despeckle, done by the program's own copy of it: the same
// pixels, without the library's 16-bit copies of the picture.
bool winImageViewer::_ImageDespeckle_Action()
{
    return backgroundCommand(*this, &Despeckle::apply);
}

bool winImageViewer::_ImageEnhance_Action()
{
    return magickCommand(*this, &ImageLibrary::enhance);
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
    c.apply = [radius](const QImage& picture) { return ImageLibrary::instance().edge(picture, radius); };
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
    return quarterTurnCommand(*this, 1);
}

bool winImageViewer::_Rotate180Deg_Action()
{
    return quarterTurnCommand(*this, 2);
}

bool winImageViewer::_Rotate270Deg_Action()
{
    return quarterTurnCommand(*this, 3);
}

bool winImageViewer::_RotateFreeRotation_Action()
{
    // The angle as the dialog left it, sign included, less whole turns: the
    // library takes off 360 degrees at a time, which for a huge angle never
    // ends. The turn is the same (400 degrees turn as 40, -400 as -40).
    return magickCommand(
        *this,
        [this](ImageLibrary& library, const QImage& picture) {
            return library.freeRotation(picture, double(Rotation % 360));
        },
        ParameterDialog::FreeRotation, true);
}

// ---- Border, threshold, sharpen ----

bool winImageViewer::_ImageAddBorder_Action()
{
    return magickCommand(
        *this,
        [this](ImageLibrary& library, const QImage& picture) {
            return library.border(picture, {BorderWidth, BorderInnerBevel, BorderOuterBevel, BorderRed, BorderGreen,
                                            BorderBlue});
        },
        ParameterDialog::BorderSettings);
}

bool winImageViewer::_ImageBitone_Action(qint64)
{
    return magickDepthCommand(
        *this,
        [this](ImageLibrary& library, const QImage& picture, unsigned* depth) {
            // BitoneBasic true: the adaptive box was ticked.
            return library.bitone(picture,
                                  {BitoneBasic, Threshhold, AdaptiveThreshold, AdaptiveThresholdWidth,
                                   AdaptiveThresholdHeight},
                                  depth);
        },
        ParameterDialog::BitoneThreshold);
}

bool winImageViewer::_ImageSharpen_Action()
{
    ImageCommand c;
    c.background = true;
    c.dialog = ParameterDialog::Sharpen;
    c.checkBeforeDialog = true;
    c.apply = [this](const QImage& picture) { return ImageLibrary::instance().sharpen(picture, radius, sigma); };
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
        return ImageLibrary::instance().resize(picture, {ImageResizeFilter, AspectRatio, ImageWidth, ImageHeight});
    };
    return runImageCommand(*this, c);
}
