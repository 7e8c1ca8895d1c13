#pragma once
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

// Facts about a picture and where it goes on a page. No widgets here, so every
// rule is tested without a window.
namespace DocumentInfo {

// Greatest common divisor of two non-negative numbers by Euclid; a and 0 give a.
qint64 gcd(qint64 a, qint64 b);

// "The image has an aspect ratio of 16:9" for a 1920 x 1080 picture.
QString aspectRatioMessage(qint64 width, qint64 height);

// Distinct RGB colours (alpha ignored) among the pixels at every step-th column
// and row; a step below 1 counts as 1.
qint64 countUniqueColors(const QImage& picture, qint64 step = 1);

// The US Letter page of the PDF export, in points.
inline constexpr double kLetterWidth = 612.0;
inline constexpr double kLetterHeight = 792.0;

// The export's placement: top left at (0, 0), reduced by the smaller of the two
// ratios when the picture does not fit, else one pixel to one point.
QRectF pdfPlacement(QSizeF page, QSize picture);

// The print's placement: top left at (0, 0), scaled up or down until it meets
// the right or the bottom edge.
QRectF printPlacement(QSizeF page, QSize picture);

// The export's suggested file name: the title with a trailing picture extension
// replaced by ".pdf" ("Zelvin OCR - Image Name = a.jpg" gives "... = a.pdf").
QString suggestedPdfName(const QString& title);

} // namespace DocumentInfo
