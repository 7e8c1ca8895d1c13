#pragma once
#include <QImage>
#include <QtGlobal>

// The 5 x 5 matrix filter of the matrix filter dialog. One Run
// computes, for every pixel (x, y) with 2 <= x <= width - 3 and
// 2 <= y <= height - 3 and for blue, green and red separately,
//   S = sum of Matrix(i, j) x channel of source pixel (x - 2 + i, y - 2 + j)
//       over the cells whose weight is below 255,
//   v = (Displacement + S) x ScaleFactor, truncated toward zero,
// clamped to 0..255, with alpha 255. The source's colours are read
// premultiplied by its alpha (a transparent pixel counts as black). The
// two-pixel frame of the result keeps the source's own pixels (alpha too);
// a picture narrower or shorter than 5 pixels comes back as it was.
// Weights and the displacement beyond the signed 32-bit range are clamped to it.
class PictureMatrixMBS {
public:
    PictureMatrixMBS() = default;

    QImage SourcePicture;
    QImage DestinationPicture;
    double ScaleFactor = 1.0;
    qint64 Displacement = 0;
    // Most threads for a run: 0 = as many as the kit allows, 1 = one.
    int Threads = 0;

    // The weight of cell (x, y): x the column, y the row, each 0..4 (throws
    // std::out_of_range otherwise). A new filter holds 0 everywhere.
    qint64& Matrix(quint32 x, quint32 y);
    qint64 Matrix(quint32 x, quint32 y) const;

    // One filter pass of SourcePicture into a new DestinationPicture. False,
    // with no destination, when there is no source or a picture cannot be made.
    bool Run();

    // Weights of 255 or more take no part in a pass.
    static constexpr qint64 kLeftOut = 255;

private:
    qint64 m_matrix[5][5] = {};
};
