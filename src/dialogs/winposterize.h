#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The posterize dialog: a level slider (2 to 256) with a read-out, no
// preview. It opens at the main window's PosterizeLevel, the level of the
// last OK (128 before any); only OK writes the level back.
class winPosterize : public DialogFrame, public SharedInstance<winPosterize> {
    Q_OBJECT
    friend class SharedInstance<winPosterize>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QGroupBox* grbLevels = nullptr;
    QSlider* sldLevels = nullptr;
    QLineEdit* txtLevels = nullptr;
    QLabel* lblInstructions = nullptr;

    void btnOK_Pressed();
    void sldLevels_ValueChanged();
    void Event_Opening() override;

    static constexpr int kFormWidth = 662;
    static constexpr int kFormHeight = 151;

protected:
    winPosterize();

private:
    void CreateControls();
};
