/*
 * Puts three allocation hooks in front of the C heap: large blocks come from PictureMemory, and
 * free and realloc first find out whether a block is one of its own.
 */
#include "platform/magick/magickmemory.h"

#include "platform/picturememory.h"

#include <cstdlib>
#include <cstring>
#include <Magick++.h>

namespace MagickMemory {
namespace {

void* magickMalloc(std::size_t bytes)
{
    if (bytes >= PictureMemory::kLarge) {
        // Null here is no failure: the heap is tried next.
        if (void* block = PictureMemory::acquire(bytes))
            return block;
    }
    return std::malloc(bytes);
}

void magickFree(void* p)
{
    if (!PictureMemory::release(p))
        std::free(p);
}

void* magickRealloc(void* p, std::size_t bytes)
{
    if (!p)
        return magickMalloc(bytes);
    const std::size_t have = PictureMemory::capacity(p);
    // Capacity 0 marks a block from the heap, which stays there however far it grows.
    if (!have)
        return std::realloc(p, bytes);
    if (bytes == 0) {
        PictureMemory::release(p);
        return nullptr;
    }
    if (bytes <= have)
        return p;
    void* grown = magickMalloc(bytes);
    // The old block stays valid, as with realloc.
    if (!grown)
        return nullptr;
    std::memcpy(grown, p, have);
    PictureMemory::release(p);
    return grown;
}

} // namespace

void serve()
{
    MagickLib::MagickAllocFunctions(magickFree, magickMalloc, magickRealloc);
}

} // namespace MagickMemory
