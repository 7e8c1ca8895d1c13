/*
 * Lets the user pick a blur radius and see its effect beside the source picture. Opening hands the
 * main window's picture to the base dialog, each slider change runs Modify for a new preview, and
 * OK stores the radius and confirms. Only the number leaves the dialog; the blurred preview is not
 * written back here.
 */
#include "dialogs/winblur.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "imageops/kiteffects.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

winBlur::winBlur()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Blur"), Location::Default, true});
    CreateControls();
}

void winBlur::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Gaussian Blur"), {10, 305, 486, 103}, 0, true);
    slRadius = slider(GroupBox1, "slRadius", {113, 356, 360, 23}, {0, 100, 30, 1, 20, true, true});
    lblRadius = label(GroupBox1, "lblRadius", QStringLiteral("Radius:"), {53, 356, 48, 20}, 0, true);
    widenToText(lblRadius);
    createCanvases({10, 10, 320, 283}, {335, 10, 320, 283});
    btnOK = okButton(this, {587, 379, 60, 29});
    btnCancel = cancelButton(this, {515, 379, 60, 29});

    // Bound once every start value is in place: building the form runs no handler.
    connect(slRadius, &QSlider::valueChanged, this, &winBlur::slRadius_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winBlur::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winBlur::btnCancel_Pressed);
}

void winBlur::slRadius_ValueChanged()
{
    Modify();
}

void winBlur::btnOK_Pressed()
{
    mainWindow().radius = slRadius->value();
    confirm();
}

void winBlur::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Blur"));
    SetPicture(mainWindow().mypict);
    // Makes the main window's radius agree with the slider before any button is pressed.
    mainWindow().radius = slRadius->value();
}

void winBlur::Modify()
{
    // Without a source picture there is nothing to blur, so a slider move has no effect.
    if (!m_PictureSource)
        return;
    // The full-size radius, unscaled: on a reduced copy the blur looks stronger than on the picture.
    const int radius = slRadius->value();
    const auto effect = [radius](const RawBitmap& source) { return KitEffects::blur(source, radius, kPreviewThreads); };
    // The second canvas is repainted only when preview reports success.
    if (preview(effect))
        Canvas2->update();
}
