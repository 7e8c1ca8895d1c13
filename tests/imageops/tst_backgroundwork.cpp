// Commands whose work runs on the worker thread: the window goes on painting,
// the user's input is dropped, failures and closes leave the document whole.
#include "imageopstest.h"

#include "platform/backgroundwork.h"
#include "platform/errors.h"
#include "platform/programexit.h"
#include "platform/scriptedui.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <new>
#include <stdexcept>

using namespace ImageOpsTest;

namespace {

// A work held until the GUI thread lets it go. While it is held, the GUI
// side runs `first` on its first turn and `last` a few turns later, so that
// whatever `first` queued has been delivered by then.
class HeldWork {
public:
    HeldWork(std::function<void()> first, std::function<void()> last)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, first, last] {
            if (!m_started)
                return;
            ++m_turns;
            if (m_turns == 1 && first)
                first();
            if (m_turns == 4) {
                if (last)
                    last();
                m_timer.stop();
                m_released = true;
            }
        });
        m_timer.start();
    }

    // Called by the work.
    void hold()
    {
        workThread = QThread::currentThreadId();
        m_started = true;
        const QDeadlineTimer deadline(20000);
        while (!m_released && !deadline.hasExpired())
            QThread::msleep(1);
    }

    bool ranItsCourse() const { return m_released; }

    std::atomic<Qt::HANDLE> workThread = nullptr;

private:
    QTimer m_timer;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_released = false;
    int m_turns = 0;
};

// Closed as File > Exit closes it, or through the window system as a window
// manager's close box does.
void closeWindow(QWidget* window, bool byWindowSystem)
{
    if (byWindowSystem)
        window->windowHandle()->close();
    else
        window->close();
}

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

ImageCommand heldInverting(HeldWork& held)
{
    ImageCommand c;
    c.background = true;
    c.apply = [&held](const QImage& p) {
        held.hold();
        return inverted(p);
    };
    return c;
}

enum class Failure { User, Memory, Library };

[[noreturn]] void fail(Failure failure)
{
    switch (failure) {
    case Failure::User: throw UserError(QStringLiteral("The work refused."));
    case Failure::Memory: throw std::bad_alloc();
    case Failure::Library: throw std::runtime_error("the library gave up");
    }
    std::abort();
}

