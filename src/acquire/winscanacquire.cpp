/*
 * Lets the user choose a scanner, adjust the settings it offers and scan one picture on a worker
 * thread. The device has the last word on settings: each change goes to it, and the list it
 * returns, kept in m_settings, refills the controls. Opening selects the first device, which loads
 * its settings. A scan passes from btnScan_Pressed to the worker, whose progress is queued to the
 * GUI thread, and ends in scanFinished, which joins the thread and closes the dialog. A non-null
 * m_worker marks a running scan; meanwhile setting changes are ignored and closing becomes a
 * cancel request.
 */
#include "acquire/winscanacquire.h"

#include "platform/cnumber.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/formcontrols.h"
#include "platform/logging.h"
#include "platform/ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

const QString kFailedPrefix = QStringLiteral("Scanning failed: ");

// What the user set, by device and setting name, for the rest of the run.
QHash<QString, QHash<QString, QVariant>>& choices()
{
    // Built on first use and shared by all dialogs of the process. There is no lock: the dialog
    // touches it from its GUI handlers, not from the scan worker.
    static QHash<QString, QHash<QString, QVariant>> remembered;
    return remembered;
}

const ScanSetting* settingNamed(const QList<ScanSetting>& settings, const QString& name)
{
    // The result points into the list passed in, so it is good only until that list is assigned
    // again. Callers look a setting up anew after replacing m_settings.
    for (const ScanSetting& s : settings)
        if (s.name == name)
            return &s;
    return nullptr;
}

// A number as the fields show it: fixed-point values such as 215.9 mm come
// back from the device as 215.89999; two decimals are all a user sets.
QString shown(double value)
{
    // 215.89999 * 100 = 21589.999, which rounds to 21590 and gives 215.9.
    return cnum::text(std::round(value * 100) / 100);
}

// A popup of the device's own values, hidden with its label when the device
// has no such setting.
void showChoices(QLabel* caption, QComboBox* popup, const ScanSetting* s)
{
    // Clearing and refilling change the current index; with the signals blocked, a redraw cannot
    // come back as a choice of the user.
    const QSignalBlocker blocker(popup);
    popup->clear();
    caption->setVisible(s);
    popup->setVisible(s);
    if (!s)
        return;
    for (const QString& value : s->choices)
        popup->addItem(value, value); // the device's words, shown as plain text
    // A value missing from the choices gives index -1, which leaves the popup without a selection
    // rather than showing a wrong one.
    popup->setCurrentIndex(s->choices.indexOf(s->value.toString()));
}

} // namespace

winScanAcquire::winScanAcquire(Scanner& scanner, const QString& title, QWidget* parent)
    : ModalDialog(parent)
    , m_scanner(scanner)
{
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kFormWidth, kFormHeight);
    CreateControls();
    // Runs last, because selecting the first device relies on the controls and connections made by
    // CreateControls.
    Event_Opening();
}

winScanAcquire::~winScanAcquire()
{
    // The worker's function uses this object's members, so the thread has to end before they are
    // destroyed.
    stopWorker();
}

