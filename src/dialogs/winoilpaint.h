#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The oil paint dialog: brush size (1 to 5, 4 at the start) and smoothness
// (4 to 100 hundredths, 70 at the start), previewed live while either slider
// moves, with their values in two read-only boxes. OK writes both into the
// main window and answers 1; every opening starts at 4 and 70.
class winOilPaint : public BeforeAfterDialog, public SharedInstance<winOilPaint> {
    Q_OBJECT
    friend class SharedInstance<winOilPaint>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QSlider* sldBrushSize = nullptr;
    QSlider* sldSmoothness = nullptr;
    QLabel* lblBrushSize = nullptr;
    QLabel* lblSmoothness = nullptr;
    QLineEdit* txtBrushSize = nullptr;
    QLineEdit* txtSmoothness = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void sldBrushSize_ValueChanged();
    void sldSmoothness_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 620;
    static constexpr int kFormHeight = 430;

protected:
    winOilPaint();
    void Modify() override;

private:
    void CreateControls();
};
