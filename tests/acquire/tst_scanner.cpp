// File > "Scan Image (WIA)" through SANE's test backend: the scan window,
// its acquisition dialog on a worker thread, and the scan command.
#include "testsupport.h"

#include "acquiretest.h"

#include "acquire/scanner.h"
#include "acquire/winscanacquire.h"
#include "acquire/winscanwindows.h"
#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "dialogs/previewfit.h"
#include "platform/backgroundwork.h"
#include "platform/errors.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <dlfcn.h>

using AcquireTest::whenShown;

namespace {

QTemporaryDir* g_home = nullptr;
// Set by main, which also exports it as SANE_CONFIG_DIR. It must be set before the first
// configure, which builds its file paths from it.
QString g_saneDir;

// The test backend's settings as Debian ships them: 80 x 100 mm at 50 dpi,
// 157 x 196 pixels. Every one is written each time, since the backend keeps
// what it read last for the settings a file leaves out; a case's own lines
// come after them and win.
const QStringList kBaseConf = {"number_of_devices 2", "mode Gray", "depth 8", "hand-scanner false",
                               "three-pass false", "three-pass-order RGB", "resolution_min 1.0",
                               "resolution_max 1200.0", "resolution_quant 1.0", "resolution 50.0",
                               "test-picture \"Solid black\"", "invert-endianess false", "read-limit false",
                               "read-limit-size 1", "read-delay false", "read-delay-duration 1000",
                               "read-status-code \"Default\"", "fuzzy-parameters false", "ppl-loss 0",
                               "non-blocking false", "select-fd false", "enable-test-options false",
                               "geometry_min 0.0", "geometry_max 200.0", "geometry_quant 1.0", "tl_x 0.0",
                               "tl_y 0.0", "br_x 80.0", "br_y 100.0"};

// The file is truncated first, so nothing of an older, longer text stays behind. It is closed on
// return, so the text can be read by others as soon as this returns. A failed open ends only this
// helper: QVERIFY marks the test as failed but does not return from the caller.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The backends SANE loads (empty: none) and the test backend's settings.
void configure(const QStringList& testLines, bool withBackend = true)
{
    writeText(g_saneDir + "/dll.conf", withBackend ? QStringLiteral("test\n") : QString());
    writeText(g_saneDir + "/test.conf", (kBaseConf + testLines).join('\n') + '\n');
}

// A scanner layer that does not start.
class DeadScanner : public Scanner {
public:
    // A value here is the reason for the failure; std::nullopt, as the other fakes return, means
    // success. The window is expected to show its own general message rather than this text, see
    // layerThatCannotStart.
    std::optional<QString> start() override { return QStringLiteral("Out of memory"); }
    QList<ScanDevice> devices() override { return {}; }
    QImage acquire(const QString&, const Progress&) override { return QImage(); }
    void cancel() override {}
};

// A scanner whose first scan is a blue 30 x 20 picture and every later one fails.
class ScriptedScanner : public Scanner {
public:
    std::optional<QString> start() override { return std::nullopt; }
    QList<ScanDevice> devices() override { return {{"fake:0", "Fake scanner"}}; }
    QImage acquire(const QString&, const Progress&) override
    {
        // The count belongs to the object, so the second scan fails only if the same scanner
        // serves both scans of a window. A scanner made anew for each scan would deliver the blue
        // picture every time.
        if (m_scans++ == 0)
            return TestSupport::filled(30, 20, qRgb(0, 0, 255));
        throw UserError(QStringLiteral("Scanning failed: Scanner cover is open"));
    }
    void cancel() override {}

private:
    int m_scans = 0;
};

// A scanner whose scans are large enough to take a while to keep.
class LargeScanner : public Scanner {
public:
    std::optional<QString> start() override { return std::nullopt; }
    QList<ScanDevice> devices() override { return {{"fake:0", "Fake scanner"}}; }
    QImage acquire(const QString&, const Progress&) override
    {
        // Twelve million pixels. The preview has to shrink it too: 440 / 4000 is 0.11, so 4000 x
        // 3000 becomes 440 x 330.
        return TestSupport::filled(4000, 3000, qRgb(0, 128, 0));
    }
    void cancel() override {}
};

// A scanner with only a list of resolutions: no source, mode or area.
class ResolutionOnlyScanner : public Scanner {
public:
    std::optional<QString> start() override { return std::nullopt; }
    QList<ScanDevice> devices() override { return {{"fake:0", "Fake scanner"}}; }
    // Built afresh from m_dpi on every call, so that change can answer with the state after the
    // change simply by calling this.
    QList<ScanSetting> settings(const QString&) override
    {
        ScanSetting resolution;
        resolution.name = QStringLiteral("resolution");
        resolution.unit = QStringLiteral("dpi");
        // Neither 50 nor 300 is in the list, so the dialog cannot preselect its usual 300 dpi, and
        // scanFirstDevice, which picks "50 dpi", does not work with this scanner.
        resolution.numbers = {75, 150, 600};
        resolution.value = m_dpi;
        return {resolution};
    }
    QList<ScanSetting> change(const QString& device, const QString& name, const QVariant& value) override
    {
        // Logged as "name=value", for example "resolution=600". The test compares the whole list,
        // so an extra or repeated change is noticed as well.
        changes << name + '=' + value.toString();
        m_dpi = value.toDouble();
        return settings(device);
    }
    QImage acquire(const QString&, const Progress&) override
    {
        // The width carries the resolution, so the size of the picture tells which value was in
        // force at the scan: 600 dpi gives 600 x 10.
        return TestSupport::filled(int(m_dpi), 10, qRgb(0, 0, 255));
    }
    void cancel() override {}
    QStringList changes;

private:
    double m_dpi = 150;
};

// Counts a widget's paints made while a background work runs.
class PaintsWhileBusy : public QObject {
public:
    // The filter is not a child of the widget. Qt drops it from the widget when this object is
    // destroyed, so it may live on the stack for the length of one scan.
    explicit PaintsWhileBusy(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The busy state is asked for when the paint is delivered, not when it was requested, so
        // only paints handled during the work count.
        if (event->type() == QEvent::Paint && BackgroundWork::busy())
            ++paints;
        // False passes the event on; true would swallow it and the watched widget would no longer
        // paint.
        return false;
    }
    int paints = 0;
};

// The mask drops the alpha byte, so an opaque and a transparent pixel of the same red, green and
// blue are equal. A picture without pixels gives true, so callers need a size check besides this
// one.
bool allOf(const QImage& picture, QRgb color)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xffffff) != (color & 0xffffff))
                return false;
    return true;
}

