/*
 * Turns termination signals into an ordinary exit request. The handler only writes a byte to a
 * socket pair; a notifier in the event loop reads it and calls ProgramExit::request, which a
 * handler could not safely do. install() needs the application object, which owns the notifier.
 * reassert() puts back dispositions that other code has changed, and a Kept object repeats that
 * from its own thread while it lives.
 */
#include "platform/terminationsignals.h"

#include "platform/logging.h"
#include "platform/programexit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <csignal>
#include <mutex>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace TerminationSignals {
namespace {

// [0] is written by the handler, [1] read by the event loop.
int g_sockets[2] = {-1, -1};

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onSignal(int number)
{
    // Only async-signal-safe calls here: one byte into the socket. A full
    // socket already holds a wake-up, so a failed write loses nothing.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
    // The interrupted code may be about to read errno, which write can change.
    errno = savedErrno;
}

// The program's own dispositions of the signals that reassert() keeps.
constexpr int kKept[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};
std::mutex g_ownMutex;
bool g_ownRecorded = false;
struct sigaction g_own[std::size(kKept)];

// With g_ownMutex held.
void recordOwn()
{
    for (size_t i = 0; i < std::size(kKept); ++i) {
        if (kKept[i] == SIGPIPE) {
            // Recorded as ignored whatever its present disposition, so reassert() imposes that.
            g_own[i] = {};
            g_own[i].sa_handler = SIG_IGN;
            sigemptyset(&g_own[i].sa_mask);
        } else {
            ::sigaction(kKept[i], nullptr, &g_own[i]);
        }
    }
    g_ownRecorded = true;
}

void drain(int socket)
{
    char bytes[16];
    // The socket is non-blocking, so read fails once it is empty; signals that arrive together end
    // in one request.
    while (::read(socket, bytes, sizeof bytes) > 0) {
    }
}

} // namespace

void install()
{
    if (g_sockets[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_sockets) != 0) {
        qCWarning(lcApp) << "No socket for termination signals; they end the program at once";
        return;
    }
    auto* notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [](QSocketDescriptor socket) {
        drain(socket);
        qCInfo(lcApp) << "Ending on a termination signal";
        ProgramExit::request(0);
    });

    // The sockets exist before any handler is set, so onSignal never writes to -1.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        struct sigaction previous = {};
        // A signal already ignored stays ignored, as nohup arranges for SIGHUP.
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
    const std::lock_guard lock(g_ownMutex);
    recordOwn();
}

void reassert()
{
    const std::lock_guard lock(g_ownMutex);
    // Without install(), the dispositions found at the first call count as the program's own.
    if (!g_ownRecorded)
        recordOwn();
    for (size_t i = 0; i < std::size(kKept); ++i) {
        struct sigaction now = {};
        if (::sigaction(kKept[i], nullptr, &now) == 0 && now.sa_handler == g_own[i].sa_handler)
            continue;
        ::sigaction(kKept[i], &g_own[i], nullptr);
    }
}

struct Kept::Watch {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

Kept::Kept()
    : m_watch(std::make_unique<Watch>())
{
    reassert();
    // The raw pointer stays valid: the destructor joins the thread before m_watch goes.
    m_watch->thread = std::thread([watch = m_watch.get()] {
        std::unique_lock lock(watch->mutex);
        // False means 20 ms passed with done still unset, so another round is due.
        while (!watch->wake.wait_for(lock, std::chrono::milliseconds(20), [watch] { return watch->done; }))
            reassert();
    });
}

Kept::~Kept()
{
    {
        const std::lock_guard lock(m_watch->mutex);
        m_watch->done = true;
    }
    m_watch->wake.notify_one();
    m_watch->thread.join();
    // Catches a change made after the thread's last round.
    reassert();
}

} // namespace TerminationSignals
