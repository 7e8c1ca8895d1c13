#pragma once
#include "imageops/parameterdialogs.h"

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class winImageViewer;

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
