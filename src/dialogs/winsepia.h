#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The sepia dialog: an amount slider of 0 to 1000 (300 at the start),
// previewed live at amount / 1000, and a box that shows the slider's value.
// Nothing reads the box: OK writes the slider's value into the main window's
// SepiaLevel and answers 1.
class winSepia : public BeforeAfterDialog, public SharedInstance<winSepia> {
    Q_OBJECT
    friend class SharedInstance<winSepia>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QSlider* Slider1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* txtValue = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void Slider1_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 730;
    static constexpr int kFormHeight = 463;

protected:
    winSepia();
    void Modify() override;

private:
    void CreateControls();
};
