/*
 * Chooses sigma and radius for sharpening, with a live preview. Slider moves go through Modify,
 * which passes a sharpening step to the base dialog's previewThroughMagick. The main window's two
 * values are written separately by writeValues, at opening and at OK, so dragging a slider changes
 * the preview alone.
 */
#include "dialogs/winsharpen.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "platform/imagelibrary.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

winSharpen::winSharpen()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Sharpen"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winSharpen::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Sharpen Settings"), {10, 297, 593, 124}, 12, true);
    // An empty label filling the box holds the two rows.
    StaticText1 = label(GroupBox1, "StaticText1", QString(), {17, 313, 573, 99}, 0, false);
    // The rows are children of the label, yet their rectangles count from the form's corner: y =
    // 349 lies between the label's 313 and 313 + 99 = 412.
    sigmaSlider = slider(StaticText1, "sigmaSlider", {69, 349, 501, 17}, {50, 200, 100, 1, 20, true, true});
    radiusSlider = slider(StaticText1, "radiusSlider", {69, 387, 501, 16}, {50, 500, 100, 1, 20, true, true});
    lblsigma = label(StaticText1, "lblsigma", QStringLiteral("Sigma"), {22, 342, 40, 20}, 12, true);
    widenToText(lblsigma);
    lblradius = label(StaticText1, "lblradius", QStringLiteral("Radius"), {22, 378, 40, 20}, 12, true);
    widenToText(lblradius);
    createCanvases({10, 10, 295, 275}, {308, 10, 295, 275});
    // One pixel higher than Cancel, as the form has it.
    btnOK = okButton(this, {543, 433, 60, 29});
    btnCancel = cancelButton(this, {471, 434, 60, 29});

    connect(sigmaSlider, &QSlider::valueChanged, this, &winSharpen::sigmaSlider_ValueChanged);
    connect(radiusSlider, &QSlider::valueChanged, this, &winSharpen::radiusSlider_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winSharpen::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winSharpen::btnCancel_Pressed);
}

void winSharpen::sigmaSlider_ValueChanged()
{
    Modify();
}

void winSharpen::radiusSlider_ValueChanged()
{
    Modify();
}

void winSharpen::btnOK_Pressed()
{
    writeValues();
    confirm();
}

void winSharpen::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Sharpen"));
    SetPicture(mainWindow().mypict);
    // The main window holds values that match the sliders from the start, even if neither is
    // moved.
    writeValues();
}

void winSharpen::writeValues()
{
    // The cast comes before the division, so 150 gives 1.5; dividing the integers would give 1.
    mainWindow().sigma = double(sigmaSlider->value()) / 100.0;
    mainWindow().radius = double(radiusSlider->value()) / 100.0;
}

void winSharpen::Modify()
{
    // Uses the same scale as writeValues; the two must stay in step, or the preview would differ
    // from what OK stores.
    const double radius = double(radiusSlider->value()) / 100.0;
    const double sigma = double(sigmaSlider->value()) / 100.0;
    // previewSharpen takes the radius first and then sigma. Both are doubles, so swapping them
    // would compile without complaint.
    previewThroughMagick(
        [=](ImageLibrary& library, const QImage& copy) { return library.previewSharpen(copy, radius, sigma); });
}
