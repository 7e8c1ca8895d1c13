#pragma once
#include <QImage>
#include <functional>

namespace Magick {
class Image;
}

// The image-library route for a dialog's preview copy.
namespace MagickPreview {

// As throughMagick, on one library thread: for a picture of preview size,
// starting the library's threads costs more than the work. The thread limit
// in force before is put back afterwards, also when the operations throw.
// Throws what the library or the allocation throws.
QImage run(const QImage& picture, const std::function<void(Magick::Image&)>& operations);

// The thread limit that run sets while it works.
inline constexpr int kThreads = 1;

// For tests: while set, every run calls this before its operations, as a
// failing library call would throw. Empty: none.
void setFailureForTest(std::function<void()> failure);

} // namespace MagickPreview
