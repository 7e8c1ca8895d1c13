#pragma once
#include "platform/modaldialog.h"

class Anchors;
class QComboBox;
class QLabel;
class QPushButton;
class winImageViewer;

// The page segmentation mode dialog. OK writes the chosen mode into the main
// window's PageSegmentationSelected; every way out but OK changes nothing.
// Built anew for every choice.
class winPageSegentationMode : public ModalDialog {
    Q_OBJECT
public:
    explicit winPageSegentationMode(winImageViewer* main);

    QComboBox* pumSegmentation = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void Event_Opening();
    void btnOK_Pressed();
    void btnCancel_Pressed();

    static constexpr int kFormWidth = 600;
    static constexpr int kFormHeight = 185;

private:
    void CreateControls();

    winImageViewer* m_main;
    Anchors* m_anchors = nullptr;
};
