// The one crossing between the program and Qt Multimedia's cameras.
#include "acquire/camera.h"

#include "platform/logging.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// Joins a camera to a video sink through a capture session and keeps the latest frame. Frames and
// failures both end in frameChanged(), so a listener need only call frame() again.
class QtCameraStream : public CameraStream {
public:
    explicit QtCameraStream(const QCameraDevice& device)
        : m_camera(device)
    {
        m_session.setCamera(&m_camera);
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // Kept as a video frame; the conversion to QImage waits until frame() is called, so
            // frames nobody asks for are not converted.
            m_frame = frame;
            emit frameChanged();
        });
        connect(&m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
            qCWarning(lcAcquire).noquote() << "camera failed:" << text;
            // Dropping the last frame makes frame() return a null image, so a failed camera does
            // not seem to go on with a still picture.
            m_frame = QVideoFrame();
            emit frameChanged();
        });
    }

    // Stops the camera while the session and the sink still exist, as members are destroyed after
    // this body.
    ~QtCameraStream() override { m_camera.stop(); }

    void start() override { m_camera.start(); }
    void stop() override { m_camera.stop(); }
    QImage frame() const override { return m_frame.isValid() ? m_frame.toImage() : QImage(); }

private:
    QCamera m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QVideoFrame m_frame;
};

class QtCameraSystem : public CameraSystem {
public:
    QList<CameraDevice> devices() override
    {
        QList<CameraDevice> list;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            list.append({device.id(), device.description()});
        return list;
    }

    std::unique_ptr<CameraStream> open(const CameraDevice& wanted) override
    {
        // The devices are listed afresh, since the camera may have been unplugged after devices()
        // was called. The id is compared because two cameras can share a description.
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (device.id() == wanted.id)
                return std::make_unique<QtCameraStream>(device);
        return nullptr;
    }
};

} // namespace

// C linkage keeps the name unmangled, so that it matches the string makeQtCameraSystem() passes;
// rename both together. The caller owns the object.
extern "C" Q_DECL_EXPORT CameraSystem* zelvinMakeQtCameraSystem()
{
    return new QtCameraSystem;
}
