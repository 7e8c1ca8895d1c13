#include "platform/magick/magickroute.h"

#include "platform/magick/magickbridge.h"
#include "platform/picturememory.h"

#include <Magick++.h>
#include <algorithm>
#include <stdexcept>

QImage throughMagick(const QImage& picture, const std::function<void(Magick::Image&)>& operations)
{
    Magick::Image image = MagickBridge::fromQImage(picture);
    // Warnings are no failure; errors still throw.
    image.quiet(true);
    operations(image);
    return MagickBridge::takeQImage(image);
}

namespace {

int& bandRowsForTest()
{
    static int rows = 0;
    return rows;
}

} // namespace

// An eighth of the picture a band with its margins, up to 4 megapixels (32 MB
// at the library's depth), twice that in place: the library's images of a
// band stay within a quarter of the picture's bytes, and the bands are few,
// since each costs the library's threads a start and a wait of their own.
int bandRows(const QImage& picture, RowReach reach)
{
    if (bandRowsForTest() > 0)
        return bandRowsForTest();
    const int scale = reach.inPlace ? 2 : 1;
    const qint64 most = (qint64(4) << 20) * scale;
    const qint64 least = qint64(1) << 18;
    const qint64 pixels = std::clamp(qint64(picture.width()) * picture.height() * scale / 8, least, most);
    // The margins are done again by each band: a band is never much thinner than they are.
    const qint64 margin = reach.margin;
    return int(std::max<qint64>({pixels / std::max(1, picture.width()) - 2 * margin, 2 * margin, 1}));
}

QImage throughMagickInBands(const QImage& picture, const std::function<void(Magick::Image&)>& operations,
                            RowReach reach)
{
    const int height = picture.height();
    const int rows = bandRows(picture, reach);
    if (rows >= height)
        return throughMagick(picture, operations);
    const QImage argb = picture.format() == QImage::Format_ARGB32 ? picture
                                                                   : picture.convertToFormat(QImage::Format_ARGB32);
    QImage result = PictureMemory::newPicture(argb.width(), height);
    if (result.isNull())
        throw std::bad_alloc();
    for (int top = 0; top < height; top += rows) {
        const int end = std::min(height, top + rows);
        const int from = std::max(0, top - reach.margin);
        const int to = std::min(height, end + reach.margin);
        Magick::Image band = MagickBridge::fromRows(argb, from, to - from);
        band.quiet(true);
        operations(band);
        // The library gives nothing for a picture too small for its kernel;
        // a band is that small only when the picture is: it goes over whole,
        // for whatever the library makes of it.
        if (band.columns() == 0 || band.rows() == 0)
            return throughMagick(picture, operations);
        if (int(band.columns()) != argb.width() || int(band.rows()) != to - from)
            throw std::logic_error("the operation changed the size of a band");
        if (reach.mirrored)
            MagickBridge::rowsInto(band, to - end, end - top, result, height - end);
        else
            MagickBridge::rowsInto(band, top - from, end - top, result, top);
    }
    return result;
}

void setBandRowsForTest(int rows)
{
    bandRowsForTest() = rows;
}

double quantumFromByte(double level)
{
    return level * (double(MaxRGB) / 255.0);
}
