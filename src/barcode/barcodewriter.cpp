#include "barcode/barcodewriter.h"

#include <zint.h>

#include <QString>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace BarcodeWriter {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

// How text beyond ASCII travels in the symbol. Without a marker a reader must
// guess what the bytes mean, and guesses "ÄÖÜ" in ISO 8859-1 as half-width
// katakana. So such text says it is UTF-8 (ECI 26) where the symbology has
// ECI, and travels as its UTF-8 bytes in Code 128 and Micro QR, which have
// none: readers recognise UTF-8. Han Xin and Grid Matrix keep their own
// Chinese character sets, which leave nothing to guess. Plain ASCII, and data
// that is no UTF-8, go to zint as always.
enum class Carriage { AsTyped, Utf8Marked, Utf8Bytes };

constexpr int kEciUtf8 = 26;

Carriage carriageFor(int symbology, const QByteArray& utf8)
{
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii || !utf8.isValidUtf8() || symbology == BARCODE_HANXIN || symbology == BARCODE_GRIDMATRIX)
        return Carriage::AsTyped;
    if (ZBarcode_Cap(symbology, ZINT_CAP_ECI) & ZINT_CAP_ECI)
        return Carriage::Utf8Marked;
    if (symbology == BARCODE_MICROQR)
        return Carriage::Utf8Bytes;
    if (symbology == BARCODE_CODE128 || symbology == BARCODE_CODE128B) {
        // Only what the text under the bars can show: zint refuses the rest
        // as it always did.
        const QString text = QString::fromUtf8(utf8);
        if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; }))
            return Carriage::Utf8Bytes;
    }
    return Carriage::AsTyped;
}

// The text zint writes under the bars for utf8 taken as text, where zint
// would write the bytes of its UTF-8 one by one; empty when it writes none.
QByteArray readableText(const Options& options, const QByteArray& utf8, int length)
{
    Symbol text(ZBarcode_Create());
    if (!text)
        return QByteArray();
    text->symbology = options.symbology;
    text->show_hrt = 1;
    text->input_mode = UNICODE_MODE;
    if (ZBarcode_Encode(text.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), length) >= ZINT_ERROR)
        return QByteArray();
    const char* written = reinterpret_cast<const char*>(text->text);
    return QByteArray(written, qsizetype(strnlen(written, sizeof text->text)));
}

} // namespace

QImage fromRgbTriplets(const unsigned char* rgb, int width, int height)
{
    if (!rgb || width <= 0 || height <= 0)
        return QImage();
    // Qt's own conversion of packed triplets, in vector code; the rows have no padding.
    const QImage triplets(rgb, width, height, qsizetype(width) * 3, QImage::Format_RGB888);
    return triplets.convertToFormat(QImage::Format_ARGB32);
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
    const Carriage carriage = carriageFor(options.symbology, utf8);
    symbol->input_mode = carriage == Carriage::Utf8Bytes ? DATA_MODE : UNICODE_MODE;
    if (carriage == Carriage::Utf8Marked)
        symbol->eci = kEciUtf8;
    // Anything longer than zint takes is handed over one byte too long, so
    // zint itself reports it as too long instead of an int overflowing.
    const int length = int(std::min<qsizetype>(utf8.size(), qsizetype(ZINT_MAX_DATA_LEN) + 1));
    result.code = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), length);
    if (result.code < ZINT_ERROR) {
        if (carriage == Carriage::Utf8Bytes && options.showText && symbol->text[0] != 0) {
            // zint reads the bytes as ISO 8859-1 for the text under the bars
            // ("Ã" for "Ä"): that text shows what was typed instead.
            const QByteArray typed = readableText(options, utf8, length);
            if (!typed.isEmpty() && size_t(typed.size()) < sizeof symbol->text)
                std::memcpy(symbol->text, typed.constData(), size_t(typed.size()) + 1);
        }
        const int drawn = ZBarcode_Buffer(symbol.get(), 0);
        if (drawn != 0)
            result.code = drawn;
    }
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
