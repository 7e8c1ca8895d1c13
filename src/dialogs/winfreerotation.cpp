/*
 * Shows a small copy of the main window's picture turned by the slider's angle, and stores only
 * the angle on OK. Opening makes the copy and previews it; after that, each slider change rewrites
 * the read-out and previews again. Event_Opening does not move the slider, so the first preview
 * uses the angle it already stands at.
 */
#include "dialogs/winfreerotation.h"

#include "app/winimageviewer.h"
#include "platform/imagelibrary.h"
#include "platform/formcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

winFreeRotation::winFreeRotation()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Free Rotation"), Location::OnScreen,
            false});
    CreateControls();
}

void winFreeRotation::CreateControls()
{
    using namespace FormControls;
    btnCancel = cancelButton(this, {365, 416, 60, 29});
    btnOK = okButton(this, {437, 416, 60, 29});
    sldRotation = slider(this, "sldRotation", {20, 367, 385, 30}, {-180, 180, 0, 1, 20, true, false});
    sldRotation->setTickPosition(QSlider::TicksBelow);
    txtRotation = textField(this, "txtRotation", QStringLiteral("0"), {417, 367, 80, 22}, 12, true,
                            Qt::AlignCenter, true, false);
    lblSliderLow = label(this, "lblSliderLow", QStringLiteral("-180"), {12, 342, 35, 20}, 12, true);
    lblSliderHigh = label(this, "lblSliderHigh", QStringLiteral("180"), {378, 342, 27, 20}, 12, true);
    // Right-aligned so that "180" ends where the slider does: 378 + 27 and 20 + 385 both give 405.
    lblSliderHigh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    createPreviewCanvas({111, 20, 300, 300});

    // Bound once every start value is in place: building the form runs no handler.
    connect(btnCancel, &QPushButton::clicked, this, &winFreeRotation::btnCancel_Pressed);
    connect(btnOK, &QPushButton::clicked, this, &winFreeRotation::btnOK_Pressed);
    connect(sldRotation, &QSlider::valueChanged, this, &winFreeRotation::sldRotation_ValueChanged);
}

void winFreeRotation::btnOK_Pressed()
{
    // Taken from the slider, since the read-out's text carries a degree sign.
    mainWindow().Rotation = sldRotation->value();
    confirm();
}

void winFreeRotation::sldRotation_ValueChanged()
{
    txtRotation->setText(QString::number(sldRotation->value()) + QChar(0x00B0));
    UpdatePreview();
}

void winFreeRotation::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Free Rotation"));
    // The copy has to be made first, because UpdatePreview turns that copy and not mypict.
    makePreviewPict(mainWindow().mypict);
    UpdatePreview();
}

void winFreeRotation::UpdatePreview()
{
    // Captured by value, so the callback reads no widget.
    const double degrees = sldRotation->value();
    previewThroughMagick(
        [degrees](ImageLibrary& library, const QImage& copy) { return library.previewFreeRotation(copy, degrees); });
}
