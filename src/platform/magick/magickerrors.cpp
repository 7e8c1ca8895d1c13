/*
 * Sorts a library exception by its dynamic type into one of the program's error kinds, keeping its
 * text.
 */
#include "platform/magick/magickerrors.h"

#include <Magick++.h>

namespace MagickErrors {

ImageLibraryError toProgramError(const Magick::Exception& error)
{
    using Kind = ImageLibraryError::Kind;
    // Stays Other when none of the casts below match, as for a Magick::ErrorOption.
    Kind kind = Kind::Other;
    if (dynamic_cast<const Magick::Warning*>(&error))
        kind = Kind::Warning;
    else if (dynamic_cast<const Magick::ErrorResourceLimit*>(&error))
        kind = Kind::ResourceLimit;
    else if (dynamic_cast<const Magick::ErrorCorruptImage*>(&error))
        kind = Kind::CorruptImage;
    return ImageLibraryError(kind, error.what());
}

} // namespace MagickErrors
