#pragma once
#include <QtGlobal>

// Whether a picture has any pixel that is not fully opaque, checked over the
// cores. The kit's effects ask it of their bitmaps to take their plain path;
// the PNG and TIFF writers ask it of the document to leave alpha out.
namespace KitOpaque {

// True when each of `height` rows of `width` pixels of 4 bytes, the first at
// `first` and each `stride` bytes after the one above, has every bit of
// `alphaMask` set in the pixel read as one 32-bit word (0xFF000000 for a
// QImage of Format_ARGB32). Up to `threads` threads as in
// KitParallel::ResolveThreads; it stops early once a pixel fails.
bool AllOpaque(const uchar* first, qsizetype stride, int width, int height, quint32 alphaMask, int threads = 0);

} // namespace KitOpaque
