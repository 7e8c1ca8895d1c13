#pragma once
#include <QImage>
#include <vector>

// GraphicsMagick's emboss, done by the program: the library's pixels, byte for
// byte. The library convolves and then equalizes the result over the whole
// image; here the picture is convolved twice, a band of rows at a time: once
// to count its levels, then, the whole picture's map known, to be levelled
// and written into the result. Nothing but the picture and the result is
// ever held at full size.
namespace Emboss {

// The kernel width the library's emboss takes for this radius (its
// GetOptimalKernelWidth(radius, 0.5)).
int kernelWidth(double radius);

// The kernel the library's emboss convolves with for this width and sigma,
// width x width weights row after row.
std::vector<double> kernel(int width, double sigma);

// Whether the picture is at least as wide and as tall as the kernel: the
// library refuses a smaller one.
bool fitsKernel(const QImage& picture, double radius);

// The library's emboss(radius, sigma) of a picture that fits the kernel
// (std::invalid_argument otherwise), on up to `threads` threads (0: as many
// as allowed); the pixels never depend on them.
QImage emboss(const QImage& picture, double radius, double sigma, int threads = 0);

} // namespace Emboss
