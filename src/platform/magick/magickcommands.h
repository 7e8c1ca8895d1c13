#pragma once
#include "platform/imagelibrary.h"

#include <QImage>

// The image library's commands on the full-size picture, each as the menu
// command (or its dialog's OK) runs it; see ImageLibrary for each.
namespace MagickCommands {

QImage horizontalFlip(const QImage& picture);
QImage verticalFlip(const QImage& picture);
QImage grayScale(const QImage& picture, unsigned* depth);
QImage negative(const QImage& picture);
QImage normalize(const QImage& picture);
QImage emboss(const QImage& picture);
QImage enhance(const QImage& picture);
QImage medianFilter(const QImage& picture, double radius);
QImage edge(const QImage& picture, double radius);
QImage freeRotation(const QImage& picture, double degrees);
QImage border(const QImage& picture, const BorderSettings& settings);
QImage bitone(const QImage& picture, const BitoneSettings& settings, unsigned* depth);
QImage sharpen(const QImage& picture, double radius, double sigma);
QImage resize(const QImage& picture, const ResizeSettings& settings);

} // namespace MagickCommands
