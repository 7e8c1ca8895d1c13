/*
 * Previews gain and bias beside the source picture and copies the slider positions into the main
 * window. Both slider handlers lead to Modify, which builds one effect from the two current
 * values. The sliders are the source and the main window's fields the copy: nothing here reads
 * those fields back.
 */
#include "dialogs/wingainbias.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "imageops/kiteffects.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

winGainBias::winGainBias()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Gain and Bias"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winGainBias::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Gain and Bias"), {10, 297, 593, 124}, 12, true);
    // An empty label filling the box holds the two rows.
    StaticText1 = label(GroupBox1, "StaticText1", QString(), {17, 313, 573, 98}, 0, false);
    // Rectangles are in window coordinates even for nested controls: y 349 lies within
    // StaticText1, which starts at 313 and is 98 high.
    gainSlider = slider(StaticText1, "gainSlider", {69, 349, 501, 17}, {0, 100, 50, 1, 20, true, true});
    biasSlider = slider(StaticText1, "biasSlider", {69, 387, 501, 16}, {0, 100, 50, 1, 20, true, true});
    lblGain = label(StaticText1, "lblGain", QStringLiteral("Gain"), {32, 342, 36, 20}, 12, true);
    widenToText(lblGain);
    lblBias = label(StaticText1, "lblBias", QStringLiteral("Bias"), {32, 378, 36, 20}, 12, true);
    widenToText(lblBias);
    createCanvases({10, 10, 295, 275}, {308, 10, 295, 275});
    btnOK = okButton(this, {543, 434, 60, 29});
    btnCancel = cancelButton(this, {471, 434, 60, 29});

    // Connected after the sliders have their start values, so setting those runs no Modify.
    connect(gainSlider, &QSlider::valueChanged, this, &winGainBias::gainSlider_ValueChanged);
    connect(biasSlider, &QSlider::valueChanged, this, &winGainBias::biasSlider_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winGainBias::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winGainBias::btnCancel_Pressed);
}

void winGainBias::gainSlider_ValueChanged()
{
    Modify();
}

void winGainBias::biasSlider_ValueChanged()
{
    Modify();
}

void winGainBias::btnOK_Pressed()
{
    // Needed although Modify writes too: a preview that fails returns before its write.
    writeValues();
    confirm();
}

void winGainBias::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Gain and Bias"));
    SetPicture(mainWindow().mypict);
    // Written at once, so the fields match the sliders even if neither is moved.
    writeValues();
}

void winGainBias::writeValues()
{
    mainWindow().BiasValue = biasSlider->value();
    mainWindow().GainValue = gainSlider->value();
}

void winGainBias::Modify()
{
    if (!m_PictureSource)
        return;
    const int gain = gainSlider->value();
    const int bias = biasSlider->value();
    const auto effect = [=](const RawBitmap& source) {
        return KitEffects::gainBias(source, gain, bias, kPreviewThreads);
    };
    // After a failed preview the fields and the right-hand canvas both stay as they were.
    if (!preview(effect))
        return;
    writeValues();
    // At once, so the right-hand picture follows a dragged thumb.
    Canvas2->repaint();
}
