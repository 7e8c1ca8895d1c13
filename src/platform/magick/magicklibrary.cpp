// The module's entry: the program's ImageLibrary, done by GraphicsMagick.
#include "platform/magick/magickattributes.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magickcommands.h"
#include "platform/magick/magickeffects.h"
#include "platform/magick/magickerrors.h"
#include "platform/magick/magickpreview.h"
#include "platform/magick/magicksetup.h"
#include "platform/magick/magickwriter.h"

#include <Magick++.h>

namespace {

using MagickErrors::guarded;

// Every override hands its arguments to a Magick namespace inside guarded and returns what comes
// back. The class adds no fields of its own: the limits, permits and access handler that the calls
// depend on are process-wide and live in MagickSetup. Full commands go to MagickCommands, while
// the three preview calls build their operation here from MagickEffects and let MagickPreview run
// it on one library thread. zelvinMakeImageLibrary does the setup before it makes an object.
class MagickLibrary final : public ImageLibrary {
public:
    LoadedPicture readFile(const QString& path) override
    {
        // The size is checked from the header before any pixel is read, and again once the picture
        // is in: too large ends in a UserError, a picture beyond the library's memory limits in
        // std::bad_alloc.
        return guarded([&] { return MagickBridge::readFile(path); });
    }

    bool writableFormat(const QString& format) override
    {
        // An unknown format gives false, since the writer catches the library's exception itself.
        return guarded([&] { return MagickWriter::writable(format); });
    }

    QByteArray encode(const QImage& picture, const QString& format, const QString& extension, bool opaque) override
    {
        // The format picks the library's writer; the extension only goes into the error text. A
        // write that yields no bytes throws instead of returning an empty array.
        return guarded([&] { return MagickWriter::encode(picture, format, extension, opaque); });
    }

    std::optional<QStringList> attributes(const QString& path, const QStringList& keys) override
    {
        return guarded([&] { return MagickAttributes::read(path, keys); });
    }

    QImage horizontalFlip(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::horizontalFlip(picture); });
    }

    QImage verticalFlip(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::verticalFlip(picture); });
    }

    QImage grayScale(const QImage& picture, unsigned* depth) override
    {
        return guarded([&] { return MagickCommands::grayScale(picture, depth); });
    }

    QImage negative(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::negative(picture); });
    }

    QImage normalize(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::normalize(picture); });
    }

    QImage emboss(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::emboss(picture); });
    }

    QImage enhance(const QImage& picture) override
    {
        return guarded([&] { return MagickCommands::enhance(picture); });
    }

    QImage medianFilter(const QImage& picture, double radius) override
    {
        return guarded([&] { return MagickCommands::medianFilter(picture, radius); });
    }

    QImage edge(const QImage& picture, double radius) override
    {
        return guarded([&] { return MagickCommands::edge(picture, radius); });
    }

    QImage freeRotation(const QImage& picture, double degrees) override
    {
        return guarded([&] { return MagickCommands::freeRotation(picture, degrees); });
    }

    QImage border(const QImage& picture, const BorderSettings& settings) override
    {
        return guarded([&] { return MagickCommands::border(picture, settings); });
    }

    QImage bitone(const QImage& picture, const BitoneSettings& settings, unsigned* depth) override
    {
        return guarded([&] { return MagickCommands::bitone(picture, settings, depth); });
    }

    QImage sharpen(const QImage& picture, double radius, double sigma) override
    {
        return guarded([&] { return MagickCommands::sharpen(picture, radius, sigma); });
    }

    QImage resize(const QImage& picture, const ResizeSettings& settings) override
    {
        return guarded([&] { return MagickCommands::resize(picture, settings); });
    }

    QImage previewFreeRotation(const QImage& copy, double degrees) override
    {
        // The effect changes the library's own image in place and run converts that to a new
        // QImage, so `copy` keeps its pixels.
        return guarded([&] {
            return MagickPreview::run(copy, [degrees](Magick::Image& image) {
                MagickEffects::freeRotation(image, degrees);
            });
        });
    }

    QImage previewSharpen(const QImage& copy, double radius, double sigma) override
    {
        return guarded([&] {
            return MagickPreview::run(copy, [=](Magick::Image& image) { MagickEffects::sharpen(image, radius, sigma); });
        });
    }

    QImage previewBitone(const QImage& copy, const BitoneSettings& s) override
    {
        return guarded([&] {
            // Holding s by reference is enough, because run calls the operation before it returns.
            return MagickPreview::run(copy, [&s](Magick::Image& image) {
                MagickEffects::bitone(image, s.adaptive, s.level, s.offset, s.width, s.height);
            });
        });
    }
};

} // namespace

// The library is set up as the module first loads, wherever that happens.
extern "C" Q_DECL_EXPORT ImageLibrary* zelvinMakeImageLibrary()
{
    // Must come before any read, which relies on the access handler and limits installed here. The
    // work sits in a static initialiser: later calls skip it, and one that throws is tried again
    // next time.
    MagickErrors::guarded([] { MagickSetup::initialise(); });
    // The caller owns the object; each call makes a new one.
    return new MagickLibrary;
}
