#include "dialogs/wincolorpencil.h"

#include "app/winimageviewer.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

winColorPencil::winColorPencil()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Colored Pencil"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winColorPencil::CreateControls()
{
    using namespace FormControls;
    btnOK = okButton(this, {582, 102, 60, 29});
    btnCancel = cancelButton(this, {510, 102, 60, 29});
    grbLevels = groupBox(this, "grbLevels", QStringLiteral("Color Weight"), {10, 10, 642, 73}, 12, true);
    sldLevels = slider(grbLevels, "sldLevels", {20, 46, 548, 30}, {15, 90, 60, 1, 20, true, true});
    txtLevels = textField(grbLevels, "txtLevels", QStringLiteral("6.0"), {588, 46, 53, 22}, true);

    // Bound once every start value is in place: building the form runs no handler.
    connect(btnOK, &QPushButton::clicked, this, &winColorPencil::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winColorPencil::btnCancel_Pressed);
    connect(sldLevels, &QSlider::valueChanged, this, &winColorPencil::sldLevels_ValueChanged);
}

void winColorPencil::sldLevels_ValueChanged()
{
    // A true division: 17 / 10.0 is the double nearest 1.7, 17 * 0.1 is not.
    txtLevels->setText(cnum::text(sldLevels->value() / 10.0));
}

void winColorPencil::btnOK_Pressed()
{
    mainWindow().PencilColorWeight = cnum::toDouble(txtLevels->text());
    confirm();
}

void winColorPencil::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Colored Pencil"));
    // Truncated, not rounded: a stored 6.09 puts the slider at 60 while the read-out shows 6.09.
    sldLevels->setValue(static_cast<int>(static_cast<qint64>(mainWindow().PencilColorWeight * 10.0)));
    txtLevels->setText(cnum::text(mainWindow().PencilColorWeight));
}
