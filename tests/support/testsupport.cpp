/*
 * Runs the test programs under the real application object and gives them main windows, pictures
 * and a view of background work. run() must come first: it installs the scripted Ui that ui() and
 * resetUi() reach through a plain pointer. Tests then make windows with freshMainWindow() or
 * windowWith(), each call deleting the window before it. A WorkWatch holds each work on its worker
 * thread while a timer on the GUI thread looks at the window, then releases it.
 */
#include "testsupport.h"

#include "app/startup.h"
#include "app/winimageviewer.h"
#include "canvas/customcanvas.h"
#include "platform/backgroundwork.h"
#include "platform/imagelibrary.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace TestSupport {
namespace {
// Not owned: Ui::install takes the object over, and run() keeps this pointer to it. Null until
// run() has set it.
ScriptedUi* g_ui = nullptr;
}

bool busyLabelShows()
{
    const winImageViewer* w = SharedInstance<winImageViewer>::existing();
    return w && w->lblWorking->isVisible();
}

// Shared by two threads. Only the two atomics cross between them; the counters, the timer and the
// list belong to the GUI thread alone.
struct WorkWatch::State : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Only counts; returning false lets the canvas handle the event as usual.
        return false;
    }

    QPointer<winImageViewer> window;
    Qt::HANDLE guiThread = nullptr;
    QTimer timer;
    int paints = 0;
    int paintsAtStart = 0;
    int turns = 0;
    QList<Seen> seen;
    // Set by the worker when a work starts; cleared by the GUI side to let it go.
    std::atomic<bool> holding = false;
    std::atomic<bool> offGuiThread = false;
};

WorkWatch::WorkWatch(winImageViewer* window) : m_state(std::make_unique<State>())
{
    State& state = *m_state;
    state.window = window;
    state.guiThread = QThread::currentThreadId();
    window->Canvas1->installEventFilter(&state);
    state.timer.setInterval(5);
    // Runs on the GUI thread every 5 ms and acts only while a work is held. Turn 1 notes the state
    // and posts the click, turn 4 counts the paints and lets the work go, so the event loop has
    // three intervals in which to deliver the click and repaint.
    QObject::connect(&state.timer, &QTimer::timeout, &state, [&state] {
        if (!state.holding.load())
            return;
        winImageViewer* w = state.window;
        ++state.turns;
        if (state.turns == 1) {
            state.seen.append({state.offGuiThread.load(), w && w->lblWorking->isVisible(), 0});
            if (w) {
                const QPointF at(10, 10);
                const QPointF global = w->btnSet1to1->mapToGlobal(at);
                QCoreApplication::postEvent(w->btnSet1to1, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(w->btnSet1to1, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                           Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                w->Canvas1->update();
            }
            // update() only schedules a paint, so the one asked for above comes after this mark
            // and is counted.
            state.paintsAtStart = state.paints;
        } else if (state.turns == 4) {
            state.seen.last().paints = state.paints - state.paintsAtStart;
            state.turns = 0;
            state.holding.store(false);
        }
    });
    state.timer.start();
    // Works end before their run returns, so no work outlives the watch.
    BackgroundWork::setWatcher([state = m_state.get()] {
        // Runs where the work runs. The thread result is stored before holding, so a timer turn
        // that sees holding set reads the result of this work and not of the last.
        state->offGuiThread.store(QThread::currentThreadId() != state->guiThread);
        state->holding.store(true);
        // Ends the wait after 20 seconds if the GUI thread never gets to its fourth turn, so a
        // blocked event loop fails the test instead of hanging it.
        const QDeadlineTimer deadline(20000);
        while (state->holding.load() && !deadline.hasExpired())
            QThread::msleep(1);
    });
}

WorkWatch::~WorkWatch()
{
    // The watcher holds a plain pointer to the state, so it has to go before the state does. The
    // window may have been deleted meanwhile, which the QPointer shows.
    BackgroundWork::setWatcher({});
    if (m_state->window)
        m_state->window->Canvas1->removeEventFilter(m_state.get());
}

QList<WorkWatch::Seen> WorkWatch::works() const
{
    return m_state->seen;
}

bool WorkWatch::allRanInTheBackground() const
{
    // True for an empty list as well, so a test that expects work to have run should also look at
    // works().
    return std::all_of(m_state->seen.cbegin(), m_state->seen.cend(),
                       [](const Seen& seen) { return seen.offGuiThread && seen.busyLabel && seen.paints > 0; });
}

ScriptedUi& ui()
{
    return *g_ui;
}

void resetUi()
{
    *g_ui = ScriptedUi();
}

winImageViewer* freshMainWindow(const QStringList& arguments)
{
    // Deleted, not closed: closing the main window ends the program's event
    // loop, and a pending exit would make every later modal dialog return at once.
    delete SharedInstance<winImageViewer>::existing();
    // Set before the window is made, because the new window reads them as its command line.
    App()->documentArguments = arguments;
    return winImageViewer::instance();
}

winImageViewer* windowWith(const QImage& picture)
{
    winImageViewer* w = freshMainWindow();
    w->mypict = picture;
    w->recordPictureSize();
    w->ImageIsLoaded();
    w->UpdateScrollbars();
    return w;
}

QImage filled(int width, int height, QRgb color)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

QImage coordinatePicture(int width, int height)
{
    // For example, x = 300 and y = 260 give red 44, green 1 and blue 4. Columns stay distinct up
    // to 65535, while rows repeat after 256.
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x % 256, x / 256, y % 256));
    return picture;
}

QImage pattern(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    // A fixed start value and wrapping unsigned arithmetic give the same picture at each call, so
    // a test can build it again and compare. The shifts take the high bits: 0 to 31, 0 to 127 and
    // 0 to 15.
    quint32 seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb((x * 37 + (seed >> 27)) % 256, (y * 53 + (seed >> 25)) % 256,
                                        (x * y + (seed >> 28)) % 256));
        }
    }
    return picture;
}

QByteArray encoded(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, quality))
        qFatal("cannot encode test picture as %s", format);
    return bytes;
}

QString writePicture(const QString& path, const QImage& picture)
{
    if (!picture.save(path))
        qFatal("cannot write test picture %s", qPrintable(path));
    return path;
}

int run(int argc, char** argv, QObject* test, bool callsImageLibrary)
{
    // Qt reads the variable while the application object is constructed, so it must be set before
    // that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZelvinOCR app(argc, argv);
    auto scripted = std::make_unique<ScriptedUi>();
    g_ui = scripted.get();
    Ui::install(std::move(scripted));
    Startup::_EarlyStartup(app, argv[0]);
    if (callsImageLibrary)
        ImageLibrary::instance();
    const int rc = QTest::qExec(test, argc, argv);
    // A widget must not outlive the application object, which goes at the end of this function.
    if (winImageViewer* window = SharedInstance<winImageViewer>::existing())
        delete window;
    return rc;
}

QStringList menuOutline(QMenuBar* bar)
{
    QStringList lines;
    for (QAction* menuAction : bar->actions()) {
        lines << menuAction->objectName() + " " + menuAction->text();
        for (QAction* item : menuAction->menu()->actions()) {
            QString line = "  " + item->objectName() + " " + (item->isSeparator() ? "-" : item->text());
            if (!item->shortcut().isEmpty())
                line += " " + item->shortcut().toString(QKeySequence::PortableText);
            if (!item->isVisible())
                line += " hidden";
            lines << line;
        }
    }
    return lines;
}

} // namespace TestSupport
