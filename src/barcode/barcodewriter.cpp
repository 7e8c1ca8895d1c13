#include "barcode/barcodewriter.h"

#include <zint.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace BarcodeWriter {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

} // namespace

QImage fromRgbTriplets(const unsigned char* rgb, int width, int height)
{
    if (!rgb || width <= 0 || height <= 0)
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32);
    if (picture.isNull())
        return picture;
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = rgb + size_t(y) * rowBytes;
        auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x, src += 3)
            dst[x] = 0xFF000000u | (QRgb(src[0]) << 16) | (QRgb(src[1]) << 8) | QRgb(src[2]);
    }
    return picture;
}

Result writeUtf8(const Options& options, const QByteArray& utf8)
{
    Result result;
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        result.code = ZINT_ERROR_MEMORY;
        return result;
    }
    symbol->symbology = options.symbology;
    symbol->show_hrt = options.showText ? 1 : 0;
    if (options.whiteSpace) {
        symbol->whitespace_width = 10;
        symbol->whitespace_height = 10;
    }
    symbol->input_mode = UNICODE_MODE;
    // Anything longer than zint takes is handed over one byte too long, so
    // zint itself reports it as too long instead of an int overflowing.
    const int length = int(std::min<qsizetype>(utf8.size(), qsizetype(ZINT_MAX_DATA_LEN) + 1));
    result.code = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
                                             length, 0);
    result.errorText = QString::fromUtf8(symbol->errtxt, qsizetype(strnlen(symbol->errtxt, sizeof symbol->errtxt)));
    // A failed encode leaves no bitmap (or a stale one): only a success is read.
    if (result.code < ZINT_ERROR)
        result.picture = fromRgbTriplets(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height);
    return result;
}

Result write(const Options& options, const QString& data)
{
    return writeUtf8(options, data.toUtf8());
}

} // namespace BarcodeWriter
