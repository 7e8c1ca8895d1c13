#pragma once
#include "dialogs/dialogframe.h"
#include "kit/rawbitmap.h"

#include <QImage>
#include <functional>

class ImageLibrary;
class PreviewCanvas;

// The before-and-after preview of the parameter dialogs: Canvas1 shows the
// picture fitted into it, Canvas2 the same picture with the dialog's effect
// at the present settings. The reduced copy and its bitmap are made once per
// SetPicture; every Modify starts again from that bitmap, so the preview
// depends only on the settings it ends with.
class BeforeAfterDialog : public DialogFrame {
    Q_OBJECT
public:
    PreviewCanvas* Canvas1 = nullptr;
    PreviewCanvas* Canvas2 = nullptr;

    // Prepares the preview of picture: the picture itself when it fits
    // Canvas1 (no copy), else a copy reduced to fit it (each side at least
    // 1 pixel); then its bitmap, one Modify and repaints of both canvases.
    // A null picture changes nothing.
    void SetPicture(const QImage& picture);

signals:
    // Canvas2's picture has been replaced by a new preview.
    void previewChanged();

protected:
    BeforeAfterDialog() = default;

    // Makes the two canvases at their form rectangles (window coordinates).
    void createCanvases(const QRect& canvas1, const QRect& canvas2);

    // The dialog's effect on m_PictureSource into m_DistortedImage, with the
    // present settings; returns at once while there is no source.
    virtual void Modify() = 0;
    // Run by SetPicture before the bitmap is made: the dialog puts settings
    // back that every preview starts from. Nothing by default.
    virtual void resetSettings() {}

    // Replaces m_DistortedImage with effect(m_PictureSource). A failure (out
    // of memory in the kit) is logged and keeps the previous preview; returns
    // whether the preview was replaced. Never throws.
    bool preview(const std::function<RawBitmapPtr(const RawBitmap&)>& effect);
    // Replaces m_DistortedImage with effect(library, m_Picture), an effect
    // of the image library, then repaints Canvas2. A preview the library cannot
    // compute (a copy too small for the effect, no memory) is no error of
    // the picture: Canvas2 shows m_Picture unchanged, without a message, and
    // the command at OK reports its own failure. Returns whether the effect
    // was previewed. Never throws.
    bool previewThroughMagick(const std::function<QImage(ImageLibrary& library, const QImage& copy)>& effect);

    // Threads for an effect on the reduced copy: one, as starting more costs
    // more than the work (the result is the same).
    static constexpr int kPreviewThreads = 1;

    QImage m_DistortedImage;
    QImage m_Picture;
    RawBitmapPtr m_PictureSource;
};
