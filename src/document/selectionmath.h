#pragma once
#include <QRect>
#include <QRectF>
#include <QSize>

// The arithmetic of the Edit commands, free of any window.
namespace SelectionMath {

// A selection held in view pixels, turned into picture pixels for a view
// scrolled by (scrollX, scrollY) at the given zoom; every part truncated toward zero.
QRect toPicture(const QRectF& selection, double zoom, qint64 scrollX, qint64 scrollY);

// The crop rectangle: the selection's picture rectangle kept inside the picture.
// Empty when nothing of it lies inside.
QRect cropRect(const QRect& picturePart, QSize pictureSize);

// Where a clipboard picture of size pasted lands inside target: as large as
// fits with its aspect ratio kept, centred across the leftover side.
QRect fitInto(QSize pasted, const QRect& target);

} // namespace SelectionMath
