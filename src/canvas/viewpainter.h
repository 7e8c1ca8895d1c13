#pragma once
#include <QImage>
#include <QRect>
#include <QtGlobal>

class QPainter;

// Draws the document picture into the image view.
namespace ViewPainter {

// Paints picture scaled to trunc(width * zoom) x trunc(height * zoom) with its top
// left corner at (-offsetX, -offsetY), clipped to area. Only the pixels that
// fall inside area are sampled (nearest picture pixel), so a paint costs in
// proportion to the visible area whatever the picture's size, and no scaled
// copy of the picture is made. buffer is scratch space the caller keeps
// between paints so that a paint allocates nothing new.
void drawPicture(QPainter& painter, const QImage& picture, double zoom,
                 qint64 offsetX, qint64 offsetY, const QRect& area, QImage& buffer);

} // namespace ViewPainter
