#pragma once
#include <malloc.h>

// How the reader program holds its memory. The benchmark that sets the
// library alone beside the program gives itself the same, so both sides
// allocate alike.
namespace ReaderMemory {

// The glibc tunable that puts the library's picture-sized buffers in huge
// pages: far fewer pages to fault in on 24 megapixels.
inline constexpr char kHugePages[] = "glibc.malloc.hugetlb=1";

// The library allocates and frees picture-sized buffers many times over;
// kept in the heap, each one after the first is reused instead of being
// mapped and faulted in afresh.
inline void keepFreedBuffers()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

} // namespace ReaderMemory
