#include "acquire/winscanacquire.h"

#include "acquire/scanner.h"
#include "platform/errorboundary.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/ui.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace {

const QString kFailedPrefix = QStringLiteral("Scanning failed: ");

} // namespace

winScanAcquire::winScanAcquire(Scanner& scanner, const QString& title, QWidget* parent)
    : ModalDialog(parent)
    , m_scanner(scanner)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kFormWidth, kFormHeight);
    CreateControls();
    Event_Opening();
}

winScanAcquire::~winScanAcquire()
{
    stopWorker();
}

void winScanAcquire::CreateControls()
{
    using namespace FormControls;
    label(this, "lblDevices", QStringLiteral("Select the scanner:"), {20, 12, 420, 20}, 12, true);
    lstDevices = new QListWidget(this);
    lstDevices->setObjectName(QStringLiteral("lstDevices"));
    lstDevices->setFont(FormControls::font(0, false));
    place(lstDevices, {20, 36, 420, 150});
    lblStatus = label(this, "lblStatus", QString(), {20, 194, 420, 20}, 12, false);
    prgScan = new QProgressBar(this);
    prgScan->setObjectName(QStringLiteral("prgScan"));
    place(prgScan, {20, 220, 420, 20});
    prgScan->setRange(0, 100);
    prgScan->setValue(0);
    btnScan = button(this, "btnScan", QStringLiteral("Scan"), {311, 254, 129, 29}, QColor(255, 255, 128));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"), {170, 254, 129, 29}, QColor(255, 128, 128));

    connect(btnScan, &QPushButton::clicked, this, &winScanAcquire::btnScan_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winScanAcquire::btnCancel_Pressed);
    connect(lstDevices, &QListWidget::currentRowChanged, this,
            [this](int row) { btnScan->setEnabled(row >= 0 && !scanning()); });
}

void winScanAcquire::Event_Opening()
{
    btnScan->setEnabled(false);
    QList<ScanDevice> devices;
    try {
        devices = m_scanner.devices();
    } catch (...) {
        lblStatus->setText(ErrorBoundary::describeCurrentException(kFailedPrefix));
        return;
    }
    for (const ScanDevice& device : devices) {
        // Names come from the devices (network scanners too): plain text only.
        auto* row = new QListWidgetItem(device.description.isEmpty() ? device.name
                                                                       : device.description + QStringLiteral(" (")
                                                                             + device.name + QStringLiteral(")"));
        row->setData(Qt::UserRole, device.name);
        lstDevices->addItem(row);
    }
    if (devices.isEmpty()) {
        lblStatus->setText(QStringLiteral("No scanner was found."));
        return;
    }
    lstDevices->setCurrentRow(0);
}

void winScanAcquire::btnScan_Pressed()
{
    const QListWidgetItem* row = lstDevices->currentItem();
    if (!row || scanning())
        return;
    const QString device = row->data(Qt::UserRole).toString();
    m_cancelRequested = false;
    m_scanned = QImage();
    m_error.clear();
    btnScan->setEnabled(false);
    lstDevices->setEnabled(false);
    lblStatus->setText(QStringLiteral("Scanning..."));
    prgScan->setRange(0, 100);
    prgScan->setValue(0);

    m_worker = QThread::create([this, device] {
        try {
            m_scanned = m_scanner.acquire(device, [this](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); },
                                          Qt::QueuedConnection);
            });
        } catch (...) {
            m_error = ErrorBoundary::describeCurrentException(kFailedPrefix);
        }
    });
    connect(m_worker, &QThread::finished, this, &winScanAcquire::scanFinished);
    m_worker->start();
}

void winScanAcquire::showProgress(qint64 done, qint64 total)
{
    if (!scanning())
        return;
    if (total > 0) {
        prgScan->setRange(0, 1000);
        prgScan->setValue(static_cast<int>(qBound<qint64>(0, done * 1000 / total, qint64(1000))));
    } else {
        prgScan->setRange(0, 0); // length unknown: a busy bar
    }
    emit progressed(done, total);
}

void winScanAcquire::btnCancel_Pressed()
{
    reject();
}

void winScanAcquire::reject()
{
    if (!scanning()) {
        ModalDialog::reject();
        return;
    }
    if (m_cancelRequested.exchange(true))
        return;
    btnCancel->setEnabled(false);
    lblStatus->setText(QStringLiteral("Cancelling..."));
    m_scanner.cancel();
}

void winScanAcquire::scanFinished()
{
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
    lstDevices->setEnabled(true);
    btnCancel->setEnabled(true);
    if (m_cancelRequested) {
        ModalDialog::reject();
        return;
    }
    if (!m_error.isEmpty()) {
        qCWarning(lcAcquire).noquote() << m_error;
        Ui::instance().message(m_error, this);
        ModalDialog::reject();
        return;
    }
    if (m_scanned.isNull()) {
        ModalDialog::reject();
        return;
    }
    m_picture = m_scanned;
    confirm();
}

void winScanAcquire::stopWorker()
{
    if (!m_worker)
        return;
    m_cancelRequested = true;
    m_scanner.cancel();
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}
