#pragma once
#include <functional>

// Splitting one pixel operation over the cores. Work is cut into bands of
// whole rows; every output row is computed from the source alone, so the
// result never depends on how many threads ran or how the rows were cut.
namespace KitParallel {

// The most threads any kit operation uses unless it asks for fewer:
// 0 (the default) means one per core. Tests set 1 to force single-threaded runs.
void SetThreadLimit(int threads);
int ThreadLimit();

// The threads an operation that asks for `requested` (0: as many as allowed)
// will use: at least 1.
int ResolveThreads(int requested);

// Calls body(begin, end) over consecutive bands that cover [0, count) exactly
// once, on up to `threads` threads: the calling thread and helpers from one
// pool that lives as long as the program, those of them free at the call (none
// when the pool is busy: then this thread does every band). A band is at least
// `grain` rows. A band may call ForBands again. Returns when every band is
// done; an exception thrown by a band is rethrown here (the first one, after
// every band that had begun has ended).
void ForBands(int count, int threads, int grain, const std::function<void(int begin, int end)>& body);

// A grain that gives bands of roughly `pixelsPerBand` pixels for rows of
// `width` pixels, and never fewer than 1 row.
int GrainForWidth(int width, long long pixelsPerBand = 1 << 16);

} // namespace KitParallel
