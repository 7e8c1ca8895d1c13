#include "platform/picturememory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/mman.h>

namespace PictureMemory {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// A freed block is kept this long for the next picture, then goes back.
constexpr auto kKeep = std::chrono::seconds(2);
// The pictures of one command: the library's cache, the result, one more.
constexpr std::size_t kMaxSpares = 3;
// Blocks given out at once; beyond that, requests go to malloc.
constexpr int kSlots = 32;

struct Spare {
    void* block;
    std::size_t length;
    Clock::time_point since;
};

struct State {
    // Blocks given out, found without a lock: every free of the library
    // passes here. A block's length is written before its pointer is published.
    std::atomic<void*> live[kSlots] = {};
    std::size_t length[kSlots] = {};
    std::atomic<bool> spent[kSlots] = {};
    std::mutex mutex; // the slots' claiming, the spares and the reaper
    std::condition_variable wake;
    std::vector<Spare> spares;
    bool reaping = false;
};

// Never destroyed: the reaper and the library's last frees may outlive statics.
State& state()
{
    static State* s = new State;
    return *s;
}

int slotOf(const void* block)
{
    if (!block)
        return -1;
    State& s = state();
    for (int i = 0; i < kSlots; ++i) {
        if (s.live[i].load(std::memory_order_acquire) == block)
            return i;
    }
    return -1;
}

// A fresh mapping on a huge-page boundary, asked to come in huge pages.
void* mapFresh(std::size_t length)
{
    void* raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = aligned + length;
    const uintptr_t end = start + length + kHugePage;
    if (end > tail)
        munmap(reinterpret_cast<void*>(tail), end - tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void unmapAll(const std::vector<Spare>& spares)
{
    for (const Spare& spare : spares)
        munmap(spare.block, spare.length);
}

// Gives back the spares nobody took within kKeep; ends when none is left.
void reap()
{
    State& s = state();
    std::unique_lock lock(s.mutex);
    while (!s.spares.empty()) {
        Clock::time_point oldest = Clock::time_point::max();
        for (const Spare& spare : s.spares)
            oldest = std::min(oldest, spare.since);
        s.wake.wait_until(lock, oldest + kKeep);
        const Clock::time_point now = Clock::now();
        std::vector<Spare> expired;
        for (auto it = s.spares.begin(); it != s.spares.end();) {
            if (now - it->since >= kKeep) {
                expired.push_back(*it);
                it = s.spares.erase(it);
            } else {
                ++it;
            }
        }
        lock.unlock();
        unmapAll(expired);
        lock.lock();
    }
    s.reaping = false;
}

void releasePicture(void* block)
{
    release(block);
}

} // namespace

void* acquire(std::size_t bytes)
{
    if (bytes < kLarge || bytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    const std::size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    State& s = state();
    std::vector<Spare> unused;
    int slot = -1;
    {
        std::lock_guard lock(s.mutex);
        for (int i = 0; i < kSlots && slot < 0; ++i) {
            if (!s.live[i].load(std::memory_order_relaxed))
                slot = i;
        }
        if (slot < 0)
            return nullptr;
        // The smallest spare that fits without wasting more than the request.
        auto best = s.spares.end();
        for (auto it = s.spares.begin(); it != s.spares.end(); ++it) {
            if (it->length >= length && it->length / 2 <= length && (best == s.spares.end() || it->length < best->length))
                best = it;
        }
        if (best != s.spares.end()) {
            void* block = best->block;
            // Pages past the request stay resident if kept with the block,
            // and nobody would use them: they go back to the system.
            if (best->length > length)
                munmap(static_cast<char*>(block) + length, best->length - length);
            s.length[slot] = length;
            s.spares.erase(best);
            s.live[slot].store(block, std::memory_order_release);
            return block;
        }
        // None fits: the spares go back before new memory is mapped, so that
        // they never add to what the process needs. The slot stays claimed by
        // a placeholder no block can equal while the mapping is made unlocked.
        unused.swap(s.spares);
        s.live[slot].store(reinterpret_cast<void*>(uintptr_t(1)), std::memory_order_relaxed);
    }
    unmapAll(unused);
    void* block = mapFresh(length);
    std::lock_guard lock(s.mutex);
    s.length[slot] = block ? length : 0;
    s.live[slot].store(block, std::memory_order_release);
    return block;
}

bool release(void* block)
{
    const int slot = slotOf(block);
    if (slot < 0)
        return false;
    State& s = state();
    std::vector<Spare> dropped;
    {
        std::lock_guard lock(s.mutex);
        const Spare freed{block, s.length[slot], Clock::now()};
        s.live[slot].store(nullptr, std::memory_order_release);
        if (s.spent[slot].exchange(false)) {
            dropped.push_back(freed);
        } else {
            s.spares.push_back(freed);
        }
        while (s.spares.size() > kMaxSpares) {
            dropped.push_back(s.spares.front());
            s.spares.erase(s.spares.begin());
        }
        if (!s.reaping && !s.spares.empty()) {
            s.reaping = true;
            std::thread(reap).detach();
        }
    }
    unmapAll(dropped);
    return true;
}

void spent(const void* inside)
{
    // The library hands out its pixels a small header into the block.
    State& s = state();
    const auto at = reinterpret_cast<uintptr_t>(inside);
    for (int i = 0; i < kSlots; ++i) {
        const auto block = reinterpret_cast<uintptr_t>(s.live[i].load(std::memory_order_acquire));
        if (block > 1 && at >= block && at - block < s.length[i]) {
            s.spent[i].store(true);
            return;
        }
    }
}

std::size_t capacity(const void* block)
{
    const int slot = slotOf(block);
    return slot < 0 ? 0 : state().length[slot];
}

QImage newPicture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (bytes < kLarge)
        return QImage(width, height, QImage::Format_ARGB32);
    void* block = acquire(bytes);
    if (!block)
        return QImage();
    QImage picture(static_cast<uchar*>(block), width, height, qsizetype(width) * 4, QImage::Format_ARGB32,
                   releasePicture, block);
    if (picture.isNull())
        release(block);
    return picture;
}

std::size_t spareBytes()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::size_t bytes = 0;
    for (const Spare& spare : s.spares)
        bytes += spare.length;
    return bytes;
}

void releaseSpares()
{
    State& s = state();
    std::vector<Spare> spares;
    {
        std::lock_guard lock(s.mutex);
        spares.swap(s.spares);
        s.wake.notify_all();
    }
    unmapAll(spares);
}

} // namespace PictureMemory
