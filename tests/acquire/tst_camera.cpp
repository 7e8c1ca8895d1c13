// File > "Camera Capture": the camera window over a fake camera system,
// and over Qt's own where this machine has no camera.
#include "testsupport.h"

#include "acquiretest.h"

#include "acquire/camera.h"
#include "acquire/wincameracapture.h"
#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

using AcquireTest::whenShown;

namespace {

// Counts kept outside the streams, since the window destroys a stream when it closes and the tests
// look at the counts afterwards. init() sets them back before each test.
struct FakeState {
    int open = 0;    // cameras that exist
    int running = 0; // of those, streaming
    int opened = 0;  // cameras ever opened
    QImage nextFrame; // what a streaming camera delivers; null: nothing comes
};
FakeState g_fake;

// A camera that delivers one prepared picture per start. Construction and destruction keep the
// open count, and m_running makes sure that a stream adds at most one to the running count.
class FakeStream : public CameraStream {
public:
    FakeStream() { ++g_fake.open; }
    ~FakeStream() override
    {
        // A stream destroyed while running also leaves the running count. A window that closes
        // without calling stop() therefore still ends with both counts at 0.
        if (m_running)
            --g_fake.running;
        --g_fake.open;
    }
    void start() override
    {
        // Starting twice counts once, and stop() has the same guard, so the count cannot drift or
        // go below zero.
        if (!m_running)
            ++g_fake.running;
        m_running = true;
        // The picture is stored before the signal, because a receiver may ask for frame() right
        // inside it. It is taken at the start only: a later change of nextFrame shows after the
        // next start.
        m_frame = g_fake.nextFrame;
        emit frameChanged();
    }
    void stop() override
    {
        if (m_running)
            --g_fake.running;
        m_running = false;
    }
    QImage frame() const override { return m_frame; }
    bool running() const { return m_running; }

private:
    bool m_running = false;
    QImage m_frame;
};

class FakeCameras : public CameraSystem {
public:
    explicit FakeCameras(QList<CameraDevice> devices)
        : m_devices(std::move(devices))
    {
    }
    QList<CameraDevice> devices() override { return m_devices; }
    // The device is ignored, as each fake camera delivers the same picture. The caller owns the
    // stream, and opened counts every call, even when an earlier stream is gone.
    std::unique_ptr<CameraStream> open(const CameraDevice&) override
    {
        ++g_fake.opened;
        return std::make_unique<FakeStream>();
    }

private:
    QList<CameraDevice> m_devices;
};

// The tags in the first name show whether the list displays a name as typed or reads it as markup.
const QList<CameraDevice> kTwoCameras = {{"cam0", "Front <b>Camera</b>"}, {"cam1", "USB camera"}};

} // namespace

class CameraTest : public QObject {
    Q_OBJECT

    winImageViewer* main = nullptr;

    // Opens the window through the menu and runs act inside it. The trigger returns only when the
    // window has closed, so act must close it, and whatever follows a call sees the finished
    // state: window gone and camera released.
    void captureCommand(const std::function<void(winCameraCapture*)>& act)
    {
        QVERIFY(whenShown<winCameraCapture>(this, act, [this] { main->FileCameraCapture()->trigger(); }));
        QVERIFY(!winCameraCapture::existing());
        QCOMPARE(g_fake.open, 0); // every close releases the camera
    }

    // Making a row the current one also selects it, as a click would, and the selection is what
    // enables Connect.
    static void selectRow(winCameraCapture* w, int row) { w->List->setCurrentItem(w->List->topLevelItem(row)); }

private slots:
    void initTestCase() { main = TestSupport::freshMainWindow(); }
    void init()
    {
        TestSupport::resetUi();
        // The counts are reset before the new cameras are installed. The picture is 640 by 480 and
        // the document 1024 by 768, so their sizes alone tell which one the main window holds.
        g_fake = FakeState();
        g_fake.nextFrame = TestSupport::pattern(640, 480);
        CameraSystem::install(std::make_unique<FakeCameras>(kTwoCameras));
        main = TestSupport::windowWith(TestSupport::pattern(1024, 768));
    }
    void cleanupTestCase() { CameraSystem::install(nullptr); }

