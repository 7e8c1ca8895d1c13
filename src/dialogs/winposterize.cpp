/*
 * Picks a posterize level with one slider and mirrors it in a text box. Opening loads the level
 * from the main window, moving the slider rewrites only the read-out, and OK stores the level
 * back.
 */
#include "dialogs/winposterize.h"

#include "app/winimageviewer.h"
#include "platform/cnumber.h"
#include "platform/formcontrols.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

winPosterize::winPosterize()
{
    Layout({kFormWidth, kFormHeight, QStringLiteral("Zelvin Image Viewer - Posterize"), Location::OverMainWindow,
            false});
    CreateControls();
}

void winPosterize::CreateControls()
{
    using namespace FormControls;
    btnOK = okButton(this, {582, 102, 60, 29});
    btnCancel = cancelButton(this, {510, 102, 60, 29});
    grbLevels = groupBox(this, "grbLevels", QStringLiteral("Levels"), {10, 10, 642, 73}, 12, true);
    sldLevels = slider(grbLevels, "sldLevels", {20, 46, 548, 30}, {2, 256, 128, 1, 20, true, true});
    txtLevels = textField(grbLevels, "txtLevels", QStringLiteral("128"), {588, 46, 53, 22}, true);
    lblInstructions = label(this, "lblInstructions", QStringLiteral("For a visible effect choose a level below 128."),
                            {10, 102, 450, 20}, 12, true, Qt::red);

    // Bound once every start value is in place: building the form runs no handler.
    connect(btnOK, &QPushButton::clicked, this, &winPosterize::btnOK_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winPosterize::btnCancel_Pressed);
    connect(sldLevels, &QSlider::valueChanged, this, &winPosterize::sldLevels_ValueChanged);
}

void winPosterize::sldLevels_ValueChanged()
{
    txtLevels->setText(cnum::text(sldLevels->value()));
}

void winPosterize::btnOK_Pressed()
{
    // The slider alone supplies the level; the text box is never read.
    mainWindow().PosterizeLevel = sldLevels->value();
    confirm();
}

void winPosterize::Event_Opening()
{
    setWindowTitle(mainWindow().WindowTitles + QStringLiteral(" - Posterize"));
    // A position left by a move without OK gives way to the stored level here.
    sldLevels->setValue(static_cast<int>(mainWindow().PosterizeLevel));
    // Written directly because setValue signals only a change: when the slider already stands at
    // the stored level, sldLevels_ValueChanged does not run.
    txtLevels->setText(cnum::text(mainWindow().PosterizeLevel));
}
