#pragma once
#include "kit/rawbitmap.h"

#include <QtGlobal>

// How the main window's stored parameters become kit effects. The full-size
// command and the dialog's preview both call these, so the preview shows
// exactly what OK will do to the picture. threads: as the kit's effects take
// it (0 all cores, 1 one thread; the result is the same); previews run on one,
// since starting threads costs more than a preview's work.
namespace KitEffects {

// A stored value handed to the kit in single precision: value / divisor,
// divided in double precision (1 / 1000 gives 0.001f).
float single(qint64 value, double divisor);

// Gaussian blur with the radius cut toward zero: 3.7 blurs with 3, -0.5 with 0.
RawBitmapPtr blur(const RawBitmap& source, double radius, int threads = 0);

// Brightness by brightness / 1000, then contrast by contrast / 1000 on the
// brightened pixels (-500 and 600 give -0.5 then 0.6).
RawBitmapPtr brightnessContrast(const RawBitmap& source, qint64 brightness, qint64 contrast, int threads = 0);

// Gain and bias curves with gain / 100 and bias / 100 (50 and 50 copy exactly).
RawBitmapPtr gainBias(const RawBitmap& source, qint64 gain, qint64 bias, int threads = 0);

// Convolution of the given kind (the dialog's row index, 0 "Smooth" to 5
// "Blur"; any other kind copies) with the smooth weight's low 8 bits (300
// gives 44).
RawBitmapPtr convolution(const RawBitmap& source, qint64 kind, qint64 smoothWeight, int threads = 0);

// Sepia toning by amount / 1000 as a float (300 gives 0.3f).
RawBitmapPtr sepia(const RawBitmap& source, qint64 amount, int threads = 0);

// Oil paint with the brush size as a byte (its low 8 bits: 1 to 5 from the
// dialog) and the smoothness as smoothness / 100 (70 gives 0.7f), the kit's
// multiprocessing hint 1.
RawBitmapPtr oilPaint(const RawBitmap& source, qint64 brushSize, qint64 smoothness, int threads = 0);

} // namespace KitEffects
