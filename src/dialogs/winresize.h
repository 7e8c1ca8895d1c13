#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The resize dialog: the new width and height, kept in the proportion of the
// size at opening unless "Don't Maintain The Aspect Ratio" is ticked, and a
// resampling filter. Every opening starts at the recorded picture size, "None"
// and an unticked box. OK writes the size, the filter and the box into the
// main window and answers 1.
class winResize : public DialogFrame, public SharedInstance<winResize> {
    Q_OBJECT
    friend class SharedInstance<winResize>;

public:
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblImageWidth = nullptr;
    QLabel* lblImageHeight = nullptr;
    QLineEdit* txtImageWidth = nullptr;
    QLineEdit* txtImageHeight = nullptr;
    QLabel* lblOriginalImageWidth = nullptr;
    QLabel* lblOriginalImageHeight = nullptr;
    QGroupBox* GroupBoxFilter = nullptr;
    // Ids 0 to 5: "None", "Lanczos", "Cubic", "Box", "Triangle", "Gaussian".
    QButtonGroup* ragFilter = nullptr;
    QCheckBox* ckbAspectRatio = nullptr;

    // The size recorded when the dialog opened: the proportion the fields keep.
    qint64 OriginalHeight = 0;
    qint64 OriginalWidth = 0;

    void btnOK_Pressed();
    // True drops the key: only digits, Backspace, Tab, Return, Enter, Escape,
    // the arrows and Ctrl+C, Ctrl+V, Ctrl+X reach a size field. Pasted,
    // dropped and composed text gets past it and is cut by the TextChanged handlers.
    static bool txtImageWidth_KeyDown(const QKeyEvent& key);
    void txtImageWidth_TextChanged();
    void txtImageHeight_TextChanged();
    void Event_Opening() override;

    // The other side for a side of value: value / own x other in double
    // precision, rounded half away from zero, and kept within the 64-bit range
    // (an overflowing result gives the nearest end). 7 of 300 to 1000 gives 23.
    static qint64 counterpart(qint64 value, qint64 own, qint64 other);

    static constexpr int kFormWidth = 482;
    static constexpr int kFormHeight = 275;

protected:
    winResize();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // Cuts the changed field to its digits and, unless the box is ticked,
    // writes the other field in proportion.
    void sizeChanged(QLineEdit* changed, QLineEdit* other, qint64 own, qint64 otherSize);
};
