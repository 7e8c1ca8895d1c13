#include "kit/kitparallel.h"

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace KitParallel {
namespace {

std::atomic<int> g_limit{0};

int coreCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}

} // namespace

void SetThreadLimit(int threads)
{
    g_limit.store(std::max(0, threads));
}

int ThreadLimit()
{
    return g_limit.load();
}

int ResolveThreads(int requested)
{
    int n = coreCount();
    const int limit = g_limit.load();
    if (limit > 0)
        n = std::min(n, limit);
    if (requested > 0)
        n = std::min(n, requested);
    return std::max(1, n);
}

int GrainForWidth(int width, long long pixelsPerBand)
{
    if (width <= 0)
        return 1;
    return static_cast<int>(std::max<long long>(1, pixelsPerBand / width));
}

namespace {

// The kit's helper threads: one pool of its own, made on first use and kept,
// threads included, as long as the process runs. Not Qt's global pool: a
// command's work may itself run on a thread of that one, and its other users
// must not keep the kit's bands waiting. Its threads never expire and it is
// never destroyed, so nothing waits for it at exit: idle threads end with the
// process.
QThreadPool& helpers()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("kit"));
        p->setMaxThreadCount(coreCount());
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// One ForBands call, shared with its helpers: a helper that starts late, once
// every band is taken, may still look at it after the call has returned.
struct Call {
    const std::function<void(int, int)>* body = nullptr;
    int count = 0;
    int grain = 1;
    int bands = 0;
    std::atomic<int> next{0};
    std::atomic<int> working{0}; // helpers between their arrival and their leaving
    std::mutex lock;
    std::condition_variable idle;
    std::exception_ptr failure;

    void takeBands()
    {
        for (;;) {
            const int band = next.fetch_add(1);
            if (band >= bands)
                return;
            const int begin = band * grain;
            try {
                (*body)(begin, std::min(count, begin + grain));
            } catch (...) {
                const std::lock_guard<std::mutex> guard(lock);
                if (!failure)
                    failure = std::current_exception();
                next.store(bands); // the others stop taking new bands
                return;
            }
        }
    }
};

} // namespace

void ForBands(int count, int threads, int grain, const std::function<void(int, int)>& body)
{
    if (count <= 0)
        return;
    grain = std::max(1, grain);
    const int bands = (count + grain - 1) / grain;
    threads = std::max(1, std::min(threads, bands));
    if (threads == 1) {
        body(0, count);
        return;
    }

    auto call = std::make_shared<Call>();
    call->body = &body;
    call->count = count;
    call->grain = grain;
    call->bands = bands;
    // Helpers only on threads free at once: none is queued, so a band that
    // calls ForBands again (or a call made while the pool is busy) never
    // waits for a thread; this thread then takes the bands itself.
    for (int i = 1; i < threads; ++i) {
        const bool started = helpers().tryStart([call] {
            // Counted before a band is taken: a helper that has one is waited for.
            call->working.fetch_add(1);
            call->takeBands();
            if (call->working.fetch_sub(1) == 1) {
                const std::lock_guard<std::mutex> guard(call->lock);
                call->idle.notify_all();
            }
        });
        if (!started)
            break;
    }
    call->takeBands();
    std::unique_lock<std::mutex> wait(call->lock);
    call->idle.wait(wait, [&] { return call->working.load() == 0; });
    if (call->failure)
        std::rethrow_exception(call->failure);
}

} // namespace KitParallel
