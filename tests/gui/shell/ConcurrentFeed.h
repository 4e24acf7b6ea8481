// Data that arrive on a thread of their own while the user-interface thread saves: a feeder thread that
// hands datasets over at its own pace, and tracking contents whose pool holds few datasets, so that a
// capture's pool overflows within a sequence as a long one's does.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "common/sys/CriticalSection.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/StdDocContents.h"

namespace shelltest {

// A pool that keeps the newest `capacity` datasets: each one past it drops the oldest, as the full pool of a
// long capture does. onDrop receives the id (the timestamp's date field) of each dataset dropped so; it runs
// on the thread that adds. onLook runs each time the program asks whether the contents are empty, before the
// answer: a road that goes on after a capture's stop looks at the capture before it clears or replaces it, so
// that what arrives by then is there to see.
class SmallPoolContents : public StdDocContents {
public:
    SmallPoolContents(int capacity, std::function<void(uint32_t)> onDrop,
                      std::function<void()> onLook = nullptr)
        : capacity_(capacity), onDrop_(std::move(onDrop)), onLook_(std::move(onLook)), work_(POOL_RECORDS)
    {}

    bool isEmpty() override
    {
        if (onLook_)
            onLook_();
        return StdDocContents::isEmpty();
    }

    void addDataset(const StdDataset& src) override
    {
        StdDocContents::addDataset(src);
        // Told once the contents' lock is left: onDrop may wait for a lock of the caller's.
        std::vector<uint32_t> dropped;
        {
            std::lock_guard<CriticalSection> hold(dropLock_);
            dropped.swap(dropped_);
        }
        if (onDrop_) {
            for (const uint32_t id : dropped)
                onDrop_(id);
        }
    }

    // Runs under the contents' lock, which the add holds: the drop is one step with the add, as the full
    // pool's own is.
    void putToPool(const StdDataset& ds) override
    {
        StdDocContents::putToPool(ds);
        uint64_t front = 0;
        int count = 0;
        StdDocContents::getPoolRange(front, count);
        if (count <= capacity_)
            return;
        const uint64_t last = front + static_cast<uint64_t>(count - capacity_) - 1;
        for (uint64_t seq = front; seq <= last; ++seq) {
            if (peekPooled(work_, seq)) {
                std::lock_guard<CriticalSection> hold(dropLock_);
                dropped_.push_back(work_.getTimestamp().date);
            }
        }
        StdDocContents::dropPooledThrough(last);
    }

    int capacity() const { return capacity_; }

private:
    int capacity_;
    std::function<void(uint32_t)> onDrop_;
    std::function<void()> onLook_;
    StdDataset work_;
    CriticalSection dropLock_;
    std::vector<uint32_t> dropped_;  // by adds whose onDrop has not run yet
};

// Calls feed() over and over on a thread of its own, with a pause of a random length (seeded, but the pace
// is the machine's) between calls, until stopped. feed() takes what locks it needs.
class DataFeeder {
public:
    DataFeeder(std::function<void(std::mt19937_64&)> feed, uint64_t seed, int minPauseUs, int maxPauseUs)
        : feed_(std::move(feed)), rng_(seed), minPauseUs_(minPauseUs), maxPauseUs_(maxPauseUs)
    {
        thread_ = std::thread([this] { run(); });
    }
    ~DataFeeder() { stop(); }
    DataFeeder(const DataFeeder&) = delete;
    DataFeeder& operator=(const DataFeeder&) = delete;

    void stop()
    {
        running_.store(false);
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        while (running_.load()) {
            feed_(rng_);
            const int span = maxPauseUs_ - minPauseUs_ + 1;
            const int pause =
                minPauseUs_ + static_cast<int>(rng_() % static_cast<uint64_t>(span > 0 ? span : 1));
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
    }

    std::function<void(std::mt19937_64&)> feed_;
    std::mt19937_64 rng_;
    int minPauseUs_;
    int maxPauseUs_;
    std::atomic<bool> running_{true};
    std::thread thread_;
};

}  // namespace shelltest
