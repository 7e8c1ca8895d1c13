#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The gain and bias dialog: two sliders (0 to 100, both 50 at the start)
// previewed live while they are dragged. GainValue and BiasValue follow the
// sliders from the opening on: written at opening, after every preview and
// on OK.
class winGainBias : public BeforeAfterDialog, public SharedInstance<winGainBias> {
    Q_OBJECT
    friend class SharedInstance<winGainBias>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QSlider* gainSlider = nullptr;
    QSlider* biasSlider = nullptr;
    QLabel* lblGain = nullptr;
    QLabel* lblBias = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void gainSlider_ValueChanged();
    void biasSlider_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 613;
    static constexpr int kFormHeight = 471;

protected:
    winGainBias();
    void Modify() override;

private:
    void CreateControls();
    // BiasValue, then GainValue, from the sliders.
    void writeValues();
};