    void form()
    {
        captureCommand([](winCameraCapture* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Zelvin OCR - Camera Capture"));
            QCOMPARE(w->size(), QSize(851, 434));
            QCOMPARE(w->List->headerItem()->text(0), QStringLiteral("Name"));
            QCOMPARE(w->List->topLevelItemCount(), 2);
            QCOMPARE(w->List->topLevelItem(0)->text(0), QStringLiteral("Front <b>Camera</b>")); // as plain text
            QVERIFY(w->List->selectedItems().isEmpty());
            QVERIFY(!w->ConnectButton->isEnabled());
            QVERIFY(!w->btnGetPicture->isEnabled());
            QVERIFY(w->btnCancel->isEnabled());
            QCOMPARE(w->lblStatus->text(), QString());
            // The locks: wider by 100 and taller by 50.
            w->resize(951, 484);
            // The canvas grows both ways and ends at 271 + 660 = 931, which leaves 20 of the 951.
            // The list grows in height only, and the buttons move down, with the two on the right
            // also keeping their distance to the right edge.
            QCOMPARE(w->Canvas1->geometry(), QRect(271, 14, 660, 366));
            QCOMPARE(w->List->geometry(), QRect(20, 14, 239, 416));
            QCOMPARE(w->ConnectButton->geometry(), QRect(20, 442, 239, 29));
            QCOMPARE(w->btnGetPicture->geometry(), QRect(846, 442, 85, 29));
            QCOMPARE(w->btnCancel->geometry(), QRect(774, 442, 60, 29));
            w->btnCancel->click();
        });
        // Opening the window and listing the devices must not open a camera; only Connect does.
        QCOMPARE(g_fake.opened, 0);
    }

