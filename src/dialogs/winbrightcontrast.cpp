/*
 * Adjusts brightness and contrast with two sliders and shows the result beside the source picture.
 * Opening passes the main window's picture to the base dialog, and a change of either slider runs
 * Modify, which applies both values together. OK stores the two numbers in the main window and
 * confirms; the previewed pixels are not written back here.
 */
#include "dialogs/winbrightcontrast.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "imageops/kiteffects.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

winBrightContrast::winBrightContrast()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Brightness and Contrast"),
            Location::OverMainWindow, false});
    CreateControls();
}

void winBrightContrast::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Brightness and Contrast"), {10, 305, 447, 99}, 12, true);
    // Neither slider scrolls live nor is a tab stop.
    sldBrightness = slider(GroupBox1, "sldBrightness", {115, 341, 294, 16}, {-500, 500, 0, 1, 100, false, false});
    lblBrightness = label(GroupBox1, "lblBrightness", QStringLiteral("Brightness:"), {22, 330, 72, 20}, 12, true);
    widenToText(lblBrightness);
    sldContrast = slider(GroupBox1, "sldContrast", {115, 384, 294, 16}, {-600, 600, 0, 1, 100, false, false});
    lblContrast = label(GroupBox1, "lblContrast", QStringLiteral("Contrast:"), {22, 373, 72, 20}, 0, true);
    widenToText(lblContrast);
    createCanvases({10, 10, 300, 283}, {321, 10, 300, 283});
    btnCancel = cancelButton(this, {479, 375, 60, 29});
    btnOK = okButton(this, {551, 375, 60, 29});

    // Both sliders start at 0 and are bound only now, so building the form asks for no preview.
    connect(sldBrightness, &QSlider::valueChanged, this, &winBrightContrast::sldBrightness_ValueChanged);
    connect(sldContrast, &QSlider::valueChanged, this, &winBrightContrast::sldContrast_ValueChanged);
    connect(btnCancel, &QPushButton::clicked, this, &winBrightContrast::btnCancel_Pressed);
    connect(btnOK, &QPushButton::clicked, this, &winBrightContrast::btnOK_Pressed);
}

void winBrightContrast::sldBrightness_ValueChanged()
{
    Modify();
}

void winBrightContrast::sldContrast_ValueChanged()
{
    Modify();
}

void winBrightContrast::btnOK_Pressed()
{
    mainWindow().BrightnessValue = sldBrightness->value();
    mainWindow().ContrastValue = sldContrast->value();
    confirm();
}

void winBrightContrast::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Brightness and Contrast"));
    SetPicture(mainWindow().mypict);
}

void winBrightContrast::resetSettings()
{
    // Each setValue that really changes a slider runs Modify at once. With both moved, the first
    // preview still uses the old contrast and the second shows both at 0; a slider already at 0
    // signals nothing.
    sldBrightness->setValue(0);
    sldContrast->setValue(0);
}

void winBrightContrast::Modify()
{
    // A slider can change before any picture has been set; there is then nothing to preview.
    if (!m_PictureSource)
        return;
    const int brightness = sldBrightness->value();
    const int contrast = sldContrast->value();
    // Captures the two numbers by value, so the effect does not read the sliders while it works.
    const auto effect = [=](const RawBitmap& source) {
        return KitEffects::brightnessContrast(source, brightness, contrast, kPreviewThreads);
    };
    // Repaints the second canvas only if preview reports a result.
    if (preview(effect))
        Canvas2->update();
}
