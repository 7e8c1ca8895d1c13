#include "dialogs/previewfit.h"

#include <algorithm>
#include <cmath>

namespace PreviewFit {

namespace {

int side(int length, double factor)
{
    return std::max(1, static_cast<int>(std::trunc(double(length) * factor)));
}

} // namespace

QSize fitted(QSize picture, QSize canvas)
{
    if (picture.isEmpty())
        return {};
    const double factor = std::min({double(canvas.width()) / double(picture.width()),
                                    double(canvas.height()) / double(picture.height()), 1.0});
    if (factor == 1.0)
        return picture;
    return {side(picture.width(), factor), side(picture.height(), factor)};
}

QSize toWidth(QSize picture, int width)
{
    if (picture.isEmpty())
        return {};
    const double factor = double(width) / double(picture.width());
    return {side(picture.width(), factor), side(picture.height(), factor)};
}

QImage resampled(const QImage& picture, QSize size)
{
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage fittedCopy(const QImage& picture, QSize canvas)
{
    if (picture.isNull())
        return {};
    const QSize size = fitted(picture.size(), canvas);
    if (size == picture.size())
        return picture;
    return resampled(picture, size);
}

} // namespace PreviewFit
