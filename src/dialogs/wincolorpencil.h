#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSlider;

// The coloured pencil dialog: the colour weight in tenths on a slider (15 to
// 90, so 1.5 to 9.0) with a read-out. OK stores what the read-out shows, read
// back in the C locale.
class winColorPencil : public DialogFrame, public SharedInstance<winColorPencil> {
    Q_OBJECT
    friend class SharedInstance<winColorPencil>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* grbLevels = nullptr;
    QSlider* sldLevels = nullptr;
    QLineEdit* txtLevels = nullptr;

    void btnOK_Pressed();
    void sldLevels_ValueChanged();
    void Event_Opening() override;

    static constexpr int kFormWidth = 662;
    static constexpr int kFormHeight = 151;

protected:
    winColorPencil();

private:
    void CreateControls();
};
