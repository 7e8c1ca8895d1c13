#include "imageops/emboss.h"

#include "imageops/equalization.h"
#include "imageops/imagecommand.h"
#include "kit/kitparallel.h"
#include "platform/magickbridge.h"
#include "platform/picturememory.h"

#include <Magick++.h>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <stdexcept>

namespace Emboss {

std::vector<double> kernel(int width, double sigma)
{
    // Term for term as the library writes it: the doubles, and so the
    // rounding of every convolved pixel, come out the same.
    constexpr double kPi = 3.14159265358979323846264338327950288419716939937510;
    std::vector<double> weights(std::size_t(width) * std::size_t(width));
    std::size_t i = 0;
    long j = width / 2;
    for (long v = -width / 2; v <= width / 2; ++v) {
        for (long u = -width / 2; u <= width / 2; ++u) {
            const double alpha = std::exp(-(double(u) * u + double(v) * v) / (2.0 * sigma * sigma));
            weights[i] = ((u < 0) || (v < 0) ? -8.0 : 8.0) * alpha / (2.0 * kPi * sigma * sigma);
            if (u == j)
                weights[i] = v == j ? 1.0 : 0.0;
            ++i;
        }
        --j;
    }
    return weights;
}

namespace {

// The library's convolution of one band of the picture and its margins.
struct Band {
    Magick::Image image;
    int own = 0; // the band's first own row in the image, after the margin above
    int rows = 0; // its own rows
};

class Bands {
public:
    Bands(const QImage& picture, double radius, double sigma)
        : m_picture(picture.format() == QImage::Format_ARGB32 ? picture
                                                              : picture.convertToFormat(QImage::Format_ARGB32))
        , m_width(int(MagickLib::GetOptimalKernelWidth(radius, 0.5)))
        , m_kernel(kernel(m_width, sigma))
        , m_rows(bandRows(m_picture, RowReach{m_width}))
    {
    }

    int kernelWidth() const { return m_width; }
    int rows() const { return m_rows; }

    // Nothing when the library gives no image back.
    std::optional<Band> convolved(int top) const
    {
        const int height = m_picture.height();
        const int end = std::min(height, top + m_rows);
        const int from = std::max(0, top - m_width);
        const int to = std::min(height, end + m_width);
        Band band{MagickBridge::fromRows(m_picture, from, to - from), top - from, end - top};
        band.image.quiet(true);
        band.image.convolve(unsigned(m_width), m_kernel.data());
        if (band.image.columns() == 0 || band.image.rows() == 0)
            return std::nullopt;
        if (int(band.image.columns()) != m_picture.width() || int(band.image.rows()) != to - from)
            throw std::logic_error("the convolution changed the size of a band");
        return band;
    }

private:
    const QImage m_picture;
    const int m_width;
    const std::vector<double> m_kernel;
    const int m_rows;
};

// The equalization of the whole convolved picture, from the levels of each
// band's own rows; nothing when the library gives a band no image. The
// histograms are gone before the bands are levelled.
std::optional<Equalization::Levels> levelsOf(const Bands& bands, int width, int height)
{
    // Counting, which the library does on one thread, takes a few here: each
    // counts a share of every band's rows into a histogram of its own.
    const int counters = std::min(4, KitParallel::ResolveThreads(0));
    std::vector<Equalization::Histogram> histograms(static_cast<std::size_t>(counters));
    bool matte = false;
    for (int top = 0; top < height; top += bands.rows()) {
        const std::optional<Band> band = bands.convolved(top);
        if (!band)
            return std::nullopt;
        matte = band->image.matte();
        const MagickLib::PixelPacket* pixels =
            band->image.getConstPixels(0, band->own, unsigned(width), unsigned(band->rows));
        if (!pixels)
            throw std::runtime_error("cannot read the picture's pixels");
        const std::size_t w = std::size_t(width);
        KitParallel::ForBands(counters, counters, 1, [&](int first, int last) {
            for (int k = first; k < last; ++k) {
                const std::size_t from = std::size_t(band->rows) * k / counters;
                const std::size_t to = std::size_t(band->rows) * (k + 1) / counters;
                histograms[std::size_t(k)].add(pixels + from * w, (to - from) * w, matte);
            }
        });
    }
    for (std::size_t k = 1; k < histograms.size(); ++k)
        histograms[0].add(histograms[k]);
    return Equalization::Levels(histograms[0], matte);
}

} // namespace

QImage inBands(const QImage& picture, double radius, double sigma)
{
    const auto whole = [radius, sigma](Magick::Image& image) { image.emboss(radius, sigma); };
    const Bands bands(picture, radius, sigma);
    const int width = picture.width();
    const int height = picture.height();
    // The library refuses a picture smaller than its kernel in its own words.
    if (bands.rows() >= height || width < bands.kernelWidth() || height < bands.kernelWidth())
        return throughMagick(picture, whole);
    QImage result = PictureMemory::newPicture(width, height);
    if (result.isNull())
        throw std::bad_alloc();

    const std::optional<Equalization::Levels> levels = levelsOf(bands, width, height);
    if (!levels)
        return throughMagick(picture, whole);
    for (int top = 0; top < height; top += bands.rows()) {
        std::optional<Band> band = bands.convolved(top);
        if (!band)
            return throughMagick(picture, whole);
        band->image.modifyImage();
        MagickLib::PixelPacket* pixels = band->image.getPixels(0, band->own, unsigned(width), unsigned(band->rows));
        if (!pixels)
            throw std::runtime_error("cannot write the picture's pixels");
        const std::size_t w = std::size_t(width);
        KitParallel::ForBands(band->rows, KitParallel::ResolveThreads(0), KitParallel::GrainForWidth(width),
                              [&](int begin, int end) { levels->apply(pixels + begin * w, (end - begin) * w); });
        band->image.syncPixels();
        MagickBridge::rowsInto(band->image, band->own, band->rows, result, top);
    }
    return result;
}

} // namespace Emboss