// A pixel is grey when red, green and blue are equal, which includes black and white. One pixel
// that is not grey is enough for true; a picture without pixels gives false.
bool hasColour(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p))
                return true;
        }
    return false;
}

} // namespace

// Each test drives the real menu command. scanCommand opens the scan window and acquire opens the
// dialog from it, each running a callback on its window. The callbacks must press the buttons that
// close what was opened. Checks on the scan window belong in the callback, those on the document
// after scanCommand has returned.
class ScannerTest : public QObject {
    Q_OBJECT

    winImageViewer* main = nullptr;

    // File > "Scan Image (WIA)"; act runs on the scan window once it is up.
    void scanCommand(const std::function<void(winScanWindows*)>& act)
    {
        // A failed QVERIFY inside act leaves only that callback, so the clicks after it are not
        // made. One that fails here ends scanCommand but not the test that called it.
        QVERIFY(whenShown<winScanWindows>(this, act, [this] { main->FileScanImageWindows()->trigger(); }));
        QVERIFY(!winScanWindows::existing()); // gone once closed
    }

    // Scan in the scan window; act runs on the acquisition dialog.
    static bool acquire(winScanWindows* w, const std::function<void(winScanAcquire*)>& act)
    {
        // Callers look at the picture and the scan file straight after this returns, so the scan
        // has to be finished by then. The result needs a QVERIFY in the caller, or a dialog that
        // never came up would pass unnoticed.
        return whenShown<winScanAcquire>(w, act, [w] { w->btnScan->click(); });
    }
    // Scans at the 50 dpi of the test backend's own settings.
    static bool scanFirstDevice(winScanWindows* w)
    {
        // No device is picked: it relies on the dialog selecting the first row itself, which
        // devicesListed checks. With the backend's 80 x 100 mm, 50 dpi gives 80 / 25.4 * 50 =
        // 157.5 and 100 / 25.4 * 50 = 196.9, cut to 157 x 196.
        return acquire(w, [](winScanAcquire* d) {
            QVERIFY(d->btnScan->isEnabled());
            // The scripted and large scanners define no settings of their own, so there may be no
            // resolution to choose; choose would then fail for want of the row.
            if (d->cmbResolution->isVisible())
                choose(d->cmbResolution, "50 dpi");
            d->btnScan->click();
        });
    }
    // The text has to match a whole row, upper and lower case included. A missing row fails with
    // its name in the message instead of setting index -1, which would clear the selection.
    static void choose(QComboBox* popup, const QString& row)
    {
        const int index = popup->findText(row);
        QVERIFY2(index >= 0, qPrintable(row));
        popup->setCurrentIndex(index);
    }
    // Selecting everything first makes the first key replace the old text. Return ends the edit,
    // so a value corrected by the dialog can be read from the field right afterwards.
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static QStringList rows(const QComboBox* popup)
    {
        QStringList list;
        for (int i = 0; i < popup->count(); ++i)
            list << popup->itemText(i);
        return list;
    }

    // The scan file carries the picture from the scan window to the document. It may exist only
    // from a good scan until the window's OK or Cancel has been dealt with.
    static bool scanFileExists() { return QFile::exists(winScanWindows::scanFilePath()); }
    // The path the document takes as its own after a scan. It is only a name: the tests check that
    // nothing is written there.
    static QString documentsFile()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Scanned-Image.png"));
    }

