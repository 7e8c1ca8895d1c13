// Handlers whose commands have not landed yet. Each is bound by name already
// and, until its command arrives, does nothing and returns true. A command that
// lands moves its handler out of this file into its own folder.
#include "app/winimageviewer.h"

#include <QCoreApplication>

#define PENDING(name) \
    bool winImageViewer::_##name##_Action() { return true; }
#define PENDING_INDEXED(name) \
    bool winImageViewer::_##name##_Action(qint64) { return true; }

// ---- Document commands and image information (document/) ----

// ---- Image operations (imageops/) ----
PENDING(ColorAWB)
PENDING(ColorPosterize)
PENDING(DespeckleLargeLevel1)
PENDING(DespeckleLargeLevel2)
PENDING(DespeckleLargeLevel3)
PENDING(DespeckleLargeLevel4)
PENDING(EdgeEnhancementHigh)
PENDING(EdgeEnhancementLow)
PENDING(EdgeEnhancementMedium)
PENDING(ImageAddBorder)
PENDING(ImageBiasGain)
PENDING_INDEXED(ImageBitone)
PENDING(ImageBlur)
PENDING(ImageBrightnessandContrast)
PENDING(ImageContrastStretch)
PENDING(ImageConvolutionFilter)
PENDING(ImageDespeckle)
PENDING(ImageEmboss)
PENDING(ImageEnhance)
PENDING(ImageEqualize)
PENDING(ImageGrayScale)
PENDING(ImageHistogram)
PENDING(ImageHorizontalFlip)
PENDING(ImageMatrixFilter)
PENDING(ImageNegative)
PENDING(ImageNormalize)
PENDING(ImageOilPainting)
PENDING(ImagePrismEffect)
PENDING(ImageResize)
PENDING(ImageSepia)
PENDING(ImageSharpen)
PENDING(ImageVerticalFlip)
PENDING(OrientationDeskew)
PENDING(PencilSketchColor)
PENDING(PencilSketchGray)
PENDING(Rotate180Deg)
PENDING(Rotate270Deg)
PENDING(Rotate90Deg)
PENDING(RotateFreeRotation)

// ---- Image acquisition (acquire/) ----
PENDING(FileCameraCapture)
PENDING(FileScanImageWindows)

// ---- Steganography (stego/) ----
PENDING(DecryptAMessage)
PENDING(EncryptAMessage)

#undef PENDING
#undef PENDING_INDEXED