// A fresh event loop's answer: -1 once the program has been told to end.
int freshLoopRuns()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    return loop.exec();
}

} // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::resetUi(); }

    void resultAndFailureComeBackToTheCaller()
    {
        const Qt::HANDLE gui = QThread::currentThreadId();
        Qt::HANDLE ranOn = gui;
        const int value = BackgroundWork::run([&] {
            ranOn = QThread::currentThreadId();
            return 42;
        });
        QCOMPARE(value, 42);
        QVERIFY(ranOn != gui);
        QVERIFY(!BackgroundWork::busy());
        // The failure keeps its type, so the command's report is the one it always gave.
        QVERIFY_THROWS_EXCEPTION(UserError, BackgroundWork::run([] { fail(Failure::User); }));
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, BackgroundWork::run([] { fail(Failure::Memory); }));
        // A work that asks for work itself does it in place, on its own thread.
        Qt::HANDLE inner = gui;
        BackgroundWork::run([&] { BackgroundWork::run([&] { inner = QThread::currentThreadId(); }); });
        QVERIFY(inner != gui);
    }

    // A work started from a dialog (hiding a message from its OK) holds the
    // dialog's input too: a second OK pressed meanwhile never runs.
    void dialogInputDuringTheWorkIsDropped()
    {
        QDialog dialog;
        dialog.setModal(true);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->resize(80, 30);
        int pressed = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        const auto click = [&] {
            const QPointF at(10, 10);
            QCoreApplication::postEvent(ok, new QMouseEvent(QEvent::MouseButtonPress, at, ok->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(ok, new QMouseEvent(QEvent::MouseButtonRelease, at, ok->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        };
        HeldWork held(click, {});
        BackgroundWork::run([&] { held.hold(); });
        QCoreApplication::processEvents();
        QVERIFY(held.ranItsCourse());
        QCOMPARE(pressed, 0);
        click();
        QCoreApplication::processEvents();
        QCOMPARE(pressed, 1);
    }

    void inputDuringTheWorkIsDropped_data()
    {
        addInputRows();
    }

    // The window repaints and shows the busy label while the work runs on
    // its own thread; what the user gives meanwhile never runs.
    void inputDuringTheWorkIsDropped()
    {
        QFETCH(Input, input);
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        const PaintCounter canvas(w->Canvas1);
        bool busyShown = false;
        int paintsBefore = 0;
        int paintsDuring = 0;
        HeldWork held(
            [&] {
                busyShown = w->lblWorking->isVisible();
                give(w, input);
                paintsBefore = canvas.paints;
                w->Canvas1->update();
            },
            [&] { paintsDuring = canvas.paints - paintsBefore; });
        QVERIFY(runImageCommand(*w, heldInverting(held)));
        QCoreApplication::processEvents(); // anything left in the queue would run now

        QVERIFY(held.ranItsCourse());
        QVERIFY(held.workThread != QThread::currentThreadId());
        QVERIFY(busyShown);
        QVERIFY(paintsDuring > 0);
        QVERIFY(!w->lblWorking->isVisible());
        QVERIFY(samePixels(w->mypict, inverted(picture)));
        QVERIFY(samePixels(w->UndoMypict, picture));
        QCOMPARE(w->sldZoom->value(), 150);
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    // A menu command reached meanwhile (by a shortcut the filter let through,
    // say) does not start: one Negative, not two.
    void noSecondCommandStartsMeanwhile()
    {
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        HeldWork held([&] { trigger(w, QStringLiteral("ImageNegative")); }, {});
        QVERIFY(runImageCommand(*w, heldInverting(held)));
        QVERIFY(samePixels(w->mypict, inverted(picture)));
        QVERIFY(samePixels(w->UndoMypict, picture));
        QVERIFY(TestSupport::ui().messages.isEmpty());
    }

    void failureInTheWorkRestoresAndReports_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::newRow("refused") << Failure::User;
        QTest::newRow("out of memory") << Failure::Memory;
        QTest::newRow("library failure") << Failure::Library;
    }

    // The document, the view and the report are those of the same failure
    // in a command that does its work in place.
    void failureInTheWorkRestoresAndReports()
    {
        QFETCH(Failure, failure);
        const QImage picture = pattern(12, 9);
        const auto run = [&](bool background) {
            winImageViewer* w = activeWindowWith(picture);
            HeldWork held({}, {});
            ImageCommand c;
            c.background = background;
            c.recordSize = true;
            c.apply = [&held, background, failure](const QImage&) -> QImage {
                if (background)
                    held.hold();
                fail(failure);
            };
            TestSupport::resetUi();
            runImageCommand(*w, c);
            QVERIFY(samePixels(w->mypict, picture));
            QCOMPARE(w->ImageWidth, qint64(12));
            QVERIFY(!w->lblWorking->isVisible());
            QCOMPARE(TestSupport::ui().messages.size(), 1);
        };
        run(false);
        const QStringList inPlace = TestSupport::ui().messages;
        run(true);
        QCOMPARE(TestSupport::ui().messages, inPlace);
    }

    // An exit asked for while the work runs (a termination signal) is made
    // once the work has ended, not under it.
    void exitAskedMeanwhileWaitsForTheWork()
    {
        const QImage picture = pattern(12, 9);
        winImageViewer* w = activeWindowWith(picture);
        int loopDuring = 0;
        HeldWork held([] { ProgramExit::request(0); }, [&] { loopDuring = freshLoopRuns(); });
        QVERIFY(runImageCommand(*w, heldInverting(held)));
        QCOMPARE(loopDuring, 7);
        QVERIFY(samePixels(w->mypict, inverted(picture)));
        QCoreApplication::processEvents();
        QCOMPARE(freshLoopRuns(), -1);
        QCOMPARE(ProgramExit::takeRequest(), std::optional<int>(0));
    }

    void closingDuringTheWorkLosesNothing_data()
    {
        QTest::addColumn<bool>("byWindowSystem");
        QTest::newRow("File > Exit's close") << false;
        QTest::newRow("window manager's close") << true;
    }

    // The window stays until the command has ended with its result on view
    // (its closing message is shown over the new document); then it closes
    // and the program is asked to end.
    void closingDuringTheWorkLosesNothing()
    {
        QFETCH(bool, byWindowSystem);
        const QImage picture = pattern(12, 9);
        QPointer<winImageViewer> w = activeWindowWith(picture);
        bool openDuring = false;
        HeldWork held(
            [&] { closeWindow(w, byWindowSystem); },
            [&] { openDuring = w->isVisible(); });
        ImageCommand c = heldInverting(held);
        c.doneMessage = QStringLiteral("Done.");
        auto watching = std::make_unique<TestSupport::WatchingUi>(
            [&] { return w && w->isVisible() && samePixels(w->mypict, inverted(picture)); });
        const QList<bool>& seen = watching->seen;
        std::unique_ptr<Ui> previous = Ui::install(std::move(watching));
        QVERIFY(runImageCommand(*w, c));
        const QList<bool> seenThen = seen;
        Ui::install(std::move(previous));
        QVERIFY(openDuring);
        QCOMPARE(seenThen, QList<bool>{true});
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(ProgramExit::takeRequest(), std::optional<int>(0));
    }

    void closeWaitsForTheWholeMenuCommand_data() { closingDuringTheWorkLosesNothing_data(); }

    // A menu command goes on after its work (the input queued meanwhile is
    // taken from the queue, delivering what else was pending): the window
    // closes only once the command has returned, never from inside it, where
    // it would be deleted under the running command.
    void closeWaitsForTheWholeMenuCommand()
    {
        QFETCH(bool, byWindowSystem);
        const QImage picture = pattern(12, 9);
        QPointer<winImageViewer> w = activeWindowWith(picture);
        HeldWork held(
            [&] { closeWindow(w, byWindowSystem); },
            {});
        QVERIFY(w->runCommand([&] { runImageCommand(*w, heldInverting(held)); }, QString()));
        QVERIFY(held.ranItsCourse());
        QVERIFY(w && w->isVisible());
        QVERIFY(samePixels(w->mypict, inverted(picture)));
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(ProgramExit::takeRequest(), std::optional<int>(0));
    }
};

ZELVIN_TEST_MAIN(BackgroundWorkTest)
#include "tst_backgroundwork.moc"