private slots:
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    // Qt Test calls this before every test function and before every row of a data-driven one, so
    // each starts from the same state.
    void init()
    {
        TestSupport::resetUi();
        // The dialog keeps its choices for the whole run. Without this, the Gray and 150 dpi of
        // choicesKeptForTheRun would still be set in the tests after it.
        winScanAcquire::forgetChoices();
        // Puts back the default settings. A test that needs others calls configure again before it
        // opens the scan window.
        configure({});
        // A known 120 x 90 document, different in size from the scans, so that a replaced document
        // and an untouched one can be told apart.
        main = TestSupport::windowWith(TestSupport::pattern(120, 90));
    }
    // Runs after failed tests too. An empty factory ends the use of a fake scanner, and also drops
    // the lambda of onlyTheSettingsTheDeviceHas, which refers to a local variable of that test.
    void cleanup() { Scanner::setFactory({}); }

    void scanBecomesTheDocument()
    {
        const QImage before = main->mypict;
        // Any value but 100 would do: the checks for 100 and 1.0 below mean something only if the
        // zoom was changed before.
        main->sldZoom->setValue(250);
        scanCommand([](winScanWindows* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Scan Image"));
            QCOMPARE(w->size(), QSize(611, 523));
            QCOMPARE(w->Canvas1->size(), QSize(440, 507));
            // OK must stay disabled until there is a scan to accept.
            QVERIFY(!w->btnOK->isEnabled());
            QVERIFY(w->m_Picture.isNull());
            QVERIFY(scanFirstDevice(w));
            QCOMPARE(w->m_Picture.size(), QSize(157, 196)); // fits: shown at its own size
            QVERIFY(scanFileExists());
            QVERIFY(w->btnOK->isEnabled());
            w->btnOK->click();
        });
        QCOMPARE(TestSupport::ui().messages, QStringList());
        // 1 stands for OK; the tests that end with Cancel expect 0.
        QCOMPARE(main->ModalResult, 1);
        QCOMPARE(main->mypict.size(), QSize(157, 196));
        // The command has to save the old document for undo before the scan replaces it.
        QCOMPARE(main->UndoMypict, before);
        QCOMPARE(main->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Scanned-Image.png"));
        QCOMPARE(main->lblHeightWidth->text(), QStringLiteral("Width: 157, Height: 196"));
        QCOMPARE(main->ImageWidth, 157);
        QCOMPARE(main->sldZoom->value(), 100);
        QCOMPARE(main->Canvas1->ZoomFactor(), 1.0);
        QCOMPARE(main->OriginalFile, documentsFile());
        QVERIFY(!main->lblWorking->isVisible());
        // The file is there while the window is open, as checked above, and must be removed once
        // the document has read it.
        QVERIFY(!scanFileExists());
        QVERIFY(!QFile::exists(documentsFile()));
        // A scan has no file yet: Save asks for one (and writes nothing when cancelled).
        main->FileSave()->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QVERIFY(!QFile::exists(documentsFile()));
        // Reload has nothing to read.
        main->FileReload()->trigger();
        // OriginalFile names a file that does not exist, so a reload that cleared the picture
        // before reading would lose the scan.
        QCOMPARE(main->mypict.size(), QSize(157, 196));
    }

    // What the backend's settings make of a scan; the program always asks for colour.
    void backendVariants_data()
    {
        // An empty look means that no colours are checked, and an empty area leaves the dialog's
        // area as it is. Size and pixels are compared for every row.
        QTest::addColumn<QStringList>("conf");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("look");
        QTest::addColumn<QStringList>("area"); // right and bottom edges typed in the dialog
        QTest::newRow("gray device setting, colour asked") << QStringList{"mode Gray", "test-picture \"Color pattern\""}
                                                           << QSize(157, 196) << "colour" << QStringList();
        QTest::newRow("colour") << QStringList{"mode Color", "test-picture \"Color pattern\""} << QSize(157, 196)
                                << "colour" << QStringList();
        QTest::newRow("three-pass") << QStringList{"three-pass true", "test-picture \"Color pattern\""}
                                    << QSize(157, 196) << "colour" << QStringList();
        QTest::newRow("depth 16") << QStringList{"depth 16", "test-picture \"Color pattern\""} << QSize(157, 196)
                                  << "colour" << QStringList();
        QTest::newRow("depth 1, solid black") << QStringList{"depth 1", "test-picture \"Solid black\""}
                                              << QSize(157, 196) << "black" << QStringList();
        QTest::newRow("depth 8, solid white") << QStringList{"test-picture \"Solid white\""} << QSize(157, 196)
                                              << "white" << QStringList();
        // The seven pixels are lost on each line: 157 - 7 = 150. The height stays 196.
        QTest::newRow("ppl-loss") << QStringList{"ppl-loss 7"} << QSize(150, 196) << "" << QStringList();
        // At 50 dpi, 216 x 334 pixels are about 110 x 170 mm, so in this mode the size does not
        // come from the 80 x 100 mm of the base settings.
        QTest::newRow("hand scanner") << QStringList{"hand-scanner true"} << QSize(216, 334) << "" << QStringList();
        // Too small for a BMP as Qt writes it: the image library would refuse the file.
        const QStringList tiny = {"test-picture \"Color pattern\"", "geometry_quant 0.5"};
        // At 50 dpi, 1 mm is 1.97 pixels, cut to 1, and 1.5 mm is 2.95, cut to 2. The finer
        // geometry_quant is needed because the base step of 1.0 has no 1.5.
        QTest::newRow("1 x 1") << tiny << QSize(1, 1) << "" << QStringList{"1", "1"};
        QTest::newRow("1 x 2") << tiny << QSize(1, 2) << "" << QStringList{"1", "1.5"};
        QTest::newRow("2 x 1") << tiny << QSize(2, 1) << "" << QStringList{"1.5", "1"};
    }
    void backendVariants()
    {
        QFETCH(QStringList, conf);
        QFETCH(QSize, size);
        QFETCH(QString, look);
        QFETCH(QStringList, area);
        configure(conf);
        QImage preview;
        scanCommand([&](winScanWindows* w) {
            QVERIFY(acquire(w, [&](winScanAcquire* d) {
                // The dialog starts at 300 dpi whatever the settings file says, while the sizes in
                // the table are for 50 dpi.
                choose(d->cmbResolution, "50 dpi");
                if (!area.isEmpty()) {
                    type(d->txtAreaRight, area[0]);
                    type(d->txtAreaBottom, area[1]);
                    // Makes sure that the device took the typed edges unchanged; a rounded edge
                    // would otherwise show up only as a puzzling picture size.
                    QCOMPARE(d->txtAreaRight->text(), area[0]);
                    QCOMPARE(d->txtAreaBottom->text(), area[1]);
                }
                d->btnScan->click();
            }));
            // Copied before OK, because the window is gone once scanCommand returns.
            preview = w->pic;
            w->btnOK->click();
        });
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QCOMPARE(preview.size(), size);
        QCOMPARE(main->mypict.size(), size);
        // What the document read back from the scan file is what was scanned.
        QCOMPARE(main->mypict.convertToFormat(QImage::Format_RGB32), preview.convertToFormat(QImage::Format_RGB32));
        if (look == "colour")
            QVERIFY(hasColour(main->mypict));
        else if (look == "black")
            QVERIFY(allOf(main->mypict, qRgb(0, 0, 0)));
        else if (look == "white")
            QVERIFY(allOf(main->mypict, qRgb(255, 255, 255)));
    }

    // The dialog's mode and resolution give the picture that scanimage
    // gives for the same options, pixel for pixel.
    void scanMatchesScanimage_data()
    {
        QTest::addColumn<QStringList>("conf");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("size");
        const QString pattern = QStringLiteral("test-picture \"Color pattern\"");
        // The sizes follow from 80 x 100 mm, cut to whole pixels: at 300 dpi 944.9 and 1181.1 give
        // 944 x 1181, at 150 dpi 472.4 and 590.6 give 472 x 590.
        QTest::newRow("grey, 300 dpi") << QStringList{pattern} << "Gray" << 300 << QSize(944, 1181);
        // Line art is Gray with a depth of one bit. The depth comes from the settings file, which
        // scanimage and the dialog's scan both read.
        QTest::newRow("line art, 300 dpi") << QStringList{pattern, "depth 1"} << "Gray" << 300 << QSize(944, 1181);
        QTest::newRow("grid in line art, 150 dpi")
            << QStringList{"test-picture \"Grid\"", "depth 1"} << "Gray" << 150 << QSize(472, 590);
        QTest::newRow("colour, 150 dpi") << QStringList{pattern} << "Color" << 150 << QSize(472, 590);
    }
    void scanMatchesScanimage()
    {
        QFETCH(QStringList, conf);
        QFETCH(QString, mode);
        QFETCH(int, dpi);
        QFETCH(QSize, size);
        const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
        if (scanimage.isEmpty())
            QSKIP("scanimage (sane-utils) is not installed");
        // Has to come before scanimage starts: the process inherits SANE_CONFIG_DIR from main and
        // so reads the same files as the program under test.
        configure(conf);
        QProcess reference;
        reference.start(scanimage, {"-d", "test:0", "--mode", mode, "--resolution", QString::number(dpi),
                                    "--format=pnm"});
        // False as well when the process could not start or takes longer than a minute, so the
        // exit code below is that of a finished run.
        QVERIFY(reference.waitForFinished(60000));
        QCOMPARE(reference.exitCode(), 0);
        const QImage expected = QImage::fromData(reference.readAllStandardOutput());
        // Checks the reference itself. Output that cannot be decoded gives a null picture, which
        // is caught here rather than in the comparison with the document.
        QCOMPARE(expected.size(), size);

        scanCommand([&](winScanWindows* w) {
            QVERIFY(acquire(w, [&](winScanAcquire* d) {
                choose(d->cmbMode, mode);
                choose(d->cmbResolution, QString::number(dpi) + " dpi");
                d->btnScan->click();
            }));
            w->btnOK->click();
        });
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QCOMPARE(main->mypict.size(), size);
        QCOMPARE(main->mypict.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    }

    // The test backend's own settings, colour at 300 dpi chosen for the user.
    void dialogOffersTheDeviceSettings()
    {
        scanCommand([](winScanWindows* w) {
            QVERIFY(acquire(w, [](winScanAcquire* d) {
                QVERIFY(d->cmbSource->isVisible());
                QCOMPARE(rows(d->cmbSource), (QStringList{"Flatbed", "Automatic Document Feeder"}));
                QCOMPARE(d->cmbSource->currentText(), QStringLiteral("Flatbed"));
                QVERIFY(d->cmbMode->isVisible());
                QCOMPARE(rows(d->cmbMode), (QStringList{"Gray", "Color"}));
                // The settings file says Gray and 50 dpi, so Color here and 300 dpi below are the
                // dialog's own choice.
                QCOMPARE(d->cmbMode->currentText(), QStringLiteral("Color"));
                // The base settings allow any whole number from 1 to 1200; the dialog offers these
                // nine steps of that range.
                QCOMPARE(rows(d->cmbResolution), (QStringList{"50 dpi", "75 dpi", "100 dpi", "150 dpi", "200 dpi",
                                                              "300 dpi", "400 dpi", "600 dpi", "1200 dpi"}));
                QCOMPARE(d->cmbResolution->currentText(), QStringLiteral("300 dpi"));
                QCOMPARE(d->lblArea->text(), QStringLiteral("Area (mm):"));
                QVERIFY(d->txtAreaLeft->isVisible());
                QCOMPARE(d->txtAreaLeft->text(), QStringLiteral("0"));
                QCOMPARE(d->txtAreaTop->text(), QStringLiteral("0"));
                QCOMPARE(d->txtAreaRight->text(), QStringLiteral("80"));
                QCOMPARE(d->txtAreaBottom->text(), QStringLiteral("100"));
                // Outside the device's range: its nearest value; not a number: the value it had.
                type(d->txtAreaRight, "500");
                // 200 is geometry_max in the base settings.
                QCOMPARE(d->txtAreaRight->text(), QStringLiteral("200"));
                type(d->txtAreaBottom, "abc");
                QCOMPARE(d->txtAreaBottom->text(), QStringLiteral("100"));
                // The feeder scans too.
                choose(d->cmbSource, "Automatic Document Feeder");
                choose(d->cmbMode, "Gray");
                choose(d->cmbResolution, "50 dpi");
                d->btnScan->click();
            }));
            QCOMPARE(TestSupport::ui().messages, QStringList());
            // The right edge is still the corrected 200 mm: 200 / 25.4 * 50 = 393.7, cut to 393.
            // The bottom edge of 100 mm gives 196, so the typed "abc" did no harm.
            QCOMPARE(w->pic.size(), QSize(393, 196));
            QVERIFY(!hasColour(w->pic));
            w->btnCancel->click();
        });
    }

    // A device without source, mode or area: those controls are not shown,
    // and the scan goes on with what it has.
    void onlyTheSettingsTheDeviceHas()
    {
        // Only a look at the scanner: the factory hands ownership away with the unique_ptr. The
        // pointer is therefore used only while the scan window is open.
        ResolutionOnlyScanner* scanner = nullptr;
        Scanner::setFactory([&scanner] {
            auto made = std::make_unique<ResolutionOnlyScanner>();
            scanner = made.get();
            return made;
        });
        scanCommand([&](winScanWindows* w) {
            QVERIFY(acquire(w, [&](winScanAcquire* d) {
                // The list needs its type spelled out, as its members are pointers to different
                // widget classes.
                for (QWidget* hidden : std::initializer_list<QWidget*>{
                         d->lblSource, d->cmbSource, d->lblMode, d->cmbMode, d->lblArea, d->txtAreaLeft, d->txtAreaTop,
                         d->txtAreaRight, d->txtAreaBottom, d->lblAreaEdges[0], d->lblAreaEdges[3]})
                    QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
                QVERIFY(d->cmbResolution->isVisible());
                // No 300 dpi here: the device's own value stays.
                QCOMPARE(rows(d->cmbResolution), (QStringList{"75 dpi", "150 dpi", "600 dpi"}));
                QCOMPARE(d->cmbResolution->currentText(), QStringLiteral("150 dpi"));
                // Opening the dialog must not set anything on a device that has no 300 dpi to
                // offer.
                QCOMPARE(scanner->changes, QStringList());
                choose(d->cmbResolution, "600 dpi");
                d->btnScan->click();
            }));
            QCOMPARE(scanner->changes, QStringList{"resolution=600"});
            QCOMPARE(w->pic.size(), QSize(600, 10));
            w->btnCancel->click();
        });
    }

    // What the user set stays for the next dialog of this run.
    void choicesKeptForTheRun()
    {
        scanCommand([](winScanWindows* w) {
            QVERIFY(acquire(w, [](winScanAcquire* d) {
                choose(d->cmbMode, "Gray");
                choose(d->cmbResolution, "150 dpi");
                type(d->txtAreaBottom, "50");
                // The dialog is cancelled on purpose: the choices must be kept without a scan
                // having been made.
                d->btnCancel->click();
            }));
            w->btnCancel->click();
        });
        scanCommand([](winScanWindows* w) {
            QVERIFY(acquire(w, [](winScanAcquire* d) {
                QCOMPARE(d->cmbMode->currentText(), QStringLiteral("Gray"));
                QCOMPARE(d->cmbResolution->currentText(), QStringLiteral("150 dpi"));
                QCOMPARE(d->txtAreaBottom->text(), QStringLiteral("50"));
                QCOMPARE(d->cmbSource->currentText(), QStringLiteral("Flatbed"));
                d->btnScan->click();
            }));
            // The kept values reach the device and not only the fields: at 150 dpi, 80 mm is 472.4
            // pixels and 50 mm is 295.3, cut to 472 x 295.
            QCOMPARE(w->pic.size(), QSize(472, 295));
            QVERIFY(!hasColour(w->pic));
            w->btnCancel->click();
        });
    }

    // The scan file and the preview are made on the worker: the scan window
    // goes on painting meanwhile and the busy label shows.
    void scanIsKeptWhileTheWindowPaints()
    {
        Scanner::setFactory([] { return std::make_unique<LargeScanner>(); });
        int paints = 0;
        bool busyLabel = false;
        scanCommand([&](winScanWindows* w) {
            const PaintsWhileBusy counter(w->Canvas1);
            QTimer asker;
            // The lambda holds references to locals of this callback and of the test, so the timer
            // must not outlive them; it is stopped right after the scan.
            connect(&asker, &QTimer::timeout, w, [&, w] {
                // While the acquisition dialog is open it is the active modal widget. The test for
                // w therefore leaves out the scan itself and picks the time when its result is
                // being kept.
                if (BackgroundWork::busy() && QApplication::activeModalWidget() == w) {
                    busyLabel = main->lblWorking->isVisible();
                    // update only queues a paint. It is delivered only if the event loop keeps
                    // running, so a blocked window would leave the count at 0.
                    w->Canvas1->update();
                }
            });
            // With an interval of 0 the timer fires whenever the event loop has nothing else to
            // do, so even a short busy phase is likely to be seen.
            asker.start(0);
            QVERIFY(scanFirstDevice(w));
            asker.stop();
            paints = counter.paints;
            QVERIFY(scanFileExists());
            QCOMPARE(w->m_Picture.size(), QSize(440, 330));
            w->btnOK->click();
        });
        QVERIFY(paints > 0);
        QVERIFY(busyLabel);
        QCOMPARE(main->mypict.size(), QSize(4000, 3000));
        // A 64 x 64 corner stands for the whole, which saves a walk over twelve million pixels.
        QVERIFY(allOf(main->mypict.copy(0, 0, 64, 64), qRgb(0, 128, 0)));
    }

    // The backend's read status makes the scan fail after it has started. The user gets one
    // message, and neither a picture nor a scan file is left for OK to accept.
    void jammedScannerSaysSo()
    {
        configure({"read-status-code \"SANE_STATUS_JAMMED\""});
        const QImage before = main->mypict;
        scanCommand([](winScanWindows* w) {
            QVERIFY(scanFirstDevice(w));
            QCOMPARE(TestSupport::ui().messages, QStringList{"Scanning failed: Document feeder jammed"});
            QVERIFY(!w->btnOK->isEnabled());
            QVERIFY(w->m_Picture.isNull());
            QVERIFY(!scanFileExists());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
        QCOMPARE(main->mypict, before);
    }

    // A failed scan after a good one keeps the good one, and never passes
    // an older picture off as the new scan.
    void failedScanKeepsTheLastGoodOne()
    {
        Scanner::setFactory([] { return std::make_unique<ScriptedScanner>(); });
        scanCommand([](winScanWindows* w) {
            QVERIFY(scanFirstDevice(w));
            // The key belongs to the picture's data, so an equal key later means that the picture
            // was left alone, not merely replaced by one that looks the same.
            const qint64 good = w->m_Picture.cacheKey();
            QVERIFY(scanFirstDevice(w));
            QCOMPARE(TestSupport::ui().messages, QStringList{"Scanning failed: Scanner cover is open"});
            QCOMPARE(w->m_Picture.cacheKey(), good);
            QVERIFY(w->btnOK->isEnabled());
            w->btnOK->click();
        });
        QCOMPARE(main->mypict.size(), QSize(30, 20));
        QVERIFY(allOf(main->mypict, qRgb(0, 0, 255)));
    }

    // Cancels in the middle of a transfer. No resolution is chosen, so the dialog's 300 dpi in
    // colour applies: 944 pixels of 3 bytes are 2832 bytes a line, about 44 reads of 64 bytes,
    // which leaves time to press Cancel.
    void cancelAsTheFirstRowsArrive()
    {
        // A slow scanner: small reads with a pause before each.
        configure({"read-limit true", "read-limit-size 64", "read-delay true", "read-delay-duration 20000"});
        const QImage before = main->mypict;
        int progressSeen = 0;
        scanCommand([&](winScanWindows* w) {
            QVERIFY(acquire(w, [&](winScanAcquire* d) {
                connect(d, &winScanAcquire::progressed, d, [d, &progressSeen](qint64 done, qint64 total) {
                    // Only the first report presses Cancel; later ones that were already on their
                    // way are just counted.
                    if (progressSeen++ == 0) {
                        // Strictly between the ends: some data has arrived, but the scan is not
                        // complete.
                        QVERIFY(done > 0 && done < total);
                        QVERIFY(d->scanning());
                        QVERIFY(!d->btnScan->isEnabled());
                        d->btnCancel->click();
                    }
                });
                d->btnScan->click();
            }));
            // The checks above sit in a slot, so without this line a scan that never reported
            // progress would pass.
            QVERIFY(progressSeen > 0);
            QVERIFY(w->m_Picture.isNull());
            QVERIFY(!w->btnOK->isEnabled());
            QVERIFY(!scanFileExists());
            w->btnCancel->click();
        });
        // Cancelling is the user's own wish and not a failure, so no message may appear.
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QCOMPARE(main->mypict, before);
    }

    // With no backend to load, the dialog still opens and says why nothing can be scanned. Only
    // Cancel leads out of it.
    void noDeviceIsSaid()
    {
        configure({}, false);
        scanCommand([](winScanWindows* w) {
            QVERIFY(acquire(w, [](winScanAcquire* d) {
                QCOMPARE(d->lstDevices->count(), 0);
                QCOMPARE(d->lblStatus->text(), QStringLiteral("No scanner was found."));
                QVERIFY(!d->btnScan->isEnabled());
                d->btnCancel->click();
            }));
            QVERIFY(!w->btnOK->isEnabled());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
    }

    void devicesListed()
    {
        scanCommand([](winScanWindows* w) {
            QVERIFY(acquire(w, [](winScanAcquire* d) {
                // The base settings ask for number_of_devices 2.
                QCOMPARE(d->lstDevices->count(), 2);
                QCOMPARE(d->lstDevices->item(0)->text(),
                         QStringLiteral("Noname frontend-tester virtual device (test:0)"));
                // scanFirstDevice depends on this preselection.
                QCOMPARE(d->lstDevices->currentRow(), 0);
                QTest::keyClick(d, Qt::Key_Escape); // Escape is Cancel here
            }));
            QVERIFY(w->m_Picture.isNull());
            // Escape presses no button of the scan window.
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(w->isVisible());
            w->btnCancel->click();
        });
    }

    // The message comes as soon as the window opens, before any click. The window stays usable as
    // far as Cancel.
    void layerThatCannotStart()
    {
        Scanner::setFactory([] { return std::make_unique<DeadScanner>(); });
        scanCommand([](winScanWindows* w) {
            QCOMPARE(TestSupport::ui().messages, QStringList{"Failed to initialize device manager."});
            // A plain click instead of acquire, which expects a dialog to appear.
            w->btnScan->click(); // does nothing: no dialog, no OK
            // A dialog opened by the click would be the active modal widget in place of the scan
            // window.
            QCOMPARE(QApplication::activeModalWidget(), w);
            QVERIFY(!w->btnOK->isEnabled());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
    }

    // Cancel changes only the undo copy; the next window starts clean.
    void cancelLeavesNoScanBehind()
    {
        const QImage before = main->mypict;
        const QString title = main->windowTitle();
        const QString original = main->OriginalFile;
        main->ModalResult = 1; // a stale OK of an earlier dialog
        scanCommand([](winScanWindows* w) {
            QVERIFY(scanFirstDevice(w));
            QVERIFY(scanFileExists());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
        QVERIFY(!scanFileExists());
        QCOMPARE(main->mypict, before);
        // The undo copy is taken even though the scan is dropped. It equals the document, so an
        // undo changes nothing.
        QCOMPARE(main->UndoMypict, before);
        QCOMPARE(main->windowTitle(), title);
        QCOMPARE(main->OriginalFile, original);
        QVERIFY(!main->lblWorking->isVisible());
        scanCommand([](winScanWindows* w) {
            QVERIFY(w->m_Picture.isNull());
            QVERIFY(!w->btnOK->isEnabled());
            w->btnCancel->click();
        });
    }

    // The scan itself is good, since OK is enabled only after one. The file is spoilt between the
    // scan and OK, so only the document's reading of it can fail, and the old document must
    // survive that.
    void unreadableScanFile()
    {
        const QImage before = main->mypict;
        const QString title = main->windowTitle();
        scanCommand([](winScanWindows* w) {
            QVERIFY(scanFirstDevice(w));
            writeText(winScanWindows::scanFilePath(), QStringLiteral("not a picture"));
            w->btnOK->click();
        });
        QCOMPARE(TestSupport::ui().messages, QStringList{"Failed to load image."});
        QCOMPARE(main->mypict, before);
        QCOMPARE(main->windowTitle(), title);
        QVERIFY(!main->lblWorking->isVisible());
    }

    // The preview fit on the form's 440 x 507 canvas.
    void previewFits_data()
    {
        QTest::addColumn<QSize>("scan");
        QTest::addColumn<QSize>("shown");
        // The height is the tighter limit: 2550 * 507 / 3300 is 391.8, cut to 391. The expected
        // height is 506, although A4 portrait below reaches 507, so a change to the order or type
        // of the arithmetic can show up here.
        QTest::newRow("letter portrait") << QSize(2550, 3300) << QSize(391, 506);
        QTest::newRow("A4 landscape") << QSize(3508, 2480) << QSize(440, 311);
        QTest::newRow("A4 portrait") << QSize(2480, 3508) << QSize(358, 507);
        // 100 * 440 / 441 is 99.8. The expected 99 means that sizes are cut, not rounded.
        QTest::newRow("one pixel too wide") << QSize(441, 100) << QSize(440, 99);
        QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
        QTest::newRow("exact") << QSize(440, 507) << QSize(440, 507);
    }
    void previewFits()
    {
        QFETCH(QSize, scan);
        QFETCH(QSize, shown);
        winScanWindows* w = winScanWindows::instance();
        // The picture is put in by hand and SetPicture derives m_Picture from it, so no scanner is
        // needed.
        w->pic = TestSupport::filled(scan.width(), scan.height());
        w->SetPicture();
        QCOMPARE(w->m_Picture.size(), shown);
        // A picture that fits is shown itself, not a copy.
        if (scan == shown)
            QCOMPARE(w->m_Picture.cacheKey(), w->pic.cacheKey());
        // No command closes the window here, so it is deleted by hand; the next row then gets a
        // window without the old picture.
        delete w;
    }

    // The baselines are placed around the middle of the canvas, 507 / 2 = 253.5: 36 and 18 above
    // it and 18 below it.
    void promptBaselines()
    {
        const std::array<double, 3> y = winScanWindows::promptBaselines(507);
        QCOMPARE(y[0], 217.5);
        QCOMPARE(y[1], 235.5);
        QCOMPARE(y[2], 271.5);
        const QImage prompt = winScanWindows::promptPicture(QSize(440, 507));
        QCOMPARE(prompt.size(), QSize(440, 507));
        QCOMPARE(prompt.pixel(0, 0), qRgb(255, 255, 255));
        // Red text on the first line, nothing below the last one.
        bool red = false;
        // The area lies just above the first baseline at 217.5. Smoothed letter edges mix red with
        // white, so a range of reds is accepted, and one such pixel is enough.
        for (int x = 20; x < 200 && !red; ++x)
            for (int y = 205; y < 218 && !red; ++y)
                red = qRed(prompt.pixel(x, y)) > 200 && qGreen(prompt.pixel(x, y)) < 100;
        QVERIFY(red);
        // Starts at row 280, a little below the last baseline at 271.5 to leave room for
        // descending letters, and runs to the bottom: 280 + 227 = 507.
        QVERIFY(allOf(prompt.copy(0, 280, 440, 227), qRgb(255, 255, 255)));
    }
};

int main(int argc, char** argv)
{
    // Documents and SANE's settings in folders of this run only.
    QTemporaryDir home;
    g_home = &home;
    // The environment has to be complete before the tests run, since Qt and SANE look up their
    // folders from it. The user's own documents and scanner settings then stay out of the tests.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toLocal8Bit());
    g_saneDir = home.path() + "/sane";
    // configure only opens files and does not create folders, so this one must exist before the
    // first test.
    QDir().mkpath(g_saneDir);
    QDir().mkpath(home.path() + "/Documents");
    qputenv("SANE_CONFIG_DIR", g_saneDir.toLocal8Bit());
    // The test backend stays loaded after sane_exit, so that a leak checker
    // can still name what it allocated.
    dlopen(SANE_TEST_BACKEND, RTLD_LAZY | RTLD_NODELETE);
    ScannerTest test;
    return TestSupport::run(argc, argv, &test);
}

#include "tst_scanner.moc"
