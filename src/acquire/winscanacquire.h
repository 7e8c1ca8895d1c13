#pragma once
#include "platform/modaldialog.h"

#include "acquire/scanner.h"

#include <QImage>
#include <array>
#include <atomic>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
// The acquisition dialog of the scan window: the scanner devices, the
// chosen device's source, mode, resolution and scan area (those it has),
// Scan, Cancel and the progress of the scan. What the user sets is kept for
// the next dialog of this run, nowhere else. The scan runs on a worker thread so
// that the dialog keeps painting and its Cancel stops the scanner. It closes
// with a picture (picture() not null) or without one: cancelled, or failed
// after telling the user why.
class winScanAcquire : public ModalDialog {
    Q_OBJECT
public:
    winScanAcquire(Scanner& scanner, const QString& title, QWidget* parent);
    ~winScanAcquire() override;

    QListWidget* lstDevices = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* prgScan = nullptr;
    QPushButton* btnScan = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblSource = nullptr;
    QComboBox* cmbSource = nullptr;
    QLabel* lblMode = nullptr;
    QComboBox* cmbMode = nullptr;
    QLabel* lblResolution = nullptr;
    QComboBox* cmbResolution = nullptr;
    QLabel* lblArea = nullptr;
    // Left, top, right and bottom edges of the scan area.
    std::array<QLabel*, 4> lblAreaEdges{};
    QLineEdit* txtAreaLeft = nullptr;
    QLineEdit* txtAreaTop = nullptr;
    QLineEdit* txtAreaRight = nullptr;
    QLineEdit* txtAreaBottom = nullptr;

    void btnScan_Pressed();
    void btnCancel_Pressed();

    // The scanned picture once the dialog has closed with one; else null.
    const QImage& picture() const { return m_picture; }
    bool scanning() const { return m_worker != nullptr; }

    // While a scan runs, every way out asks the scanner to stop and the
    // dialog closes when it has.
    void reject() override;

    // The settings of the chosen device as they stand.
    const QList<ScanSetting>& settings() const { return m_settings; }

    // Forgets what the user set in earlier dialogs of this run.
    static void forgetChoices();

    static constexpr int kFormWidth = 460;
    static constexpr int kFormHeight = 390;

signals:
    // On the GUI thread, after the progress bar has followed the scan.
    void progressed(qint64 done, qint64 total);

private:
    void CreateControls();
    void Event_Opening();
    void showProgress(qint64 done, qint64 total);
    void scanFinished();
    void stopWorker();
    void lstDevices_SelectionChanged();
    // Sets one setting on the device, remembers it and shows what the device made of it.
    void changeSetting(const QString& name, const QVariant& value);
    void areaField_EditingFinished(QLineEdit* field, const QString& name);
    void showSettings();
    void setSettingsEnabled(bool enabled);
    QString currentDevice() const;

    Scanner& m_scanner;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancelRequested = false;
    // Written by the worker, read after it has finished.
    QImage m_scanned;
    QString m_error;
    QImage m_picture;
    QList<ScanSetting> m_settings;
};