void winScanAcquire::CreateControls()
{
    using namespace FormControls;
    label(this, "lblDevices", QStringLiteral("Select the scanner:"), {20, 12, 420, 20}, 12, true);
    lstDevices = new QListWidget(this);
    lstDevices->setObjectName(QStringLiteral("lstDevices"));
    lstDevices->setFont(FormControls::font(0, false));
    place(lstDevices, {20, 36, 420, 90});
    lblSource = label(this, "lblSource", QStringLiteral("Source:"), {20, 138, 100, 20}, 12, true);
    cmbSource = popupMenu(this, "cmbSource", {}, {120, 136, 320, 24});
    lblMode = label(this, "lblMode", QStringLiteral("Mode:"), {20, 168, 100, 20}, 12, true);
    cmbMode = popupMenu(this, "cmbMode", {}, {120, 166, 320, 24});
    lblResolution = label(this, "lblResolution", QStringLiteral("Resolution:"), {20, 198, 100, 20}, 12, true);
    cmbResolution = popupMenu(this, "cmbResolution", {}, {120, 196, 320, 24});
    lblArea = label(this, "lblArea", QStringLiteral("Area:"), {20, 242, 100, 20}, 12, true);
    const std::array<const char*, 4> edgeNames = {"lblAreaLeft", "lblAreaTop", "lblAreaRight", "lblAreaBottom"};
    const QStringList edgeCaptions = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"),
                                      QStringLiteral("Bottom")};
    const std::array<const char*, 4> fieldNames = {"txtAreaLeft", "txtAreaTop", "txtAreaRight", "txtAreaBottom"};
    std::array<QLineEdit*, 4> fields{};
    // Four columns, each 74 wide with a gap of 8: they start at 120, 202, 284 and 366, and the
    // last ends at 440, level with the popups above.
    for (int i = 0; i < 4; ++i) {
        lblAreaEdges[i] = label(this, edgeNames[i], edgeCaptions[i], {120 + 82 * i, 222, 74, 16}, 11, false);
        fields[i] = textField(new QLineEdit(this), fieldNames[i], QString(), {120 + 82 * i, 240, 74, 24}, 12, true);
    }
    txtAreaLeft = fields[0];
    txtAreaTop = fields[1];
    txtAreaRight = fields[2];
    txtAreaBottom = fields[3];
    lblStatus = label(this, "lblStatus", QString(), {20, 276, 420, 20}, 12, false);
    prgScan = new QProgressBar(this);
    prgScan->setObjectName(QStringLiteral("prgScan"));
    place(prgScan, {20, 302, 420, 20});
    prgScan->setRange(0, 100);
    prgScan->setValue(0);
    btnScan = button(this, "btnScan", QStringLiteral("Scan"), {311, 344, 129, 29}, QColor(255, 255, 128));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"), {170, 344, 129, 29}, QColor(255, 128, 128));
    // With m_settings still empty this hides every setting control until a device has been read.
    showSettings();

    connect(btnScan, &QPushButton::clicked, this, &winScanAcquire::btnScan_Pressed);
    connect(btnCancel, &QPushButton::clicked, this, &winScanAcquire::btnCancel_Pressed);
    connect(lstDevices, &QListWidget::currentRowChanged, this, [this](int row) {
        btnScan->setEnabled(row >= 0 && !scanning());
        lstDevices_SelectionChanged();
    });
    onSelectionChanged(cmbSource, [this] { changeSetting(QStringLiteral("source"), cmbSource->currentData()); });
    onSelectionChanged(cmbMode, [this] { changeSetting(QStringLiteral("mode"), cmbMode->currentData()); });
    onSelectionChanged(cmbResolution,
                       [this] { changeSetting(QStringLiteral("resolution"), cmbResolution->currentData()); });
    const std::array<std::pair<QLineEdit*, QString>, 4> area = {{{txtAreaLeft, QStringLiteral("tl-x")},
                                                                  {txtAreaTop, QStringLiteral("tl-y")},
                                                                  {txtAreaRight, QStringLiteral("br-x")},
                                                                  {txtAreaBottom, QStringLiteral("br-y")}}};
    // editingFinished also comes when a field merely loses the focus, so the handler sorts out
    // unchanged text. The captures copy the pair under new names because C++17 lambdas cannot
    // capture structured bindings directly.
    for (const auto& [field, name] : area)
        connect(field, &QLineEdit::editingFinished, this,
                [this, field = field, name = name] { areaField_EditingFinished(field, name); });
}

void winScanAcquire::forgetChoices()
{
    choices().clear();
}

QString winScanAcquire::currentDevice() const
{
    const QListWidgetItem* row = lstDevices->currentItem();
    // Without a current row the name is empty, which the callers take as no device.
    return row ? row->data(Qt::UserRole).toString() : QString();
}

void winScanAcquire::lstDevices_SelectionChanged()
{
    // Emptied first, so that a failed read shows no settings instead of those of the device chosen
    // before.
    m_settings.clear();
    const QString device = currentDevice();
    if (!device.isEmpty()) {
        try {
            // On the GUI thread, as the device list is read: option calls are
            // quick, and the dialog shows the device's settings once it is up.
            m_settings = m_scanner.settings(device);
            // What the user chose earlier in this run, else colour at 300 dpi.
            const QHash<QString, QVariant> remembered = choices().value(device);
            // Each accepted change replaces m_settings, so every name is looked up in the list as
            // it stands after the changes before it. A setting that one change adds or removes is
            // thus seen correctly by the next round.
            for (const QString& name : ScanSettings::names()) {
                const ScanSetting* s = settingNamed(m_settings, name);
                // No value means that the device lacks this setting or that startChoice proposes
                // nothing; the device then keeps what it has.
                const std::optional<QVariant> value = s ? ScanSettings::startChoice(*s, remembered) : std::nullopt;
                if (!value)
                    continue;
                // The inner try confines a refusal to one setting, so the remaining ones are still
                // applied. Exceptions other than UserError reach the outer handler and end the
                // loop.
                try {
                    m_settings = m_scanner.change(device, name, *value);
                } catch (const UserError& e) {
                    // The device keeps its own value.
                    qCWarning(lcAcquire).noquote() << name << "not set:" << e.message();
                }
            }
            lblStatus->clear();
        } catch (...) {
            lblStatus->setText(ErrorBoundary::describeCurrentException(kFailedPrefix));
        }
    }
    showSettings();
}

