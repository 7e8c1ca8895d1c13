/*
 * Sets the strength of a sepia effect with one slider and previews it live. Opening passes the
 * main window's picture to the base dialog; a slider move first updates the value box and then
 * runs Modify, which renders the effect and repaints the second canvas. OK stores the slider's
 * position in the main window.
 */
#include "dialogs/winsepia.h"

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

winSepia::winSepia()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Sepia Filter"), Location::Default, false});
    CreateControls();
}

void winSepia::CreateControls()
{
    using namespace FormControls;
    GroupBox1 = groupBox(this, "GroupBox1", QStringLiteral("Sepia"), {10, 372, 484, 71}, 12, true);
    Slider1 = slider(GroupBox1, "Slider1", {99, 406, 294, 16}, {0, 1000, 300, 1, 100, true, true});
    StaticText1 = label(GroupBox1, "StaticText1", QStringLiteral("Value:"), {30, 397, 64, 20}, 12, true);
    widenToText(StaticText1);
    // The text repeats the slider's start value 300, because no handler is bound yet to copy it.
    txtValue = textField(new QLineEdit(GroupBox1), "txtValue", QStringLiteral("300"), {407, 397, 70, 22}, 12, false);
    txtValue->setFont(FormControls::font(12, true));
    txtValue->setAlignment(Qt::AlignCenter);
    createCanvases({10, 10, 350, 350}, {370, 10, 350, 350});
    btnOK = okButton(this, {650, 414, 60, 29});
    btnCancel = cancelButton(this, {578, 414, 60, 29});

    // Bound once every start value is in place: building the form runs no handler.
    // The value box has no handler: nothing reads what is typed there.
    connect(Slider1, &QSlider::valueChanged, this, &winSepia::Slider1_ValueChanged);
    connect(btnOK, &QPushButton::clicked, this, &winSepia::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winSepia::btnCancel_Pressed);
}

void winSepia::Slider1_ValueChanged()
{
    // Before the preview, so the box shows the value even when the preview fails.
    txtValue->setText(cnum::text(Slider1->value()));
    Modify();
}

void winSepia::btnOK_Pressed()
{
    // Stored in slider units, the same scale that Modify gives to the effect: 300 stays 300, not
    // 0.3.
    mainWindow().SepiaLevel = Slider1->value();
    confirm();
}

void winSepia::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Sepia Filter"));
    SetPicture(mainWindow().mypict);
}

void winSepia::Modify()
{
    // The slider can move without a source picture; the box has been updated by then, and only the
    // rendering is skipped.
    if (!m_PictureSource)
        return;
    const qint64 amount = Slider1->value();
    const auto effect = [=](const RawBitmap& source) { return KitEffects::sepia(source, amount, kPreviewThreads); };
    // Repaints only when there is a new result to show; a failed preview requests no repaint.
    if (preview(effect))
        Canvas2->update();
}
