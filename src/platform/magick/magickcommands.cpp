// Image operations done by GraphicsMagick on the full-size picture.
#include "platform/magick/magickcommands.h"

#include "platform/magick/magickeffects.h"
#include "platform/magick/magickroute.h"
#include "platform/errors.h"
#include "platform/magicksetup.h"

#include <Magick++.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace MagickCommands {
namespace {

// The picture handed over holds 8 bits a channel, and the library is told
// so: its own default is its quantum depth, 16. depth gets the depth the
// library gives the result. `rows` tells an operation that may go in bands
// (see throughMagickInBands); none: the whole picture at once.
QImage withDepth(const QImage& picture, const std::function<void(Magick::Image&)>& operations,
                 std::optional<RowReach> rows, unsigned* depth)
{
    unsigned given = 0;
    // The depth is an attribute the operations set, the same in every band.
    const auto withDepth = [&](Magick::Image& image) {
        image.depth(8);
        operations(image);
        given = image.depth();
    };
    const QImage result = rows ? throughMagickInBands(picture, withDepth, *rows) : throughMagick(picture, withDepth);
    *depth = given;
    return result;
}

bool inSide(qint64 v, qint64 low)
{
    return v >= low && v <= MagickSetup::kMaxSide;
}

// Operations that make each row from the same row alone.
constexpr RowReach kRowByRow{};
constexpr RowReach kRowByRowInPlace{0, false, true};
constexpr int kEnhanceWindow = 5;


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

QImage horizontalFlip(const QImage& picture)
{
    return throughMagickInBands(picture, [](Magick::Image& image) { image.flop(); }, kRowByRow);
}

QImage verticalFlip(const QImage& picture)
{
    return throughMagickInBands(picture, [](Magick::Image& image) { image.flip(); }, RowReach{0, true});
}

QImage grayScale(const QImage& picture, unsigned* depth)
{
    return withDepth(picture, [](Magick::Image& image) { image.modulate(100.0, 0.0, 100.0); }, kRowByRowInPlace,
                     depth);
}

QImage negative(const QImage& picture)
{
    return throughMagickInBands(picture, [](Magick::Image& image) { image.negate(false); }, kRowByRowInPlace);
}

QImage normalize(const QImage& picture)
{
    return throughMagick(picture, [](Magick::Image& image) { image.normalize(); });
}

// The library equalizes its emboss over the whole picture: no bands.
QImage emboss(const QImage& picture)
{
    return throughMagick(picture, [](Magick::Image& image) { image.emboss(0.0, 1.0); });
}

// The library's enhance weighs each pixel's 5 x 5 neighbours (and gives
// nothing for a picture smaller than that): the window is the margin.
QImage enhance(const QImage& picture)
{
    return throughMagickInBands(picture, [](Magick::Image& image) { image.enhance(); }, RowReach{kEnhanceWindow});
}

QImage medianFilter(const QImage& picture, double radius)
{
    return throughMagick(picture, [radius](Magick::Image& image) { image.medianFilter(radius); });
}

QImage edge(const QImage& picture, double radius)
{
    return throughMagickInBands(picture, [radius](Magick::Image& image) { image.edge(radius); },
                                RowReach{kernelWidth(radius, 1.0)});
}

// ---- Rotation ----

QImage freeRotation(const QImage& picture, double degrees)
{
    return throughMagick(picture, [degrees](Magick::Image& image) { MagickEffects::freeRotation(image, degrees); });
}

// ---- Border, threshold, sharpen ----

QImage border(const QImage& picture, const BorderSettings& settings)
{
    return throughMagick(picture, [&settings](Magick::Image& image) {
        // Negative sizes would wrap to huge unsigned ones inside the library.
        if (!inSide(settings.width, 0) || !inSide(settings.innerBevel, 0) || !inSide(settings.outerBevel, 0))
            throw UserError(QStringLiteral("The border width and the bevels must be from 0 to %1 pixels.")
                                .arg(MagickSetup::kMaxSide));
        auto level = [](qint64 v) { return Magick::Quantum(quantumFromByte(double(std::clamp<qint64>(v, 0, 255)))); };
        image.matteColor(Magick::Color(level(settings.red), level(settings.green), level(settings.blue)));
        image.frame(unsigned(settings.width), unsigned(settings.width), int(settings.innerBevel),
                    int(settings.outerBevel));
    });
}

QImage bitone(const QImage& picture, const BitoneSettings& settings, unsigned* depth)
{
    // The basic threshold goes pixel by pixel; the adaptive one first
    // normalizes over the whole picture.
    const std::optional<RowReach> rows = settings.adaptive ? std::nullopt : std::optional(kRowByRowInPlace);
    return withDepth(
        picture,
        [&settings](Magick::Image& image) {
            MagickEffects::bitone(image, settings.adaptive, settings.level, settings.offset, settings.width,
                                  settings.height);
            image.depth(1);
        },
        rows, depth);
}

QImage sharpen(const QImage& picture, double radius, double sigma)
{
    // The dialog hands back 0.5 to 5.0 and 0.5 to 2.0. The library's work
    // grows with the square of its kernel (a radius of 40 takes minutes on
    // a photo), so values beyond those ends are refused; NaN fails too.
    if (!(radius >= 0.0 && radius <= kMaxSharpenRadius && sigma >= 0.0 && sigma <= kMaxSharpenSigma))
        throw UserError(QStringLiteral("The sharpen radius must be from 0 to %1 and the sigma from 0 to %2.")
                            .arg(kMaxSharpenRadius)
                            .arg(kMaxSharpenSigma));
    return throughMagickInBands(
        picture, [radius, sigma](Magick::Image& image) { MagickEffects::sharpen(image, radius, sigma); },
        RowReach{sigma > 0.0 ? kernelWidth(radius, sigma) : 0});
}

// ---- Resize ----

QImage resize(const QImage& picture, const ResizeSettings& settings)
{
    if (!inSide(settings.width, 1) || !inSide(settings.height, 1))
        throw UserError(QStringLiteral("The new width and height must be from 1 to %1 pixels.")
                            .arg(MagickSetup::kMaxSide));
    return throughMagick(picture, [&settings](Magick::Image& image) {
        static const Magick::FilterTypes filters[] = {Magick::LanczosFilter, Magick::CubicFilter,
                                                      Magick::BoxFilter, Magick::TriangleFilter,
                                                      Magick::GaussianFilter};
        if (settings.filter < 0 || settings.filter > 5)
            return; // no such filter: the picture comes back unchanged
        Magick::Geometry geometry;
        geometry.aspect(settings.aspect); // true: exactly this size; false: fit within it
        geometry.width(unsigned(settings.width));
        geometry.height(unsigned(settings.height));
        // The size the library works out from the geometry, as its resize
        // does: one above the pixel budget gets the words that opening
        // such a picture gets, not the library's.
        long x = 0, y = 0;
        unsigned long width = image.columns(), height = image.rows();
        MagickLib::GetMagickGeometry(std::string(geometry).c_str(), &x, &y, &width, &height);
        if (const QString oversize = MagickSetup::oversizeMessage(qint64(width), qint64(height)); !oversize.isEmpty())
            throw UserError(oversize);
        if (settings.filter == 0)
            image.resize(geometry);
        else
            image.resize(geometry, filters[settings.filter - 1]);
    });
}

} // namespace MagickCommands
