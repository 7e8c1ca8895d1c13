#pragma once
#include "barcode/readerprotocol.h"

#include <cstdint>
#include <vector>

// The one crossing into zxing-cpp: a grey picture in, the codes it holds out.
// Runs only inside the reader program, since the library can abort the
// process on ordinary pictures.
namespace ZXingDecode {

// grey: height rows of stride bytes, one byte a pixel. AllCodes uses the
// library's defaults (every format, harder, rotated and downscaled searches,
// up to 255 codes, no error results); NoDownscale is the same without the
// downscaled search; SingleCode is the single-code read, which gives at most
// one code. formats: the library's format bits to look for, 0 for every
// one. Outline points are pixels of the picture given.
std::vector<ReaderProtocol::Code> read(const uint8_t* grey, int width, int height, int stride,
                                       ReaderProtocol::Pass pass, uint32_t formats = 0);

} // namespace ZXingDecode
