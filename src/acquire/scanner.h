#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A scanner layer as the scan windows use it. The program's layer is SANE
// (acquire/sanescanner.cpp); tests may install their own.
struct ScanDevice {
    QString name;        // what acquire() takes ("test:0", "net:host:epson2:...")
    QString description; // what the user reads ("Noname frontend-tester virtual device")
};

class Scanner {
public:
    virtual ~Scanner() = default;

    using Factory = std::function<std::unique_ptr<Scanner>()>;
    // A new layer object from the installed factory (SANE unless a test installed another).
    static std::unique_ptr<Scanner> create();
    // Replaces the factory; returns the one installed before. An empty one restores SANE.
    static Factory setFactory(Factory factory);

    // Starts the layer; empty when it runs, else what went wrong. Nothing
    // else may be called when it did not start.
    virtual std::optional<QString> start() = 0;

    // The devices there are now. Throws UserError ("Scanning failed: ...").
    virtual QList<ScanDevice> devices() = 0;

    // Progress of a scan: bytes read of the frame so far and the frame's
    // expected bytes (-1 when the scanner does not know its length).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Scans one picture from the device, in colour when it offers colour.
    // Runs on a worker thread; only cancel() may be called meanwhile. A null
    // picture: cancelled. Throws UserError: "Scanning failed: " + the
    // scanner's status text, or "The scan could not be used: " + why.
    virtual QImage acquire(const QString& device, const Progress& progress) = 0;

    // Asks a running acquire() to stop soon; callable from any thread, also
    // when no scan runs.
    virtual void cancel() = 0;
};

// The program's layer, over libsane.
std::unique_ptr<Scanner> makeSaneScanner();
