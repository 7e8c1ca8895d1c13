#include "platform/backgroundwork.h"

#include "platform/inputblocker.h"
#include "platform/programexit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// One long-lived thread: the image library's and the kit's thread teams stay
// warm between commands instead of being made afresh for each.
class Worker {
public:
    ~Worker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Runs job there; done runs on the worker once the job has ended.
    void start(std::function<void()> job)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_job = std::move(job);
        }
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        m_wake.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || m_job; });
                if (m_stop)
                    return;
                job = std::exchange(m_job, nullptr);
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_stop = false;
    std::thread m_thread;
};

Worker& worker()
{
    static Worker w;
    return w;
}

bool g_busy = false;
std::function<void()> g_watcher;

// A window closed while the work runs stays open until it has ended: its
// data may be what the work reads.
class CloseHolder : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        QWidget* window = nullptr;
        if (receiver->isWidgetType())
            window = static_cast<QWidget*>(receiver);
        else if (receiver->isWindowType())
            window = QWidget::find(static_cast<QWindow*>(receiver)->winId());
        if (!window || !window->isWindow())
            return false;
        if (!held.contains(window))
            held.append(window);
        event->ignore();
        return true;
    }

    QList<QPointer<QWidget>> held;
};

// Closes held until the program is back at rest: no command, no work and no
// dialog of one still running. A window closed earlier, from inside the
// command's own event processing, would be deleted under the command.
QList<QPointer<QWidget>> g_heldCloses;
bool g_settling = false;

bool atRest()
{
    return !g_busy && !InputBlocker::active() && QThread::currentThread()->loopLevel() <= 1;
}

void settle()
{
    if (!atRest()) {
        // Rare and short: only while a close waits for a command to end.
        QTimer::singleShot(10, QCoreApplication::instance(), settle);
        return;
    }
    g_settling = false;
    const QList<QPointer<QWidget>> windows = std::exchange(g_heldCloses, {});
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->close();
    }
}

void settleLater()
{
    if (g_settling || g_heldCloses.isEmpty())
        return;
    g_settling = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), settle, Qt::QueuedConnection);
}

bool onTheGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

namespace BackgroundWork {

bool busy()
{
    return g_busy;
}

void runErased(const std::function<void()>& work)
{
    if (!onTheGuiThread() || g_busy) {
        work();
        return;
    }
    std::atomic<bool> ended = false;
    std::exception_ptr failure;
    CloseHolder holder;
    QCoreApplication::instance()->installEventFilter(&holder);
    std::optional<InputBlocker> blocker(std::in_place, InputBlocker::Reach::Everything);
    g_busy = true;
    worker().start([&, watcher = g_watcher] {
        try {
            if (watcher)
                watcher();
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        ended.store(true, std::memory_order_release);
        // Wakes the GUI thread's wait below.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    while (!ended.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Input still queued is dropped before anything may start again.
    blocker.reset();
    g_busy = false;
    QCoreApplication::instance()->removeEventFilter(&holder);

    // Closes asked for meanwhile are made once the command has ended, an exit
    // once it is back in the event loop.
    for (const QPointer<QWidget>& window : std::as_const(holder.held)) {
        if (!g_heldCloses.contains(window))
            g_heldCloses.append(window);
    }
    settleLater();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &ProgramExit::renew, Qt::QueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void setWatcher(std::function<void()> watcher)
{
    g_watcher = std::move(watcher);
}

void onGuiThread(const std::function<void()>& step)
{
    if (onTheGuiThread() || !QCoreApplication::instance())
        step();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), step, Qt::BlockingQueuedConnection);
}

} // namespace BackgroundWork
