#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The sharpen dialog: sigma (50 to 200) and radius (50 to 500) sliders in
// hundredths, both 100 at the start, previewed live before and after. The
// opening and OK write radius and sigma (slider / 100) into the main window;
// OK answers 1.
class winSharpen : public BeforeAfterDialog, public SharedInstance<winSharpen> {
    Q_OBJECT
    friend class SharedInstance<winSharpen>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QSlider* sigmaSlider = nullptr;
    QSlider* radiusSlider = nullptr;
    QLabel* lblsigma = nullptr;
    QLabel* lblradius = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void sigmaSlider_ValueChanged();
    void radiusSlider_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 613;
    static constexpr int kFormHeight = 471;

protected:
    winSharpen();
    // m_Picture sharpened into m_DistortedImage; a copy that cannot be
    // sharpened is shown unchanged (the command at OK reports its own errors).
    void Modify() override;

private:
    void CreateControls();
    void writeValues();
};
