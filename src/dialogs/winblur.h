#pragma once
#include "dialogs/beforeafterdialog.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The blur dialog: one radius slider (0 to 100, 30 at the start) previewed
// live while it is dragged. The opening and OK write the radius into the
// main window's radius; OK answers 1.
class winBlur : public BeforeAfterDialog, public SharedInstance<winBlur> {
    Q_OBJECT
    friend class SharedInstance<winBlur>;

public:
    QGroupBox* GroupBox1 = nullptr;
    QSlider* slRadius = nullptr;
    QLabel* lblRadius = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void slRadius_ValueChanged();
    void btnOK_Pressed();
    void Event_Opening() override;

    static constexpr int kFormWidth = 667;
    static constexpr int kFormHeight = 428;

protected:
    winBlur();
    void Modify() override;

private:
    void CreateControls();
};
