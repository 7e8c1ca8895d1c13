#pragma once

// GraphicsMagick's own allocations, its pixel caches among them, served by
// the program's picture memory (platform/picturememory.h): large ones in
// huge pages, a block just freed kept for the next picture.
namespace MagickMemory {

// Once, before the library starts.
void serve();

} // namespace MagickMemory
