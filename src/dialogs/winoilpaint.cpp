/*
 * Lets the user tune an oil paint effect against a live before and after preview. Opening hands
 * the main window's picture to the base dialog, a move of either slider runs Modify, and Modify
 * renders the effect before it refreshes the two value boxes and the second canvas. OK stores the
 * raw slider positions in the main window; the picture itself is not changed here.
 */
#include "dialogs/winoilpaint.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "imageops/kiteffects.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

winOilPaint::winOilPaint()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Oil Paint"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winOilPaint::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Oil Paint"), {20, 315, 420, 105}, 12, true);
    sldBrushSize = slider(GroupBox1, "sldBrushSize", {116, 348, 248, 16}, {1, 5, 4, 1, 20, true, true});
    sldSmoothness = slider(GroupBox1, "sldSmoothness", {116, 387, 248, 16}, {4, 100, 70, 1, 20, true, true});
    lblBrushSize = label(GroupBox1, "lblBrushSize", QStringLiteral("Brush Size:"), {25, 344, 79, 20}, 0, true);
    widenToText(lblBrushSize);
    lblSmoothness = label(GroupBox1, "lblSmoothness", QStringLiteral("Smoothness:"), {25, 383, 79, 20}, 0, true);
    widenToText(lblSmoothness);
    // After building, only Modify writes these boxes, and no handler is bound yet, so the texts
    // repeat the sliders' start values 4 and 70. Change a start value in both places.
    txtBrushSize = textField(GroupBox1, "txtBrushSize", QStringLiteral("4"), {376, 344, 50, 22}, true);
    txtSmoothness = textField(GroupBox1, "txtSmoothness", QStringLiteral("70"), {376, 383, 50, 22}, true);
    createCanvases({10, 10, 295, 295}, {315, 10, 295, 295});
    btnOK = okButton(this, {540, 381, 60, 29});
    btnCancel = cancelButton(this, {468, 381, 60, 29});

    // Bound once every start value is in place: building the form runs no handler.
    connect(sldBrushSize, &QSlider::valueChanged, this, &winOilPaint::sldBrushSize_ValueChanged);
    connect(sldSmoothness, &QSlider::valueChanged, this, &winOilPaint::sldSmoothness_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winOilPaint::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winOilPaint::btnCancel_Pressed);
}

void winOilPaint::sldBrushSize_ValueChanged()
{
    Modify();
}

void winOilPaint::sldSmoothness_ValueChanged()
{
    Modify();
}

void winOilPaint::btnOK_Pressed()
{
    // As the sliders hold them: the command divides the smoothness by 100.
    mainWindow().OilBrushSize = sldBrushSize->value();
    mainWindow().OilSmoothness = sldSmoothness->value();
    confirm();
}

void winOilPaint::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Oil Paint"));
    SetPicture(mainWindow().mypict);
}

void winOilPaint::Modify()
{
    // Without a source picture there is nothing to render, and the boxes keep their text.
    if (!m_PictureSource)
        return;
    const int brushSize = sldBrushSize->value();
    const int smoothness = sldSmoothness->value();
    // Captured by value, so the effect and the boxes below use the same pair of numbers.
    const auto effect = [=](const RawBitmap& source) {
        return KitEffects::oilPaint(source, brushSize, smoothness, kPreviewThreads);
    };
    // A failed preview skips the boxes too: they go on showing the last values that were rendered.
    if (!preview(effect))
        return;
    txtBrushSize->setText(cnum::text(brushSize));
    txtSmoothness->setText(cnum::text(smoothness));
    Canvas2->update();
}
