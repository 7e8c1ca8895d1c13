#pragma once
#include "dialogs/widthpreviewdialog.h"
#include "platform/sharedinstance.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The bitone threshold dialog: a basic threshold (0 to 255) or, with the box
// ticked, an adaptive one (offset 0 to 255, neighbourhood 3 to 50 by 3 to 50),
// previewed black and white on the 300-wide copy. Each slider has a read-only
// field showing its value. OK writes BitoneBasic (true: adaptive) and the
// four slider values into the main window and answers 1.
class winBitoneThreshold : public WidthPreviewDialog, public SharedInstance<winBitoneThreshold> {
    Q_OBJECT
    friend class SharedInstance<winBitoneThreshold>;

public:
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;
    QGroupBox* gpbBasic = nullptr;
    QLabel* lblSliderHigh = nullptr;
    QLabel* lblSliderLow = nullptr;
    QSlider* sldThreshold = nullptr;
    QLineEdit* txtThreshold = nullptr;
    QGroupBox* gpbAdaptive = nullptr;
    QLabel* lblAdaptiveThreshodHigh = nullptr;
    QLabel* lblAdaptiveThreshodLow = nullptr;
    QSlider* sldAdaptiveThreshod = nullptr;
    QLineEdit* txtAdaptiveThreshod = nullptr;
    QCheckBox* ckbAdaptiveThreshhold = nullptr;
    QLabel* lblNaborhoodWidthHigh = nullptr;
    QLabel* lblNaborhoodWidthLow = nullptr;
    QSlider* sldNaborhoodWidth = nullptr;
    QLineEdit* txtAdaptiveThreshodWidth = nullptr;
    QLabel* lblNaborhoodHeightHigh = nullptr;
    QLabel* lblNaborhoodHeightLow = nullptr;
    QSlider* sldNaborhoodHeight = nullptr;
    QLineEdit* txtAdaptiveThreshodHeight = nullptr;
    QLabel* lblNaborhoodHeight = nullptr;
    QLabel* lblNaborhoodWidth = nullptr;
    QLabel* lbAdaptiveThreshod = nullptr;

    void btnOK_Pressed();
    void sldThreshold_ValueChanged();
    void txtThreshold_TextChanged();
    void sldAdaptiveThreshod_ValueChanged();
    void txtAdaptiveThreshod_TextChanged();
    void ckbAdaptiveThreshhold_ValueChanged();
    void sldNaborhoodWidth_ValueChanged();
    void txtAdaptiveThreshodWidth_TextChanged();
    void sldNaborhoodHeight_ValueChanged();
    void txtAdaptiveThreshodHeight_TextChanged();
    void Event_Opening() override;
    // Enables the set the box chooses, disables the other, shows the enabled
    // sliders' values in their fields, then a new preview.
    void SliderChanged();
    // previewPict made bitone with the present settings; nothing without a copy.
    void UpdatePreview();

    static constexpr int kFormWidth = 941;
    static constexpr int kFormHeight = 453;

protected:
    winBitoneThreshold();

private:
    void CreateControls();
};
