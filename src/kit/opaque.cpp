/*
 * Checks a picture for full opacity by ANDing the pixels of each row together, with the rows
 * shared out over threads that report through one atomic flag.
 */
#include "kit/opaque.h"

#include "kit/kitparallel.h"
#include "kit/kitpixels.h"

#include <atomic>

namespace KitOpaque {
namespace {

// Without a branch in the loop, which the compiler turns into vector instructions.
KIT_SIMD bool rowOpaque(const KitPixels::PixelWord* row, int width, quint32 alphaMask)
{
    // A mask bit survives only if it is set in every pixel; a width of 0 counts as opaque.
    quint32 all = alphaMask;
    for (int x = 0; x < width; ++x)
        all &= row[x];
    return all == alphaMask;
}

} // namespace

bool AllOpaque(const uchar* first, qsizetype stride, int width, int height, quint32 alphaMask, int threads)
{
    std::atomic<bool> opaque{true};
    KitParallel::ForBands(height, KitParallel::ResolveThreads(threads), KitParallel::GrainForWidth(width, 1 << 18),
                          [&](int y0, int y1) {
        // The flag only ever goes from true to false, so relaxed order is enough, and other bands
        // stop at their next row.
        for (int y = y0; y < y1 && opaque.load(std::memory_order_relaxed); ++y) {
            if (!rowOpaque(reinterpret_cast<const KitPixels::PixelWord*>(first + y * stride), width, alphaMask))
                opaque.store(false, std::memory_order_relaxed);
        }
    });
    return opaque.load();
}

} // namespace KitOpaque
