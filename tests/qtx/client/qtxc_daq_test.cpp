/*
 * Checks the DAQ protocol classes from both sides: the commands they build are compared as hex
 * text, and hand-made replies are fed to their resp methods. Reply payloads come from serializing
 * real dataset objects, so each decode is a round trip from one object to the wire and back into
 * another. A dataset's status word serves as its name, which lets a test tell which dataset
 * arrived and in what order. The batch tests share a fixture holding a pool, a work dataset and a
 * count; decoded datasets go into the pool and are drained again for comparison. A table of
 * frequency band limits closes the tests.
 */
#include "qtx/client/QTXCDAQClass.h"

#include <gtest/gtest.h>

#include "qtx/client/QTXCFreqBand.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/ArcFile.h"
#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtx/source/TdDataset.h"
#include "qtx/source/dataset_test_support.h"
#include "qtxc_test_support.h"

using namespace qtxctest;

namespace {

// Capacity of the tracking datasets and the basis for the pool's image size. The pool refusal test
// depends on it too: it allocates for one record fewer, so a full image no longer fits.
constexpr int DAQ_RECORDS = 4;

// The wire form of a complete tracking dataset whose status word is its name.
Bytes stdWire(uint32_t name)
{
    StdDataset ds(DAQ_RECORDS);
    dstest::fillStd(ds, DAQ_RECORDS, name);
    // The buffer is sized by size() and then cut to what serialize() reports. Stray bytes at the
    // end would shift every later dataset in a batch, because datasets are laid back to back
    // without separators.
    Bytes out(static_cast<size_t>(ds.size()));
    const int n = ds.serialize(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Serves the point-based kinds, SweepDataset and TdDataset. The name goes in through setStatus();
// for a sweep it is read back through getSweepNum(), as the 0x22 case below shows.
template <typename DS>
Bytes dsWire(uint32_t name, int points)
{
    DS ds(points);
    ds.setStatus(name);
    for (int i = 0; i < points; ++i) {
        // The index goes into each point, and capacity equals the number of points, so the dataset
        // is full when it is serialized.
        const DsPoint pt = dstest::makePoint(static_cast<uint32_t>(i), 0.5f);
        ds.addPoint(&pt);
    }
    Bytes out(static_cast<size_t>(ds.size()));
    const int n = ds.serialize(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes arcWire(uint16_t id)
{
    // Capacity is 4 but one sample is added, so a reader that reports a count of 1 took it from
    // the wire and not from the capacity.
    ArcFile rec(4);
    rec.setArcId(id);
    const uint32_t sample = 0x21231456;
    rec.addSample(&sample);
    Bytes out(static_cast<size_t>(rec.size()));
    const int n = rec.serialize(out.data(), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

// Batch payload: the count byte, then the datasets back to back.
Bytes batch(uint8_t count, std::initializer_list<Bytes> datasets)
{
    // Braces make a one-byte buffer holding the value; parentheses would make a buffer of that
    // many zero bytes. The count is not checked against the list, which lets a test announce 4
    // datasets and supply 2.
    Bytes out{count};
    for (const Bytes& d : datasets)
        out = concat(out, d);
    return out;
}

// Reads until get() fails, so the pool is empty afterwards and a second decode in the same test
// starts from a clean pool. Names come back in the order the pool hands the datasets out.
std::vector<uint32_t> drainNames(QTXDataPool& pool)
{
    std::vector<uint32_t> names;
    StdDataset ds(DAQ_RECORDS);
    while (pool.get(&ds))
        names.push_back(ds.getStatus());
    return names;
}

}  // namespace

TEST(QTXCDAQClass, IdsAndCommands)
{
    // Instance 1 is used throughout, so it shows up in the expected wire wherever the last
    // argument of a command call is true.
    QTXCStdDAQClass std(e_qtxclsStdDAQ, 1);
    QTXCSweepDAQClass sweep(1);
    QTXCTdDAQClass td(1);
    QTXCArcDAQClass arc(1);
    EXPECT_EQ(54, QTXCStdDAQClass().getClassID());
    EXPECT_EQ(38, sweep.getClassID());
    EXPECT_EQ(56, td.getClassID());
    EXPECT_EQ(41, arc.getClassID());
    EXPECT_EQ(nullptr, arc.getDataObj());

    TestCommand cmd;
    // Two different bytes make the byte order visible: 0x0102 must appear as 01 02, high byte
    // first, whatever the host's own order is.
    const uint16_t most = 0x0102;
    ASSERT_EQ(e_mcerrSuccess, std.cmdExecute(cmd.pk(), e_mcidaqFnGetDatasets, &most, 2, true));
    EXPECT_EQ(hex(commandWire(3, 54, 1, 6, {0x01, 0x02})), hex(cmd.wire()));
    ASSERT_EQ(e_mcerrSuccess, std.cmdExecute(cmd.pk(), e_qtxStdDaqFnGetTrigDatasets, &most, 2, true));
    EXPECT_EQ(hex(commandWire(3, 54, 1, 7, {0x01, 0x02})), hex(cmd.wire()));
    ASSERT_EQ(e_mcerrSuccess, sweep.cmdExecute(cmd.pk(), e_mcidaqFnGetNextDataset, nullptr, 0, true));
    EXPECT_EQ(hex(commandWire(3, 38, 1, 4)), hex(cmd.wire()));
    ASSERT_EQ(e_mcerrSuccess, arc.cmdGetAttrib(cmd.pk(), e_mcidaqNumDatasets, true));
    EXPECT_EQ(hex(commandWire(1, 41, 1, 1)), hex(cmd.wire()));
    ASSERT_EQ(e_mcerrSuccess, td.cmdExecute(cmd.pk(), e_mcidaqFnClear, nullptr, 0, true));
    EXPECT_EQ(hex(commandWire(3, 56, 1, 8)), hex(cmd.wire()));
}

TEST(QTXCDAQClass, TheClassRecordIsSharedAndCopiedWhole)
{
    QTXCSweepDAQClass sweep(1);
    QTXCTdDAQClass td(1);
    // The record belongs to all DAQ classes together and outlives any one object, so it is cleared
    // first to keep values set elsewhere out of the checks.
    sweep.setClassRecord(MCT_DAQClassAttrs{});
    TestCommand cmd;
    const uint32_t period = 1000;
    // Building the set command is enough to update the shared record: no reply follows, yet
    // samplePeriod reads 1000 below. With the flag false the command goes to instance 0, and 1000
    // travels as 00 00 03 E8.
    ASSERT_EQ(e_mcerrSuccess, sweep.cmdSetAttrib(cmd.pk(), e_mccdaqSamplePeriod, &period, 4, false));
    EXPECT_EQ(hex(commandWire(2, 38, 0, 4, {0, 0, 0x03, 0xE8})), hex(cmd.wire()));
    TestResponse resp(reply(3, 1, 56, 0, 5), {0, 0, 0x12, 0x34});
    // A null buffer is accepted here; the value still lands in the shared record.
    ASSERT_EQ(e_mcerrSuccess, td.respGetAttrib(resp.pk(), e_mccdaqStatus, nullptr, 0));
    MCT_DAQClassAttrs rec{};
    td.getClassRecord(rec);
    EXPECT_EQ(1000u, rec.samplePeriod);
    EXPECT_EQ(0x1234u, rec.status);
    // An object of the base class, created after the reply was handled, sees the same status.
    MCCDAQClass generic;
    EXPECT_EQ(0x1234u, generic.getClassRecordPtr()->status);
}

TEST(QTXCDAQClass, NextAndLastDataset)
{
    QTXCStdDAQClass cls(e_qtxclsStdDAQ, 1);
    const Bytes wire = stdWire(0x11);
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t code;
    };
    // Replies and acknowledges both deliver data; the other packet types are refused. The last row
    // drops a single byte, enough to make the dataset incomplete.
    const Case cases[] = {
        {"reply with data", reply(3, 3, 54, 1, 4), wire, e_mcerrSuccess},
        {"acknowledge", reply(1, 3, 54, 1, 4), wire, e_mcerrSuccess},
        {"NAK", reply(0, 3, 54, 1, 4), {9}, e_mcerrUnknownMsgID},
        {"command", reply(2, 3, 54, 1, 4), wire, e_mcerrUnknownMsgID},
        {"heartbeat", reply(4, 3, 54, 1, 4), wire, e_mcerrUnknownMsgID},
        {"other service", reply(3, 1, 54, 1, 4), wire, e_mcerrUnknownService},
        {"other instance", reply(3, 3, 54, 2, 4), wire, e_mcerrUnknownInstance},
        {"empty payload", reply(3, 3, 54, 1, 4), {}, e_mcerrInvalidLength},
        {"short dataset", reply(3, 3, 54, 1, 4), Bytes(wire.begin(), wire.end() - 1), e_mcerrInvalidLength},
    };
    for (const Case& c : cases) {
        // Both methods get the same header with id 4, so neither may depend on the id to tell next
        // from last.
        for (bool last : {false, true}) {
            StdDataset ds(DAQ_RECORDS);
            // A marker value: a refused reply must leave the caller's status at 0xAA, even when
            // the dataset is only one byte short.
            ds.setStatus(0xAA);
            TestResponse resp(c.header, c.payload);
            const uint8_t code =
                last ? cls.respGetLastDataset(resp.pk(), &ds) : cls.respGetNextDataset(resp.pk(), &ds);
            EXPECT_EQ(c.code, code) << c.what << (last ? " (last)" : " (next)");
            EXPECT_EQ(c.code == e_mcerrSuccess ? 0x11u : 0xAAu, ds.getStatus()) << c.what;
        }
    }
    // Through the execute dispatcher, with the dataset as the caller's parameter.
    TestResponse resp(reply(3, 3, 54, 1, 5), wire);
    StdDataset ds(DAQ_RECORDS);
    // Handed over as a base-class pointer, so the dispatcher does not receive the concrete dataset
    // type.
    QTXDataset* p_ds = &ds;
    EXPECT_EQ(e_mcerrSuccess, cls.respExecute(resp.pk(), e_mcidaqFnGetLastDataset, p_ds, 0));
    EXPECT_EQ(DAQ_RECORDS, ds.getCount());
    // Batches cannot go through the dispatcher; they need a pool, a work dataset and a count,
    // which respGetDatasets() takes directly.
    EXPECT_EQ(e_mcerrNotImplemented, cls.respExecute(resp.pk(), e_mcidaqFnGetDatasets, p_ds, 0));
    // A missing dataset or one of another kind is refused.
    SweepDataset sweep(4);
    // The reply is the one accepted above, so these refusals can only come from the dataset
    // argument. It also shows that decoding does not use a reply up.
    EXPECT_EQ(e_mcerrInvalidParam, cls.respGetNextDataset(resp.pk(), nullptr));
    EXPECT_EQ(e_mcerrInvalidParam, cls.respGetNextDataset(resp.pk(), &sweep));
}

TEST(QTXCDAQClass, EachClassReadsItsOwnDatasets)
{
    {
        QTXCSweepDAQClass cls(1);
        TestResponse resp(reply(3, 3, 38, 1, 4), dsWire<SweepDataset>(0x22, 3));
        // Room for 300 points while the wire carries 3: the count must follow the wire, and spare
        // capacity is no error.
        SweepDataset ds(300);
        ASSERT_EQ(e_mcerrSuccess, cls.respGetNextDataset(resp.pk(), &ds));
        EXPECT_EQ(0x22u, ds.getSweepNum());
        EXPECT_EQ(3, ds.getCount());
        TdDataset td(300);
        EXPECT_EQ(e_mcerrInvalidParam, cls.respGetNextDataset(resp.pk(), &td));
    }
    {
        QTXCTdDAQClass cls(1);
        TestResponse resp(reply(3, 3, 56, 1, 5), dsWire<TdDataset>(0x33, 2));
        TdDataset ds(300);
        ASSERT_EQ(e_mcerrSuccess, cls.respGetLastDataset(resp.pk(), &ds));
        EXPECT_EQ(0x33u, ds.getStatus());
    }
    {
        QTXCArcDAQClass cls(1);
        TestResponse resp(reply(3, 3, 41, 1, 4), arcWire(7));
        ArcFile rec(16);
        ASSERT_EQ(e_mcerrSuccess, cls.respGetNextDataset(resp.pk(), &rec));
        EXPECT_EQ(7, rec.getArcId());
        EXPECT_EQ(1, rec.getCount());
    }
}

TEST(QTXCDAQClass, ClearNeedsAReplyWithData)
{
    QTXCStdDAQClass cls(e_qtxclsStdDAQ, 1);
    // Service 1 is accepted here, although the dataset replies above are refused for it.
    TestResponse anyService(reply(3, 1, 54, 1, 8), {});
    EXPECT_EQ(e_mcerrSuccess, cls.respClear(anyService.pk()));
    // An acknowledge is enough for a dataset reply but not for a clear, and the dispatcher gives
    // the same answer as the direct call.
    TestResponse ack(reply(1, 3, 54, 1, 8), {});
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respClear(ack.pk()));
    EXPECT_EQ(e_mcerrUnknownMsgID, cls.respExecute(ack.pk(), e_mcidaqFnClear, nullptr, 0));
}

namespace {

// GoogleTest builds a new fixture for each test, so every batch test starts with an empty pool and
// an untouched count.
class DatasetBatch : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a pool that has no storage.
    void SetUp() override { ASSERT_TRUE(pool_.allocate(8, StdDataset::calcSize(DAQ_RECORDS))); }

    uint8_t decode(const Header& header, const Bytes& payload)
    {
        TestResponse resp(header, payload);
        return cls_.respGetDatasets(resp.pk(), &pool_, &work_, &count_);
    }

    QTXCStdDAQClass cls_{e_qtxclsStdDAQ, 1};
    QTXDataPool pool_;
    StdDataset work_{DAQ_RECORDS};
    // Starts at -1 so that a checked count of 0 proves the decoder wrote it.
    int count_ = -1;
};

}  // namespace

TEST_F(DatasetBatch, TheDatasetsGoIntoThePoolInReplyOrder)
{
    ASSERT_EQ(e_mcerrSuccess, decode(reply(3, 3, 54, 1, 6), batch(3, {stdWire(1), stdWire(2), stdWire(3)})));
    EXPECT_EQ(3, count_);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), drainNames(pool_));
}

TEST_F(DatasetBatch, AnEmptyBatch)
{
    // The payload is one byte, a count of zero, and that is valid. A payload without even the
    // count byte is refused with e_mcerrNoRoom in RefusedReplies.
    ASSERT_EQ(e_mcerrSuccess, decode(reply(3, 3, 54, 1, 6), {0}));
    EXPECT_EQ(0, count_);
    EXPECT_EQ(0, pool_.getCount());
}

// A dataset that does not decode ends the batch with a failure: the datasets before it are pooled and
// counted, nothing after it is read (its offset is unknown).
TEST_F(DatasetBatch, ADatasetThatDoesNotDecodeEndsTheBatch)
{
    Bytes broken = stdWire(2);
    broken[4] = 0xFF;  // a record count the payload cannot hold
    broken[5] = 0xFF;
    EXPECT_EQ(e_mcerrInvalidLength,
              decode(reply(3, 3, 54, 1, 6), batch(3, {stdWire(1), broken, stdWire(3)})));
    // The count reports what was pooled, 1, and not the 3 promised by the count byte.
    EXPECT_EQ(1, count_);
    EXPECT_EQ((std::vector<uint32_t>{1}), drainNames(pool_));

    // A count byte that promises more than the payload holds.
    EXPECT_EQ(e_mcerrInvalidLength, decode(reply(3, 3, 54, 1, 6), batch(4, {stdWire(5), stdWire(6)})));
    EXPECT_EQ(2, count_);
    EXPECT_EQ((std::vector<uint32_t>{5, 6}), drainNames(pool_));
}

TEST_F(DatasetBatch, RefusedReplies)
{
    const Bytes good = batch(1, {stdWire(1)});
    struct Case {
        const char* what;
        Header header;
        Bytes payload;
        uint8_t code;
    };
    const Case cases[] = {
        {"NAK", reply(0, 3, 54, 1, 6), {21}, e_mcerrUnknownMsgID},
        {"other service", reply(3, 1, 54, 1, 6), good, e_mcerrUnknownService},
        {"other instance", reply(3, 3, 54, 2, 6), good, e_mcerrUnknownInstance},
        {"no payload", reply(3, 3, 54, 1, 6), {}, e_mcerrNoRoom},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, decode(c.header, c.payload)) << c.what;
        // Refused replies set the count to 0 too, so a caller never sees a stale number from an
        // earlier batch.
        EXPECT_EQ(0, count_) << c.what;
        EXPECT_EQ(0, pool_.getCount()) << c.what;
    }
    TestResponse resp(reply(3, 3, 54, 1, 6), good);
    // Each pointer is left out in turn with a reply that is otherwise good; the last call passes a
    // work dataset of the wrong kind.
    EXPECT_EQ(e_mcerrInvalidParam, cls_.respGetDatasets(resp.pk(), nullptr, &work_, &count_));
    EXPECT_EQ(e_mcerrInvalidParam, cls_.respGetDatasets(resp.pk(), &pool_, nullptr, &count_));
    EXPECT_EQ(e_mcerrInvalidParam, cls_.respGetDatasets(resp.pk(), &pool_, &work_, nullptr));
    TdDataset td(4);
    EXPECT_EQ(e_mcerrInvalidParam, cls_.respGetDatasets(resp.pk(), &pool_, &td, &count_));
    EXPECT_EQ(0, pool_.getCount());
}

