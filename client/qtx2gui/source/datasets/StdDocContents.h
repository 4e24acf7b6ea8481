// The capture of the standard tracking mode: every tracking dataset the analyzer delivered (oldest first,
// trimmed in batches), the tracking configuration of the capture, and a pool of dataset images that the
// CSV export writes out.
//
// Sample numbers: the dataset at index i has sample number numRemoved + i. Counters are atomics; the
// datasets and the pool are guarded by the contents' lock (the pool also by its own).
//
// The pool's buffer (1668 x 130100 bytes, room for 130000 images of up to 50 records) is allocated once and
// left untouched until images fill it, so an idle document costs only what it holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/source/datasets/DocContents.h"

class StdDocContents : public DocContents {
public:
    static constexpr uint32_t RESTART_SAMPLES = 3888000000u;
    static constexpr size_t TRIM_ABOVE = 130000;
    static constexpr size_t TRIM_TO = 120000;
    static constexpr int POOL_RECORDS = 50;
    static constexpr int POOL_SLOTS = 130100;
    static constexpr int POOL_CAPACITY = 130000;

    // Throws std::bad_alloc when the pool's buffer cannot be had.
    StdDocContents();
    ~StdDocContents() override;

    void reset() override;
    // Deletes every held dataset; the counters become 0; the pool and the configuration stay.
    void clear() override;
    void setNumSamples(uint32_t n) override { numSamples_.store(n); }
    uint32_t getNumSamples() override { return numSamples_.load(); }
    int getNumDatasets() override;
    int getNumPooled() override;
    void clearPool() override;
    bool isEmpty() override;

    // Stores both; maxDatasets 0 means no limit.
    virtual void setScanLimit(bool isContinuous, uint32_t maxDatasets);
    // Copy the configuration in or out (under the configuration's own lock).
    virtual void setStdCfg(const StdCfgObj& cfg);
    virtual void getStdCfg(StdCfgObj& out);
    // Keeps a copy (capacity: the configuration's tone count) when the limit allows, counts it and pools
    // its image; a dataset that does not fit, or holds more than POOL_RECORDS records, is not kept. Restarts the sample numbers at the datasets held
    // once the counter reaches 3888000000. Never throws.
    virtual void addDataset(const StdDataset& src);
    // Copies the dataset at an array index: 1, -1 for an index out of range, -2 for an empty place. After
    // a copy, more than 130000 held datasets are trimmed from the front to 120000.
    virtual int getDataset(StdDataset& out, int index);
    // 0 when empty, else getDataset of the last index.
    virtual int getLastDataset(StdDataset& out);
    // The held dataset at an index, null out of range; valid until the next trim.
    virtual StdDataset* getDatasetAt(int index);
    // getDataset of the index of sample min(sampleNumber, numSamples) (0 when that lies before the
    // datasets held).
    virtual int getDatasetBySample(StdDataset& out, uint32_t sampleNumber);
    virtual void putToPool(const StdDataset& ds);
    // Takes the oldest image into out (untouched when the pool is empty); 0 in every case.
    virtual int getFromPool(StdDataset& out, int ignored);
    // Pooled images carry consecutive sequence numbers (the oldest is the front), so that a reader can
    // name an image even while new ones arrive and a full pool drops its oldest. The export reads with
    // these and takes out only what it has written.
    //
    // The front's sequence number and the count, read together.
    virtual void getPoolRange(uint64_t& front, int& count);
    // Restores the pooled image of that sequence number into out without taking it: false when it is no
    // longer (or not yet) pooled or does not restore.
    virtual bool peekPooled(StdDataset& out, uint64_t seq);
    // Takes out every pooled image up to and including that sequence number.
    virtual void dropPooledThrough(uint64_t lastSeq);
    // Takes out the pooled images numbered before `end` at one hold of the lock, so that no image a full
    // pool drops meanwhile is mistaken for one taken. Returns how many it took; front receives the front's
    // number as the take found it, left the count of images it left.
    virtual uint64_t takePooledBefore(uint64_t end, uint64_t& front, int& left);

    StdCfgObj* getStdCfgObj() { return &cfg_; }
    uint32_t getMaxDatasets() const { return maxDatasets_.load(); }

private:
    // Tests read the state through a peer of their own.
    friend struct DataPeer;

    std::vector<std::unique_ptr<StdDataset>> datasets_;
    bool isContinuous_ = false;
    std::atomic<uint32_t> maxDatasets_{0};
    std::atomic<uint32_t> numSamples_{0};
    StdCfgObj cfg_;
    QTXDataPool pool_;
    std::atomic<uint32_t> numRemoved_{0};
    uint64_t poolFront_ = 0;  // sequence number of the oldest pooled image
};
