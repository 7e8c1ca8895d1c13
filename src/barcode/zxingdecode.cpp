// The library's text() is UTF-8 with this set, the same bytes that
// TextUtfEncoding::ToUtf8 makes of its wide text otherwise.
#define ZX_USE_UTF8 1
#include "barcode/zxingdecode.h"

#include <ZXing/ReadBarcode.h>

namespace ZXingDecode {
namespace {

ReaderProtocol::Code toCode(const ZXing::Result& result)
{
    ReaderProtocol::Code code;
    code.valid = result.isValid();
    code.format = static_cast<int>(result.format());
    code.text = result.text();
    code.error = ZXing::ToString(result.error());
    const ZXing::Position& position = result.position();
    for (const ZXing::PointI& point : position)
        code.points.emplace_back(point.x, point.y);
    return code;
}

} // namespace

std::vector<ReaderProtocol::Code> read(const uint8_t* grey, int width, int height, int stride,
                                       ReaderProtocol::Pass pass, uint32_t formats)
{
    const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, stride);
    ZXing::DecodeHints hints;
    if (formats != 0)
        hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(formats)));
    std::vector<ReaderProtocol::Code> codes;
    switch (pass) {
    case ReaderProtocol::Pass::AllCodes:
    case ReaderProtocol::Pass::NoDownscale:
        if (pass == ReaderProtocol::Pass::NoDownscale)
            hints.setTryDownscale(false);
        for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints))
            codes.push_back(toCode(result));
        break;
    case ReaderProtocol::Pass::SingleCode: {
        // It always answers; one without a format and without an error found nothing.
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.format() != ZXing::BarcodeFormat::None || result.error())
            codes.push_back(toCode(result));
        break;
    }
    }
    return codes;
}

} // namespace ZXingDecode
