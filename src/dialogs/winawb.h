#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The auto white balance dialog: a gamma slider in hundredths (1 to 500, so
// 0.01 to 5.00) and a brightness offset slider (0 to 200 for -100 to 100),
// each with a read-out. OK stores what the read-outs show, read back in the
// C locale, so a stored gamma is exactly the value shown.
class winAWB : public DialogFrame, public SharedInstance<winAWB> {
    Q_OBJECT
    friend class SharedInstance<winAWB>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* grbLevels = nullptr;
    QSlider* sldGamma = nullptr;
    QLineEdit* txtGamma = nullptr;
    QLabel* lblGamma = nullptr;
    QSlider* sldBrightnessOffset = nullptr;
    QLabel* lblBrightnessOffset = nullptr;
    QLineEdit* txtBrightnessOffset = nullptr;
    QLabel* lblInstructions = nullptr;

    void btnOK_Pressed();
    void sldGamma_ValueChanged();
    void sldBrightnessOffset_ValueChanged();
    void Event_Opening() override;

    static constexpr int kFormWidth = 782;
    static constexpr int kFormHeight = 203;

protected:
    winAWB();

private:
    void CreateControls();
};