    void selectionEnablesConnectAndConnectGetPicture()
    {
        captureCommand([](winCameraCapture* w) {
            selectRow(w, 1);
            QVERIFY(w->ConnectButton->isEnabled());
            QVERIFY(!w->btnGetPicture->isEnabled());
            // Losing the selection disables Connect again, so there is always a chosen row when it
            // is clicked.
            w->List->clearSelection();
            QVERIFY(!w->ConnectButton->isEnabled());
            selectRow(w, 0);
            w->ConnectButton->click();
            QVERIFY(w->btnGetPicture->isEnabled());
            QCOMPARE(g_fake.running, 1);
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
        QCOMPARE(g_fake.running, 0);
    }

    void getPictureMakesTheFrameTheDocument()
    {
        // QImage shares its data until one side is changed, so this copy keeps the old picture
        // whatever happens to the document. It is compared with the undo picture below.
        const QImage before = main->mypict;
        const QString original = main->OriginalFile;
        main->sldZoom->setValue(100);
        captureCommand([](winCameraCapture* w) {
            selectRow(w, 0);
            w->ConnectButton->click();
            w->btnGetPicture->click();
        });
        QCOMPARE(main->ModalResult, 1);
        QCOMPARE(main->mypict.size(), QSize(640, 480));
        QCOMPARE(main->mypict.format(), QImage::Format_ARGB32);
        QCOMPARE(main->mypict, g_fake.nextFrame);
        QCOMPARE(main->UndoMypict, before);
        QCOMPARE(main->ImageWidth, 640);
        QCOMPARE(main->ImageHeight, 480);
        QCOMPARE(main->lblHeightWidth->text(), QStringLiteral("Width: 640, Height: 480"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Zelvin OCR - Image Name = Camera"));
        QCOMPARE(main->sldZoom->value(), 100);
        QCOMPARE(main->Canvas1->ZoomFactor(), 1.0);
        QVERIFY(!main->lblWorking->isVisible());
        // Save is enabled although the frame has no file, and it must reach the file dialog: one
        // recorded call shows that nothing was written silently to the path still held in
        // OriginalFile.
        QVERIFY(main->FileSave()->isEnabled());
        // A frame has no file: Save asks, and the earlier picture's file is not touched.
        QCOMPARE(main->OriginalFile, original);
        main->FileSave()->trigger();
        QCOMPARE(TestSupport::ui().saveCalls.size(), 1);
        QCOMPARE(main->mypict, g_fake.nextFrame);
    }

    void noFrameLeavesTheDocument()
    {
        // Set before Connect, as the stream takes its picture when it starts. The stream still
        // reports a frame, but that frame is null.
        g_fake.nextFrame = QImage();
        const QImage before = main->mypict;
        const QString title = main->windowTitle();
        main->ModalResult = 1; // stale
        captureCommand([](winCameraCapture* w) {
            selectRow(w, 0);
            w->ConnectButton->click();
            w->btnGetPicture->click();
        });
        // Get Picture without a picture counts as no answer: the result is 0, not the 1 left from
        // before, and no message appears.
        QCOMPARE(main->ModalResult, 0);
        QCOMPARE(main->mypict, before);
        QCOMPARE(main->windowTitle(), title);
        QCOMPARE(main->lblHeightWidth->text(), QStringLiteral("Width: 1024, Height: 768"));
        QCOMPARE(TestSupport::ui().messages, QStringList());
        QVERIFY(!main->lblWorking->isVisible());
    }

    void connectTwiceKeepsOneCamera()
    {
        captureCommand([](winCameraCapture* w) {
            selectRow(w, 0);
            w->ConnectButton->click();
            selectRow(w, 1);
            w->ConnectButton->click();
            // Two cameras were opened in all but one exists, so the second Connect released the
            // first. Only the remaining one is running.
            QCOMPARE(g_fake.opened, 2);
            QCOMPARE(g_fake.open, 1);
            QCOMPARE(g_fake.running, 1);
            w->btnCancel->click();
        });
    }

    void minimiseStopsMaximiseStartsRestoreNothing()
    {
        captureCommand([](winCameraCapture* w) {
            // Before Connect nothing happens.
            w->setWindowState(Qt::WindowMinimized);
            // Without a stream both state changes must pass quietly; there is nothing to stop or
            // start yet.
            w->setWindowState(Qt::WindowNoState);
            selectRow(w, 0);
            w->ConnectButton->click();
            QCOMPARE(g_fake.running, 1);
            w->setWindowState(Qt::WindowMinimized);
            QCOMPARE(g_fake.running, 0);
            w->setWindowState(Qt::WindowNoState);
            // Going back to the normal size does not start the camera again after minimising.
            // Maximising does, and the change back from there leaves it running when Cancel closes
            // the window.
            QCOMPARE(g_fake.running, 0);
            w->setWindowState(Qt::WindowMaximized);
            QCOMPARE(g_fake.running, 1);
            w->setWindowState(Qt::WindowNoState);
            w->btnCancel->click();
        });
    }

    void closeBoxStopsAndAnswersNothing()
    {
        const QImage before = main->mypict;
        // A leftover 1 from an earlier answer would look like a picture taken, so the window has
        // to set 0 even when it is closed without a button.
        main->ModalResult = 1;
        captureCommand([](winCameraCapture* w) {
            selectRow(w, 0);
            w->ConnectButton->click();
            w->close();
        });
        QCOMPARE(main->ModalResult, 0);
        QCOMPARE(g_fake.running, 0);
        QCOMPARE(main->mypict, before);
    }

    // With no camera the window says so, as the scanner dialog does, and
    // Cancel still ends it with nothing changed.
    void noCameraIsSaid()
    {
        // Replaces the two cameras from init() before the window opens; the next init() installs
        // them again.
        CameraSystem::install(std::make_unique<FakeCameras>(QList<CameraDevice>()));
        const QImage before = main->mypict;
        captureCommand([](winCameraCapture* w) {
            QCOMPARE(w->List->topLevelItemCount(), 0);
            QCOMPARE(w->lblStatus->text(), QStringLiteral("No camera was found."));
            QVERIFY(w->lblStatus->isVisible());
            QVERIFY(!w->ConnectButton->isEnabled());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
        QCOMPARE(main->mypict, before);
    }

    // The window as it is with Qt's cameras on a machine that has none.
    void qtCamerasWithoutADevice()
    {
        // install() hands back the system that was in place. It is held here and put back on both
        // ways out of the test.
        auto fake = CameraSystem::install(makeQtCameraSystem());
        if (!CameraSystem::instance().devices().isEmpty()) {
            // QSKIP returns from the function at once, so the fake cameras have to be put back
            // before it.
            CameraSystem::install(std::move(fake));
            QSKIP("this machine has a camera");
        }
        captureCommand([](winCameraCapture* w) {
            QCOMPARE(w->List->topLevelItemCount(), 0);
            QCOMPARE(w->lblStatus->text(), QStringLiteral("No camera was found."));
            QVERIFY(!w->ConnectButton->isEnabled());
            w->btnCancel->click();
        });
        QCOMPARE(main->ModalResult, 0);
        CameraSystem::install(std::move(fake));
    }
};

ZELVIN_TEST_MAIN(CameraTest)
#include "tst_camera.moc"
