#pragma once
#include "imageops/parameterdialogs.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class winImageViewer;

namespace Magick {
class Image;
}

// The steps that every image operation runs: busy label on, zoom remembered,
// undo copy, parameter dialog, picture check, apply on the full-size picture,
// show, error report, busy label off. A handler fills in only what differs.
struct ImageCommand {
    // How the result goes on view.
    enum class View {
        KeepZoom,   // the canvas takes the picture and the zoom from before is put back
        Untouched,  // only the document changes; the canvas keeps its zoom and offsets
        ActualSize, // the canvas takes the picture and the view goes to 100 %
    };

    std::optional<ParameterDialog> dialog;
    // Check for a picture before the dialog opens (no dialog without a picture).
    bool checkBeforeDialog = false;
    bool takeUndo = true;
    QString noPictureMessage = QStringLiteral("No input image provided.");
    View view = View::KeepZoom;
    // Record the result's size in ImageWidth, ImageHeight and the size label.
    bool recordSize = false;
    // After a failure the recorded size is read from the picture again, since
    // the dialog wrote the size it asked for there.
    bool sizeFromPictureOnFailure = false;
    // The result is the picture scaled: its resolution scales with its width.
    bool scalesResolution = false;
    // Shown once the result is on view, while the busy label is still up; empty: none.
    QString doneMessage;
    // The full-size result. A null picture ends the command quietly with the
    // picture from before it.
    std::function<QImage(const QImage& picture)> apply;
    // apply touches no widget and changes nothing the view paints: it runs on
    // the worker thread while the window goes on painting (BackgroundWork).
    bool background = false;
};

// Runs the command inside the window's error boundary; never throws.
// Returns true: the menu event is handled.
bool runImageCommand(winImageViewer& window, const ImageCommand& command);

// The image-library route: the picture into GraphicsMagick, the operations,
// and the result back as a new picture.
QImage throughMagick(const QImage& picture, const std::function<void(Magick::Image&)>& operations);

// How a library operation that keeps the picture's size makes its result
// rows: each from the picture's rows up to `margin` away from it (0: that row
// alone). A mirrored one puts them as far from the other edge (a vertical
// flip). The margin must also be at least the operation's kernel width, so
// that no band is smaller than the kernel when the picture is not.
struct RowReach {
    int margin = 0;
    bool mirrored = false;
    // The library changes the band's own pixels instead of making a new
    // image: a band may be twice as large for the same memory.
    bool inPlace = false;
};

// As throughMagick, with the same pixels and errors, but the library gets the
// picture a band of rows (and their margins) at a time, so it never holds the
// whole picture at its 16 bits a channel. A picture that fits in one band goes
// over whole.
QImage throughMagickInBands(const QImage& picture, const std::function<void(Magick::Image&)>& operations,
                            RowReach reach);
// The rows of each band, its margins aside, that the library gets of this picture.
int bandRows(const QImage& picture, RowReach reach);
// The rows of each band from now on; 0 (the start): sized from the picture.
void setBandRowsForTest(int rows);

// A 0..255 colour level or threshold on the library's quantum scale.
double quantumFromByte(double level);
