/*
 * Previews a convolution on a before-and-after pair of canvases and stores the chosen settings,
 * not the filtered picture, when OK is pressed. Event_Opening hands the main window's picture to
 * the base dialog through SetPicture. After that, a change of the popup or the slider ends in
 * Modify, which reads both controls afresh, so neither handler has to pass a value on.
 */
#include "dialogs/winconvolutionfilter.h"

#include "app/winimageviewer.h"
#include "dialogs/previewcanvas.h"
#include "imageops/kiteffects.h"
#include "platform/formcontrols.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

winConvolutionFilter::winConvolutionFilter()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Convolution Filter"), Location::Default,
            false});
    CreateControls();
}

void winConvolutionFilter::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Convolution effects"), {10, 315, 456, 125}, 12, true);
    lblConvolution = label(GroupBox1, "lblConvolution", QStringLiteral("Convolution type:"), {23, 349, 107, 20}, 0,
                           true);
    cmbConvolutionType = popupMenu(GroupBox1, "cmbConvolutionType",
                                   {QStringLiteral("Smooth"), QStringLiteral("Sharpen"), QStringLiteral("Edge detect"),
                                    QStringLiteral("Mean removal"), QStringLiteral("Emboss"), QStringLiteral("Blur")},
                                   1, {142, 349, 183, 20}, 12, false);
    // Widened once its neighbour is there, so that it stops short of it.
    widenToText(lblConvolution);
    slSmoothWeight = slider(GroupBox1, "slSmoothWeight", {142, 397, 304, 23}, {0, 100, 30, 1, 20, true, true});
    // The pair starts hidden because the popup starts on row 1, and the handler that would hide it
    // is not bound yet.
    slSmoothWeight->setVisible(false);
    lblSmoothWeight = label(GroupBox1, "lblSmoothWeight", QStringLiteral("Smooth weight:"), {23, 397, 107, 20}, 0,
                            true);
    widenToText(lblSmoothWeight);
    lblSmoothWeight->setVisible(false);
    createCanvases({10, 10, 295, 295}, {315, 10, 295, 295});
    btnOK = okButton(this, {550, 411, 60, 29});
    btnCancel = cancelButton(this, {478, 411, 60, 29});
    setTabOrder(cmbConvolutionType, slSmoothWeight);

    // Bound once every start value is in place: building the form runs no handler.
    onSelectionChanged(cmbConvolutionType, [this] { cmbConvolutionType_SelectionChanged(); });
    connect(slSmoothWeight, &QSlider::valueChanged, this, &winConvolutionFilter::slSmoothWeight_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winConvolutionFilter::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winConvolutionFilter::btnCancel_Pressed);
}

void winConvolutionFilter::cmbConvolutionType_SelectionChanged()
{
    // isVisibleTo(this) leaves aside whether the dialog itself is on screen; isVisible() would
    // answer false for the label until the window is shown.
    const bool smooth = cmbConvolutionType->currentIndex() == 0;
    // The label stands for the pair.
    if (lblSmoothWeight->isVisibleTo(this) != smooth) {
        lblSmoothWeight->setVisible(smooth);
        slSmoothWeight->setVisible(smooth);
    }
    Modify();
}

void winConvolutionFilter::slSmoothWeight_ValueChanged()
{
    Modify();
}

void winConvolutionFilter::btnOK_Pressed()
{
    // The row number is the stored value, so a new order of the popup's entries would change what
    // it means, here and in the test for row 0.
    mainWindow().ConvolutionType = cmbConvolutionType->currentIndex();
    mainWindow().ConvolutionSmoothWeight = slSmoothWeight->value();
    confirm();
}

void winConvolutionFilter::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Convolution Filter"));
    SetPicture(mainWindow().mypict);
}

void winConvolutionFilter::Modify()
{
    if (!m_PictureSource)
        return;
    // Both numbers are read here and copied into the lambda, so the effect itself reads no
    // control.
    const qint64 kind = cmbConvolutionType->currentIndex();
    const qint64 weight = slSmoothWeight->value();
    const auto effect = [=](const RawBitmap& source) {
        return KitEffects::convolution(source, kind, weight, kPreviewThreads);
    };
    // update() only schedules a paint, so several quick changes can share one.
    if (preview(effect))
        Canvas2->update();
}
