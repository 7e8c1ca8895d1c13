#pragma once
#include "kit/mpimagefilter.h"
#include "kit/rawbitmap.h"

// Oil paint: every pixel takes the average colour of the most common
// intensity class in the square of (2 BrushSize + 1) x (2 BrushSize + 1)
// pixels around it (cut at the picture's edges). A pixel's intensity class is
// (R + G + B) x L / 766 with L = 4 + round((1 - Smoothness) x 60) classes, so
// a smoother setting gathers more pixels per class (1.0 gives 4 classes,
// 0.04 gives 62). A tie goes to the darker class; the average is rounded
// half up; alpha is kept. Fully transparent pixels take no part (their
// colour is never seen) and come out transparent black. BrushSize 0 copies
// the pixels; a flat area stays flat.
class OilPaintEffectRaw : public MPImageFilterRaw {
public:
    quint8 BrushSize = 4;
    float Smoothness = 0.7f;

    RawBitmapPtr Apply(const RawBitmap& source) const;

    static int IntensityLevels(float smoothness);
};