// A dataset the pool cannot store is a failure, not a silent loss.
TEST_F(DatasetBatch, APoolThatRefusesTheImage)
{
    QTXDataPool small;
    // Sized for 3 records, so the 4-record image is refused at the first dataset and the count
    // stays 0. A pool that was never allocated gives the same code.
    ASSERT_TRUE(small.allocate(8, StdDataset::calcSize(DAQ_RECORDS - 1)));
    TestResponse resp(reply(3, 3, 54, 1, 6), batch(2, {stdWire(1), stdWire(2)}));
    EXPECT_EQ(e_mcerrNoRoom, cls_.respGetDatasets(resp.pk(), &small, &work_, &count_));
    EXPECT_EQ(0, count_);
    QTXDataPool none;
    EXPECT_EQ(e_mcerrNoRoom, cls_.respGetDatasets(resp.pk(), &none, &work_, &count_));
    EXPECT_EQ(0, count_);
}

TEST(QTXCDAQClass, SweepAndTimeDomainBatches)
{
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(4, SweepDataset::calcSize(300)));
    QTXCSweepDAQClass sweep(1);
    SweepDataset work(300);
    int count = 0;
    TestResponse resp(reply(3, 3, 38, 1, 6),
                      batch(2, {dsWire<SweepDataset>(1, 3), dsWire<SweepDataset>(2, 300)}));
    ASSERT_EQ(e_mcerrSuccess, sweep.respGetDatasets(resp.pk(), &pool, &work, &count));
    EXPECT_EQ(2, count);
    SweepDataset out(300);
    ASSERT_TRUE(pool.get(&out));
    EXPECT_EQ(3, out.getCount());
    ASSERT_TRUE(pool.get(&out));
    EXPECT_EQ(300, out.getCount());

    QTXCTdDAQClass td(1);
    TdDataset tdWork(300);
    TestResponse tdResp(reply(3, 3, 56, 1, 6), batch(1, {dsWire<TdDataset>(9, 5)}));
    // The two reads above emptied the pool, and its sweep-sized storage also takes a small
    // time-domain image.
    ASSERT_EQ(e_mcerrSuccess, td.respGetDatasets(tdResp.pk(), &pool, &tdWork, &count));
    EXPECT_EQ(1, count);
}

TEST(QTXCFreqBand, BandsAndTolerances)
{
    struct Case {
        uint32_t f;
        uint32_t band;
        uint16_t scale;
    };
    // Each limit appears as a pair, because the upper limit belongs to the lower band: 700000
    // still gives 400000, 700001 gives 1000000. The scale drops from 1000 to 500 above 7780000.
    // Zero falls into the lowest band and the largest 32-bit value into the highest.
    const Case cases[] = {
        {0, 400000, 1000},           {700000, 400000, 1000},        {700001, 1000000, 1000},
        {1500000, 1000000, 1000},    {1500001, 2000000, 1000},      {7780000, 2000000, 1000},
        {7780001, 13560000, 500},    {20340000, 13560000, 500},     {20340001, 27120000, 500},
        {43560000, 27120000, 500},   {43560001, 60000000, 500},     {110000000, 60000000, 500},
        {110000001, 160000000, 500}, {4294967295u, 160000000, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.band, getFreqBand(c.f)) << c.f;
        EXPECT_EQ(c.scale, getBandScale(c.f)) << c.f;
    }
}
