#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

// Cameras as the camera window uses them. The program's are Qt Multimedia's
// (acquire/qtcamera.cpp); tests install their own.
struct CameraDevice {
    QByteArray id;
    QString description; // what the user reads
};

// One opened camera. It streams between start() and stop(); frame() is the
// latest frame it delivered.
class CameraStream : public QObject {
    Q_OBJECT
public:
    virtual void start() = 0;
    virtual void stop() = 0;
    // The frame of this moment; null before the first frame and after a
    // failure (a camera that fails gives no frame).
    virtual QImage frame() const = 0;

signals:
    // A new frame came, or the last one is gone.
    void frameChanged();
};

class CameraSystem {
public:
    virtual ~CameraSystem() = default;

    static CameraSystem& instance();
    // Replaces the system; returns the one installed before (null: Qt's).
    static std::unique_ptr<CameraSystem> install(std::unique_ptr<CameraSystem> system);

    virtual QList<CameraDevice> devices() = 0;
    // The camera of a listed device, not yet streaming; null when it is gone.
    virtual std::unique_ptr<CameraStream> open(const CameraDevice& device) = 0;
};

// Qt Multimedia's cameras, from the module "zelvin-camera"
// (acquire/qtcamera.cpp). Throws UserError when the module cannot be loaded.
std::unique_ptr<CameraSystem> makeQtCameraSystem();
