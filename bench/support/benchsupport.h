#pragma once
#include <QImage>
#include <string>

// What several benchmarks share.
namespace BenchSupport {

// A photo-like 6000 x 4000 picture: smooth gradients, blocks of another tone
// and fine noise, opaque. Always the same pixels.
inline constexpr int kWidth = 6000;
inline constexpr int kHeight = 4000;
QImage photoLikePicture();

// The machine's load average, printed beside figures that it skews.
std::string loadAverage();

} // namespace BenchSupport
