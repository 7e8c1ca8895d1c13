// Splitting work over the cores: the helper threads are the same from one
// call to the next, a band may split its own work again, and a call made while
// every helper is busy still ends.
#include "kit/kitparallel.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Threads that ever ran a band: a thread's first band counts it. (Not
// told apart by address or id: a new thread may get those of an ended one.)
std::atomic<int> g_threads{0};

struct ThreadMark {
    ThreadMark() { g_threads++; }
};

void noteThread()
{
    thread_local ThreadMark mark;
    (void)mark;
}

} // namespace

class ParallelTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        KitParallel::SetThreadLimit(0);
    }

    // Forty calls of four threads each run on a few long-lived threads, not
    // on three new ones a call.
    void helpersAreKeptBetweenCalls()
    {
        g_threads = 0;
        noteThread(); // this thread, counted before the calls
        for (int call = 0; call < 40; ++call) {
            KitParallel::ForBands(8, 4, 1, [](int, int) {
                noteThread();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
        }
        QVERIFY2(g_threads.load() > 1, "no band ever ran on a helper");
        QVERIFY2(g_threads.load() <= std::max(4, QThread::idealThreadCount()) + 1,
                 qPrintable(QString::number(g_threads.load()) + QStringLiteral(" threads")));
    }

    // Every band of an outer call splits its rows again.
    void nestedCallsEnd()
    {
        std::vector<std::atomic<int>> seen(64 * 100);
        KitParallel::ForBands(64, 8, 1, [&](int b, int e) {
            for (int outer = b; outer < e; ++outer) {
                KitParallel::ForBands(100, 8, 3, [&](int ib, int ie) {
                    for (int i = ib; i < ie; ++i)
                        seen[std::size_t(outer * 100 + i)]++;
                });
            }
        });
        for (const std::atomic<int>& n : seen)
            QCOMPARE(n.load(), 1);
    }

    // While another thread's call holds every helper, a call does its bands
    // on its own thread.
    void aBusyPoolHoldsNoCallUp()
    {
        std::atomic<bool> release{false};
        std::atomic<int> holding{0};
        const int helpers = QThread::idealThreadCount();
        std::thread other([&] {
            KitParallel::ForBands(helpers * 4, helpers * 4, 1, [&](int, int) {
                holding++;
                while (!release.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(holding.load() >= std::min(helpers, 2), 30000);
        std::vector<std::atomic<int>> seen(500);
        KitParallel::ForBands(500, 8, 1, [&](int b, int e) {
            for (int i = b; i < e; ++i)
                seen[std::size_t(i)]++;
        });
        release.store(true);
        other.join();
        for (const std::atomic<int>& n : seen)
            QCOMPARE(n.load(), 1);
    }
};

QTEST_APPLESS_MAIN(ParallelTest)
#include "tst_parallel.moc"
