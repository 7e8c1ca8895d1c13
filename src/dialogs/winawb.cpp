/*
 * Edits the gamma and brightness offset that the main window keeps for auto white balance. Opening
 * loads both stored values into the sliders and read-outs, a slider move rewrites its read-out,
 * and OK parses the read-outs back into the main window. The text fields, not the sliders,
 * therefore carry the result, which lets a stored value finer or wider than a slider can express
 * survive an untouched OK.
 */
#include "dialogs/winawb.h"

#include "app/winimageviewer.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

winAWB::winAWB()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Auto White Balance"),
            Location::OverMainWindow, false});
    CreateControls();
}

void winAWB::CreateControls()
{
    using namespace FormControls;
    btnOK = okButton(this, {702, 154, 60, 29});
    btnCancel = cancelButton(this, {630, 154, 60, 29});
    grbLevels = groupBox(this, "grbLevels", QStringLiteral("AWB Levels"), {10, 10, 762, 125}, 12, true);
    // The slider counts hundredths, so its start of 220 agrees with the "2.2" put into the
    // read-out below.
    sldGamma = slider(grbLevels, "sldGamma", {140, 46, 548, 30}, {1, 500, 220, 1, 20, true, true});
    txtGamma = textField(grbLevels, "txtGamma", QStringLiteral("2.2"), {708, 46, 53, 22}, true);
    lblGamma = label(grbLevels, "lblGamma", QStringLiteral("Gamma:"), {19, 46, 109, 20}, 12, true);
    lblGamma->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblGamma);
    sldBrightnessOffset = slider(grbLevels, "sldBrightnessOffset", {140, 88, 548, 30}, {0, 200, 110, 1, 20, true, true});
    lblBrightnessOffset = label(grbLevels, "lblBrightnessOffset", QStringLiteral("Brightness Offset:"),
                                {19, 88, 109, 20}, 12, true);
    lblBrightnessOffset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widenLeftToText(lblBrightnessOffset);
    txtBrightnessOffset = textField(grbLevels, "txtBrightnessOffset", QStringLiteral("10"), {708, 88, 53, 22}, true);
    lblInstructions = label(this, "lblInstructions", QStringLiteral("The larger the image the longer this takes."),
                            {20, 154, 450, 20}, 12, true, Qt::red);

    // Bound once every start value is in place: building the form runs no handler.
    connect(btnOK, &QPushButton::clicked, this, &winAWB::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winAWB::btnCancel_Pressed);
    connect(sldGamma, &QSlider::valueChanged, this, &winAWB::sldGamma_ValueChanged);
    connect(sldBrightnessOffset, &QSlider::valueChanged, this, &winAWB::sldBrightnessOffset_ValueChanged);
}

void winAWB::sldGamma_ValueChanged()
{
    // A true division: 57 / 100.0 is the double nearest 0.57, 57 * 0.01 is not.
    txtGamma->setText(cnum::text(sldGamma->value() / 100.0));
}

void winAWB::sldBrightnessOffset_ValueChanged()
{
    // Shifts the slider's 0 to 200 onto -100 to 100: 110 shows 10 and 0 shows -100.
    txtBrightnessOffset->setText(cnum::text(sldBrightnessOffset->value() - 100));
}

void winAWB::btnOK_Pressed()
{
    // What the read-outs show is what is stored.
    mainWindow().AWBgamma = cnum::toDouble(txtGamma->text());
    mainWindow().AWBbrightnessOffset = cnum::toInt(txtBrightnessOffset->text());
    confirm();
}

void winAWB::Event_Opening()
{
    winImageViewer& main = mainWindow();
    setWindowTitle(main.WindowTitles + QStringLiteral(" - Auto White Balance"));
    // Truncated, not rounded: a stored 0.57 puts the slider at 56 while the read-out shows 0.57.
    sldGamma->setValue(static_cast<int>(static_cast<qint64>(main.AWBgamma * 100.0)));
    // Must follow setValue, whose handler has just overwritten the read-out with the slider's
    // rounded-down value. A stored 0.57 would otherwise show, and be stored by OK, as 0.56.
    txtGamma->setText(cnum::text(main.AWBgamma));
    // The inverse of the shift in the slider's handler. QSlider clamps to its range, so the text
    // is again set afterwards from the stored number itself.
    sldBrightnessOffset->setValue(static_cast<int>(main.AWBbrightnessOffset + 100));
    txtBrightnessOffset->setText(cnum::text(main.AWBbrightnessOffset));
}
