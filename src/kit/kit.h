#pragma once
// The program's picture-effect kit: pixel buffers, conversions and effects
// over 8-bit RGBA. Plain C++ (QtGui only for QImage), shared by the dialogs'
// previews and the main window's full-size commands.
#include "kit/blureffect.h"
#include "kit/coloreffects.h"
#include "kit/convolutioneffect.h"
#include "kit/kitparallel.h"
#include "kit/mpimagefilter.h"
#include "kit/oilpainteffect.h"
#include "kit/picturematrix.h"
#include "kit/rawbitmap.h"
#include "kit/toneeffects.h"
