#include "platform/magickbridge.h"

#include "platform/errors.h"
#include "platform/magicksetup.h"
#include "kit/kitparallel.h"

#include <QFile>
#include <QtEndian>
#include <Magick++.h>

namespace MagickBridge {

// The library's scaling macros name its quantum type unqualified.
using MagickLib::Quantum;
QImage toQImage(const Magick::Image& image)
{
    const int w = static_cast<int>(image.columns());
    const int h = static_cast<int>(image.rows());
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    // Straight from the library's pixel cache, rows split over the cores: the
    // same values its own export gives (quantum / 257 at 16 bits), in a fraction
    // of the time.
    const Magick::PixelPacket* pixels = image.getConstPixels(0, 0, w, h);
    if (!pixels)
        throw std::runtime_error("cannot read the picture's pixels");
    const bool matte = image.matte();
    const auto toByte = [](MagickLib::Quantum q) { return static_cast<uint>(ScaleQuantumToChar(q)); };
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const Magick::PixelPacket* p = pixels + static_cast<qsizetype>(y) * w;
            QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint alpha = matte ? 255u - toByte(p[x].opacity) : 255u;
                line[x] = (alpha << 24) | (toByte(p[x].red) << 16) | (toByte(p[x].green) << 8) | toByte(p[x].blue);
            }
        }
    });
    return out;
}

Magick::Image fromQImage(const QImage& picture)
{
    const QImage argb = picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width();
    const int h = argb.height();
    // A bare image whose cache is written once, rather than one filled with a
    // background first: filling 24 megapixels costs more than the copy itself.
    MagickLib::ImageInfo* info = MagickLib::CloneImageInfo(nullptr);
    MagickLib::Image* raw = MagickLib::AllocateImage(info);
    MagickLib::DestroyImageInfo(info);
    if (!raw)
        throw std::bad_alloc();
    raw->columns = static_cast<unsigned long>(w);
    raw->rows = static_cast<unsigned long>(h);
    raw->matte = MagickTrue;
    MagickLib::PixelPacket* pixels = MagickLib::SetImagePixels(raw, 0, 0, raw->columns, raw->rows);
    if (!pixels) {
        MagickLib::DestroyImage(raw);
        throw std::runtime_error("cannot write the picture's pixels");
    }
    KitParallel::ForBands(h, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(w), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            MagickLib::PixelPacket* p = pixels + static_cast<qsizetype>(y) * w;
            for (int x = 0; x < w; ++x) {
                p[x].red = ScaleCharToQuantum(qRed(line[x]));
                p[x].green = ScaleCharToQuantum(qGreen(line[x]));
                p[x].blue = ScaleCharToQuantum(qBlue(line[x]));
                p[x].opacity = ScaleCharToQuantum(255 - qAlpha(line[x]));
            }
        }
    });
    if (!MagickLib::SyncImagePixels(raw)) {
        MagickLib::DestroyImage(raw);
        throw std::runtime_error("cannot write the picture's pixels");
    }
    return Magick::Image(raw);
}

Loaded readFile(const QString& path)
{
    MagickSetup::ReadPermit permit(path);
    Magick::Image image;
    image.quiet(true); // warnings (odd profiles and the like) do not make a picture unreadable
    image.read(QFile::encodeName(path).toStdString());
    if (!image.isValid() || image.columns() == 0 || image.rows() == 0)
        throw Magick::ErrorCorruptImage("not a picture");
    if (image.columns() > MagickSetup::kMaxSide || image.rows() > MagickSetup::kMaxSide) {
        throw UserError(QStringLiteral("The picture is %1 x %2 pixels; pictures larger than %3 pixels on a side cannot be opened.")
                            .arg(image.columns()).arg(image.rows()).arg(MagickSetup::kMaxSide));
    }
    Loaded loaded;
    loaded.depth = image.depth();
    loaded.picture = toQImage(image);
    return loaded;
}

} // namespace MagickBridge