void winScanAcquire::changeSetting(const QString& name, const QVariant& value)
{
    const QString device = currentDevice();
    if (device.isEmpty() || scanning())
        return;
    try {
        // Assigned only when the change succeeds. After an exception m_settings still holds the
        // earlier values, and showSettings() below puts the control back to them.
        m_settings = m_scanner.change(device, name, value);
        // What the device made of it, so that the next dialog asks for a value it takes.
        if (const ScanSetting* s = settingNamed(m_settings, name))
            choices()[device][name] = s->value;
        lblStatus->clear();
    } catch (...) {
        lblStatus->setText(ErrorBoundary::describeCurrentException(kFailedPrefix));
    }
    showSettings();
}

void winScanAcquire::areaField_EditingFinished(QLineEdit* field, const QString& name)
{
    const ScanSetting* s = settingNamed(m_settings, name);
    if (!s)
        return;
    bool ok = false;
    const double value = cnum::toDouble(field->text().trimmed(), &ok);
    // Text that parses to infinity or NaN is turned away like text that is no number.
    if (!ok || !std::isfinite(value)) {
        showSettings(); // back to the device's value
        return;
    }
    // Compared as text, not as numbers: a device value of 215.89999 is shown as 215.9, and merely
    // leaving the field must not send 215.9 to the device as a change.
    if (field->text() == shown(s->value.toDouble()))
        return;
    changeSetting(name, value);
}

void winScanAcquire::showSettings()
{
    showChoices(lblSource, cmbSource, settingNamed(m_settings, QStringLiteral("source")));
    showChoices(lblMode, cmbMode, settingNamed(m_settings, QStringLiteral("mode")));

    const ScanSetting* resolution = settingNamed(m_settings, QStringLiteral("resolution"));
    {
        const QSignalBlocker blocker(cmbResolution);
        cmbResolution->clear();
        lblResolution->setVisible(resolution);
        cmbResolution->setVisible(resolution);
        if (resolution) {
            const QString unit = resolution->unit.isEmpty() ? QString() : u' ' + resolution->unit;
            for (const double v : ScanSettings::resolutionRows(*resolution)) {
                // The row shows the rounded number with its unit but carries the exact value as
                // data, and that is what changeSetting sends to the device.
                cmbResolution->addItem(shown(v) + unit, v);
                // The values are doubles that may differ in their last bits, hence a tolerance
                // instead of an equality test. If no row matches, the selection is left alone.
                if (std::abs(v - resolution->value.toDouble()) < 1e-9)
                    cmbResolution->setCurrentIndex(cmbResolution->count() - 1);
            }
        }
    }

    const std::array<std::pair<QLineEdit*, QString>, 4> area = {{{txtAreaLeft, QStringLiteral("tl-x")},
                                                                  {txtAreaTop, QStringLiteral("tl-y")},
                                                                  {txtAreaRight, QStringLiteral("br-x")},
                                                                  {txtAreaBottom, QStringLiteral("br-y")}}};
    QString unit;
    for (int i = 0; i < 4; ++i) {
        const ScanSetting* s = settingNamed(m_settings, area[i].second);
        lblAreaEdges[i]->setVisible(s);
        area[i].first->setVisible(s);
        FormControls::setTextQuietly(area[i].first, s ? shown(s->value.toDouble()) : QString());
        // The first edge that has a unit supplies it for the caption of all four.
        if (s && unit.isEmpty())
            unit = s->unit;
    }
    const bool anyEdge = std::any_of(area.begin(), area.end(), [this](const auto& edge) {
        return settingNamed(m_settings, edge.second) != nullptr;
    });
    lblArea->setVisible(anyEdge);
    lblArea->setText(unit.isEmpty() ? QStringLiteral("Area:") : QStringLiteral("Area (%1):").arg(unit));
}

