#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The convolution dialog: six kinds in a popup ("Sharpen" at the start) and,
// shown only for "Smooth", a smooth weight of 0 to 100 (30 at the start);
// every change previews at once. OK writes the kind (the row index) and the
// weight into the main window, whichever kind is chosen, and answers 1.
class winConvolutionFilter : public BeforeAfterDialog, public SharedInstance<winConvolutionFilter> {
    Q_OBJECT
    friend class SharedInstance<winConvolutionFilter>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QLabel* lblConvolution = nullptr;
    QComboBox* cmbConvolutionType = nullptr;
    QSlider* slSmoothWeight = nullptr;
    QLabel* lblSmoothWeight = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Shows the smooth-weight pair exactly for row 0 ("Smooth"; -1, no row,
    // hides it), then previews; runs for every reported choice, the row
    // already chosen included.
    void cmbConvolutionType_SelectionChanged();
    void slSmoothWeight_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 620;
    static constexpr int kFormHeight = 450;

protected:
    winConvolutionFilter();
    void Modify() override;

private:
    void CreateControls();
};
