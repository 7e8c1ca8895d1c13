#pragma once
#include <QImage>

// Turning a picture by whole quarter turns: the library's rotation by 90, 180
// or 270 degrees only moves pixels, so the program moves them itself, every
// channel alpha included, into one new picture and over the cores.
namespace QuarterTurns {

// `turns` quarter turns clockwise (1, 2 or 3; others are taken modulo 4, and
// 0 gives a copy). A Format_ARGB32 picture (another format is converted
// first); throws std::bad_alloc when the new picture cannot be had.
QImage apply(const QImage& picture, int turns);

} // namespace QuarterTurns
