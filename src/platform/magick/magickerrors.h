#pragma once
#include "platform/imagelibrary.h"

#include <Magick++/Exception.h>

// No exception of the library leaves its module: each becomes the program's
// ImageLibraryError with the library's text, as the user has always read it.
namespace MagickErrors {

ImageLibraryError toProgramError(const Magick::Exception& error);

// The result of call(), with a library exception it throws rethrown as the
// program's; every other exception passes as it is.
template <typename Call>
auto guarded(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const Magick::Exception& error) {
        throw toProgramError(error);
    }
}

} // namespace MagickErrors
