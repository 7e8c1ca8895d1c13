#pragma once
#include "dialogs/dialogframe.h"

#include <QImage>
#include <functional>

class ImageLibrary;
class PreviewCanvas;

// The dialogs that preview on a copy of the picture 300 pixels wide, reduced
// or enlarged (free rotation, bitone threshold). previewCanvas draws the
// processed preview, or the unprocessed copy while there is none, unscaled
// from its top-left corner; what reaches past the canvas is not shown.
class WidthPreviewDialog : public DialogFrame {
    Q_OBJECT
public:
    PreviewCanvas* previewCanvas = nullptr;

    // The copy of the picture, made once per opening; null without a picture
    // or when the copy could not be made.
    QImage previewPict;
    // The last successful preview; null until the first.
    QImage processedPreview;

    static constexpr int kPreviewWidth = 300;

signals:
    // processedPreview has been replaced.
    void previewChanged();

protected:
    WidthPreviewDialog() = default;

    void createPreviewCanvas(const QRect& windowRect);

    // previewPict = picture at kPreviewWidth wide (each side within 1 to
    // 32767). Null picture or no memory for the copy: previewPict stays null,
    // the canvas empty, and every preview does nothing.
    void makePreviewPict(const QImage& picture);

    // processedPreview = effect(library, previewPict), an effect of the image
    // library, then a repaint. Without previewPict nothing happens. A failure
    // (of the library or an allocation) is dropped without a word and keeps
    // the previous preview; returns whether the preview was replaced. Never throws.
    bool previewThroughMagick(const std::function<QImage(ImageLibrary& library, const QImage& copy)>& effect);
};
