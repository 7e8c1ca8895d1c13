#include "kit/kitparallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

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

    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (;;) {
            const int band = next.fetch_add(1);
            if (band >= bands)
                return;
            const int begin = band * grain;
            const int end = std::min(count, begin + grain);
            try {
                body(begin, end);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
                next.store(bands); // the others stop taking new bands
                return;
            }
        }
    };

    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back(work);
    } catch (...) {
        // Fewer threads than asked for: the ones that started, and this one, do the work.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace KitParallel
