#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The brightness and contrast dialog: two sliders (-500 to 500 and -600 to
// 600), both at 0 at every opening, previewed when a slider is let go. Only
// OK writes BrightnessValue and ContrastValue, as raw slider values.
class winBrightContrast : public BeforeAfterDialog, public SharedInstance<winBrightContrast> {
    Q_OBJECT
    friend class SharedInstance<winBrightContrast>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QSlider* sldBrightness = nullptr;
    QLabel* lblBrightness = nullptr;
    QSlider* sldContrast = nullptr;
    QLabel* lblContrast = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

    void sldBrightness_ValueChanged();
    void sldContrast_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 631;
    static constexpr int kFormHeight = 424;

protected:
    winBrightContrast();
    void Modify() override;
    void resetSettings() override;

private:
    void CreateControls();
};
