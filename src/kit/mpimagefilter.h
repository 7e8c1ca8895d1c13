#pragma once
#include "kit/rawbitmap.h"

#include <array>

// The base of every kit effect that may split its work over the cores.
// Whatever the settings, an effect's result is bit-identical to the result of
// a single-threaded run: each output row is computed from the source alone.
class MPImageFilterRaw {
public:
    virtual ~MPImageFilterRaw() = default;

    // The kit's multiprocessing setting, kept for the callers that set it (the
    // oil paint command sets 1). Every value means the same: split the work
    // over the cores, within Threads.
    qint64 MultiprocessingHint = 0;

    // The most threads this effect uses: 0 = as many as the kit allows
    // (KitParallel::SetThreadLimit; one per core by default), 1 = a single thread.
    int Threads = 0;

protected:
    int threadCount() const;
};

// An effect that maps every level (0 to 255) of each colour channel through
// a table of its own; alpha is kept. The tables may depend on the source
// (equalize, contrast stretch) or on settings only (gain and bias, levels).
class MapEffectRaw : public MPImageFilterRaw {
public:
    struct Maps {
        std::array<quint8, 256> red;
        std::array<quint8, 256> green;
        std::array<quint8, 256> blue;
    };

    // A new bitmap of the source's size with the tables applied; the source is unchanged.
    RawBitmapPtr Apply(const RawBitmap& source) const;
    // The tables applied to the bitmap itself.
    void ApplyInPlace(RawBitmap& source) const;

    // The tables this effect would apply to that source.
    virtual Maps CreateMaps(const RawBitmap& source) const = 0;

    static Maps IdentityMaps();
};
