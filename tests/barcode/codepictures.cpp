/*
 * Draws barcodes with zint and lays them on white pictures of a known size, to be read back by a
 * decoder. The pictures with several codes go through the same single-symbol routine, so a failure
 * to encode one of them ends in an exception, not in an incomplete picture.
 */
#include "codepictures.h"

#include <QPainter>
#include <stdexcept>
#include <zint.h>

namespace CodePictures {

QImage symbol(const Symbol& s)
{
    zint_symbol* z = ZBarcode_Create();
    z->symbology = s.symbology;
    z->scale = float(s.scale);
    z->whitespace_width = 4;
    z->whitespace_height = 4;
    if (s.eci) {
        z->eci = s.eci;
        // The bytes go to zint unconverted, so data must already be in the encoding that the ECI
        // announces, for example UTF-8 for 26.
        z->input_mode = DATA_MODE;
    }
    const int error = ZBarcode_Encode_and_Buffer(z, reinterpret_cast<const unsigned char*>(s.data.constData()),
                                                 int(s.data.size()), 0);
    if (error >= ZINT_ERROR) {
        // errtxt lives inside the symbol, so it is copied before the delete.
        const std::string text = z->errtxt;
        ZBarcode_Delete(z);
        throw std::runtime_error("zint: " + text);
    }
    QImage out(z->bitmap_width, z->bitmap_height, QImage::Format_ARGB32);
    for (int y = 0; y < z->bitmap_height; ++y) {
        // zint packs its rows without padding at 3 bytes a pixel: in a picture 10 pixels wide, row
        // 2 starts at byte 60.
        const unsigned char* in = z->bitmap + 3 * y * z->bitmap_width;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < z->bitmap_width; ++x)
            line[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
    }
    ZBarcode_Delete(z);
    return out;
}

QImage centred(const QImage& code, QSize size)
{
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage((size.width() - code.width()) / 2, (size.height() - code.height()) / 2, code);
    return out;
}

QImage fourCodes()
{
    QImage out(2400, 1200, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(100, 100, symbol({58, "Hello QR", 6}));
    painter.drawImage(1300, 100, symbol({20, "CODE128-TEST", 3}));
    painter.drawImage(100, 700, symbol({13, "5901234123457", 4}));
    painter.drawImage(1300, 700, symbol({55, "PDF417 sample", 3}));
    return out;
}

QImage threeCodes()
{
    QImage out(1800, 600, QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(50, 50, symbol({58, "Hello QR", 4}));
    painter.drawImage(500, 250, symbol({79, "0361234567890", 3}));
    painter.drawImage(1000, 100, symbol({55, "PDF417 sample", 3}));
    return out;
}

} // namespace CodePictures
