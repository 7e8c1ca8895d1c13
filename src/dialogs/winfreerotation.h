#pragma once
#include "dialogs/widthpreviewdialog.h"
#include "platform/sharedinstance.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The free rotation dialog: an angle slider from -180 to 180 whole degrees,
// its read-out, and the 300-wide copy turned on white as the slider moves.
// OK writes the angle into the main window's Rotation and answers 1.
class winFreeRotation : public WidthPreviewDialog, public SharedInstance<winFreeRotation> {
    Q_OBJECT
    friend class SharedInstance<winFreeRotation>;

public:
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;
    QSlider* sldRotation = nullptr;
    QLineEdit* txtRotation = nullptr;
    QLabel* lblSliderLow = nullptr;
    QLabel* lblSliderHigh = nullptr;

    void btnOK_Pressed();
    // The read-out shows the angle and "°" (-45°), then a new preview.
    void sldRotation_ValueChanged();
    void Event_Opening() override;
    // previewPict turned by the slider's angle; does nothing without a copy.
    void UpdatePreview();

    static constexpr int kFormWidth = 517;
    static constexpr int kFormHeight = 465;

protected:
    winFreeRotation();

private:
    void CreateControls();
};
