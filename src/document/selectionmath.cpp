/*
 * Maps a view selection to picture pixels, limits a crop to the picture and places a pasted
 * picture in a target. The functions keep no state and share one rounding helper.
 */
#include "document/selectionmath.h"

#include <algorithm>
#include <cmath>

namespace SelectionMath {
namespace {
int trunc(double v)
{
    // Clamped before the cast, since converting a double outside int's range is undefined.
    return static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9));
}
} // namespace

QRect toPicture(const QRectF& selection, double zoom, qint64 scrollX, qint64 scrollY)
{
    return QRect(trunc((selection.left() + scrollX) / zoom), trunc((selection.top() + scrollY) / zoom),
                 trunc(selection.width() / zoom), trunc(selection.height() / zoom));
}

QRect cropRect(const QRect& part, QSize pictureSize)
{
    const int x0 = std::max(0, part.x());
    const int y0 = std::max(0, part.y());
    const int w0 = std::min(part.width(), pictureSize.width() - x0);
    const int h0 = std::min(part.height(), pictureSize.height() - y0);
    if (w0 <= 0 || h0 <= 0)
        return QRect();
    return QRect(x0, y0, w0, h0);
}

QRect fitInto(QSize pasted, const QRect& target)
{
    const double a = static_cast<double>(pasted.width()) / pasted.height();
    const double s = static_cast<double>(target.width()) / target.height();
    int nw, nh, ox, oy;
    // The wider shape is limited by width, otherwise by height. Pasting 400 x 200 into 100 x 100
    // gives a = 2 and s = 1, so nw = 100, nh = 50 and oy = 25.
    if (a > s) {
        nw = target.width();
        nh = trunc(target.width() / a);
        ox = 0;
        oy = trunc((target.height() - nh) * 0.5);
    } else {
        nh = target.height();
        nw = trunc(a * target.height());
        ox = trunc((target.width() - nw) * 0.5);
        oy = 0;
    }
    return QRect(target.x() + ox, target.y() + oy, nw, nh);
}

} // namespace SelectionMath
