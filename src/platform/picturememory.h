#pragma once
#include <QImage>
#include <cstddef>

// Memory for large pictures: blocks of several megabytes mapped from the
// system in huge pages, and a block that has just been freed kept a short
// while for the next picture of about its size. Its pages are then already
// there: filling fresh pages costs more than the pixel work on them. Kept
// blocks must never add to what the process needs at its peak: a block is
// handed on cut to the request, the kept ones go back before fresh memory is
// mapped, and a command gives them all back before its full-size work.
namespace PictureMemory {

// Requests at least this large are served here; smaller ones by malloc.
constexpr std::size_t kLarge = std::size_t(4) << 20;

// A block of at least `bytes` (contents undefined), or nullptr when the
// system has no memory for it or `bytes` is below kLarge.
void* acquire(std::size_t bytes);
// Gives back a block from acquire(). False, and nothing done, for any other pointer.
bool release(void* block);
// The block from acquire() that holds `inside` has had its pages handed back
// while in use: it goes back to the system when released, not kept. Nothing
// for a pointer in no such block.
void spent(const void* inside);
// The usable size of a block from acquire(); 0 for any other pointer.
std::size_t capacity(const void* block);

// A new ARGB32 picture whose pixels are undefined, in such memory when it is
// large; null when there is no memory for it.
QImage newPicture(int width, int height);

// Freed blocks waiting to be used again, and giving them all back now.
std::size_t spareBytes();
void releaseSpares();

} // namespace PictureMemory
