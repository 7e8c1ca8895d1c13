#pragma once
#include "dialogs/dialogframe.h"
#include "platform/sharedinstance.h"

#include <QList>
#include <memory>

#include "acquire/camera.h"

class Anchors;
class QPushButton;
class QLabel;
class QTreeWidget;

// The Camera Capture window: the cameras in a list, a live preview of the
// connected one, and Get Picture, which makes the frame of that moment the
// main window's picture (ModalResult 1). Cancel, the close box and a Get
// Picture without a frame leave with 0. Every close stops the camera.
class winCameraCapture : public DialogFrame, public SharedInstance<winCameraCapture> {
    Q_OBJECT
    friend class SharedInstance<winCameraCapture>;

public:
    ~winCameraCapture() override;

    QWidget* Canvas1 = nullptr;
    QTreeWidget* List = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* btnGetPicture = nullptr;
    QPushButton* btnCancel = nullptr;
    // Says why the list is empty: no camera found.
    QLabel* lblStatus = nullptr;

    void Event_Opening() override;
    void List_SelectionChanged();
    void ConnectButton_Pressed();
    void btnGetPicture_Pressed();
    void Event_Minimized();
    void Event_Maximized();
    // Stops and releases the camera.
    void CloseInterfaces();

    // The connected camera; null before Connect and after the close.
    CameraStream* camera() const { return m_camera.get(); }

    static constexpr int kFormWidth = 851;
    static constexpr int kFormHeight = 434;

protected:
    winCameraCapture();
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();

    Anchors* m_anchors = nullptr;
    QList<CameraDevice> m_devices; // row i of List is m_devices[i]
    std::unique_ptr<CameraStream> m_camera;
};