void winScanAcquire::setSettingsEnabled(bool enabled)
{
    // Scan and Cancel are left out on purpose: they are switched separately, and Cancel has to
    // stay usable while a scan runs.
    for (QWidget* control : std::initializer_list<QWidget*>{lstDevices, cmbSource, cmbMode, cmbResolution, txtAreaLeft,
                                                            txtAreaTop, txtAreaRight, txtAreaBottom})
        control->setEnabled(enabled);
}

void winScanAcquire::Event_Opening()
{
    // Scan becomes available once a row is current, through the currentRowChanged handler. If no
    // device is listed or reading the list fails, it stays disabled.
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
        // The visible text may contain a description, so the name that the scanner calls need is
        // kept apart from it.
        row->setData(Qt::UserRole, device.name);
        lstDevices->addItem(row);
    }
    if (devices.isEmpty()) {
        lblStatus->setText(QStringLiteral("No scanner was found."));
        return;
    }
    // Triggers currentRowChanged, which enables Scan and loads the settings of this device.
    lstDevices->setCurrentRow(0);
}

void winScanAcquire::btnScan_Pressed()
{
    const QListWidgetItem* row = lstDevices->currentItem();
    if (!row || scanning())
        return;
    const QString device = row->data(Qt::UserRole).toString();
    // The outcome of any earlier scan is cleared before the thread starts, because from then on
    // m_scanned and m_error belong to the worker until it has finished.
    m_cancelRequested = false;
    m_scanned = QImage();
    m_error.clear();
    btnScan->setEnabled(false);
    setSettingsEnabled(false);
    lblStatus->setText(QStringLiteral("Scanning..."));
    prgScan->setRange(0, 100);
    prgScan->setValue(0);

    m_worker = QThread::create([this, device] {
        try {
            // The callback may not touch widgets from the worker, so each report is queued to the
            // GUI thread. With the dialog as context, reports still pending when it is destroyed
            // are dropped.
            m_scanned = m_scanner.acquire(device, [this](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(this, [this, done, total] { showProgress(done, total); },
                                          Qt::QueuedConnection);
            });
        } catch (...) {
            // Turned into text here, since the current exception exists only inside this handler
            // on this thread. Letting it leave the thread function would end the program.
            m_error = ErrorBoundary::describeCurrentException(kFailedPrefix);
        }
    });
    // The dialog lives in the GUI thread, so scanFinished is queued and runs there, not on the
    // worker.
    connect(m_worker, &QThread::finished, this, &winScanAcquire::scanFinished);
    m_worker->start();
}

void winScanAcquire::showProgress(qint64 done, qint64 total)
{
    // A report delivered when no worker is left must not move the bar any more.
    if (!scanning())
        return;
    if (total > 0) {
        prgScan->setRange(0, 1000);
        // Multiplying before dividing keeps the fraction in integer arithmetic: 3 of 8 gives 3000
        // / 8 = 375 of 1000. A device that delivers more than it announced is held at 1000.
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
    // exchange() returns the previous value, so only the first request reaches the scanner and
    // repeated ones are ignored. The dialog stays open until scanFinished closes it.
    if (m_cancelRequested.exchange(true))
        return;
    btnCancel->setEnabled(false);
    lblStatus->setText(QStringLiteral("Cancelling..."));
    m_scanner.cancel();
}

void winScanAcquire::scanFinished()
{
    // finished() is emitted while the thread is still winding down; deleting it before wait()
    // returns could destroy a running thread.
    m_worker->wait();
    delete m_worker;
    // From here scanning() is false, so a reject() arriving while the message below is open closes
    // the dialog instead of asking for a cancel.
    m_worker = nullptr;
    setSettingsEnabled(true);
    btnCancel->setEnabled(true);
    // Tested before the error and the picture: a cancelled scan may leave either behind, and the
    // user should see neither.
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
    // The only place that sets m_picture, so a failed or cancelled scan never puts a picture
    // there.
    m_picture = m_scanned;
    confirm();
}

void winScanAcquire::stopWorker()
{
    if (!m_worker)
        return;
    m_cancelRequested = true;
    // Asking for the stop first keeps the wait short; wait() blocks the GUI thread until acquire()
    // has returned.
    m_scanner.cancel();
    m_worker->wait();
    delete m_worker;
    m_worker = nullptr;
}
