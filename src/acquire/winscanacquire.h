#pragma once
#include "platform/modaldialog.h"

#include <QImage>
#include <atomic>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QThread;
class Scanner;

// The acquisition dialog of the scan window: the scanner devices, Scan,
// Cancel and the progress of the scan. The scan runs on a worker thread so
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

    void btnScan_Pressed();
    void btnCancel_Pressed();

    // The scanned picture once the dialog has closed with one; else null.
    const QImage& picture() const { return m_picture; }
    bool scanning() const { return m_worker != nullptr; }

    // While a scan runs, every way out asks the scanner to stop and the
    // dialog closes when it has.
    void reject() override;

    static constexpr int kFormWidth = 460;
    static constexpr int kFormHeight = 300;

signals:
    // On the GUI thread, after the progress bar has followed the scan.
    void progressed(qint64 done, qint64 total);

private:
    void CreateControls();
    void Event_Opening();
    void showProgress(qint64 done, qint64 total);
    void scanFinished();
    void stopWorker();

    Scanner& m_scanner;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancelRequested = false;
    // Written by the worker, read after it has finished.
    QImage m_scanned;
    QString m_error;
    QImage m_picture;
};
