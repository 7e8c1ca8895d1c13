#pragma once
// The photo-like picture and the image library's copy of it, made once per
// process, for the benchmarks that set the program against the library.
#include "benchsupport.h"
#include "platform/magick/magickbridge.h"
#include "platform/magick/magicksetup.h"

#include <Magick++.h>

namespace BenchSupport {

struct Photo {
    QImage picture;
    Magick::Image magick;
};

inline const Photo& photo()
{
    static const Photo* made = [] {
        MagickSetup::initialise();
        auto* p = new Photo;
        p->picture = photoLikePicture();
        p->magick = MagickBridge::fromQImage(p->picture);
        return p;
    }();
    return *made;
}

} // namespace BenchSupport
