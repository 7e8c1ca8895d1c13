#pragma once
#include <QImage>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A scanner layer as the scan windows use it. The program's layer is SANE
// (acquire/sanescanner.cpp); tests may install their own.
struct ScanDevice {
    QString name;        // what acquire() takes ("test:0", "net:host:epson2:...")
    QString description; // what the user reads ("Noname frontend-tester virtual device")
};

// A setting that a device offers for its scans and the scan dialog shows:
// where the paper lies ("source"), the kind of picture ("mode"), the
// resolution ("resolution") and the scan area ("tl-x", "tl-y", "br-x",
// "br-y"). Names and values are the device's own.
struct ScanSetting {
    QString name;
    QString title;         // the device's title of it
    QString unit;          // "dpi", "mm", "px" or empty
    QStringList choices;   // a text setting: the values the device accepts
    QList<double> numbers; // a numeric setting with a list of values
    // A numeric setting with a range (numbers empty); step 0: any value.
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    QVariant value; // QString for a text setting, double for a numeric one

    bool isText() const { return value.typeId() == QMetaType::QString; }
};

namespace ScanSettings {

// The names of the settings the dialog offers, in the order they are set:
// source and mode first, as they may change what the others accept.
const QStringList& names();

// The resolution rows to offer: the device's list, or for a range the usual
// resolutions that lie in it (its ends when none does), with the current
// value always among them. Ascending.
QList<double> resolutionRows(const ScanSetting& resolution);

// True when the device takes exactly this value for the setting.
bool accepts(const ScanSetting& setting, const QVariant& value);

// The value a setting is to be given when a device is chosen: what the user
// chose for it earlier in this run (remembered, by name), else colour and
// 300 dpi where the device has them. Nothing when that is the device's value
// already or a value the device does not take.
std::optional<QVariant> startChoice(const ScanSetting& setting, const QHash<QString, QVariant>& remembered);

} // namespace ScanSettings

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

    // The settings of ScanSetting's kind that the device offers, as they
    // stand. The device stays open for the calls that follow. Throws
    // UserError ("Scanning failed: ..."). A layer without settings: none.
    virtual QList<ScanSetting> settings(const QString& device);
    // Sets one of them (a number to the nearest value the device takes) and
    // returns the settings as they then stand: one change may change others.
    // Throws UserError.
    virtual QList<ScanSetting> change(const QString& device, const QString& name, const QVariant& value);

    // Progress of a scan: bytes read of the frame so far and the frame's
    // expected bytes (-1 when the scanner does not know its length).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Scans one picture from the device with its settings as they stand.
    // Runs on a worker thread; only cancel() may be called meanwhile. A null
    // picture: cancelled. Throws UserError: "Scanning failed: " + the
    // scanner's status text, or "The scan could not be used: " + why.
    virtual QImage acquire(const QString& device, const Progress& progress) = 0;

    // Asks a running acquire() to stop soon; callable from any thread, also
    // when no scan runs.
    virtual void cancel() = 0;
};

// The program's layer, over libsane, from the module "zelvin-scanner"
// (acquire/sanescanner.cpp). Throws UserError when the module cannot be loaded.
std::unique_ptr<Scanner> makeSaneScanner();
