// The class attribute records of the configuration and DAQ protocol classes are one for the process and
// are touched by the UI thread, the scanner thread and the connection manager at once: whole-record copies
// never see half of one record and half of another, and concurrent builds and decodes that write the
// record are serialised (ThreadSanitizer reports any that are not).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "marncomm/source/MCPacket.h"
#include "qtx/client/QTXCDAQClass.h"
#include "qtx/client/QTXCStdCfgClass.h"
#include "qtx/client/QTXCSweepCfgClass.h"
#include "qtx/client/QTXCTypes.h"

namespace {

constexpr int ROUNDS = 20000;

// A reply packet of a class-level get: header after the length field, then the payload.
void makeReply(MCPacket& pk, uint8_t classId, uint8_t attr, const std::vector<uint8_t>& payload)
{
    uint8_t* b = pk.getBuffer();
    const uint8_t header[6] = {3, 0, 1, classId, 0, attr};
    for (int i = 0; i < 6; ++i)
        b[2 + i] = header[i];
    for (size_t i = 0; i < payload.size(); ++i)
        b[8 + i] = payload[i];
    pk.setLength(static_cast<int>(8 + payload.size()));
}

}  // namespace

TEST(QTXCClassRecordThreads, ConfigurationRecordCopiesAreWhole)
{
    QTXCStdCfgClass writerCls(1);
    QTXCSweepCfgClass readerCls(1);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        MCPacket cmd(64);
        MCPacket resp(64);
        for (int i = 0; i < ROUNDS; ++i) {
            const auto v = static_cast<uint16_t>(i);
            writerCls.setClassRecord(MCT_ConfigClassAttrs{static_cast<uint8_t>(v), v});
            const uint8_t b = static_cast<uint8_t>(i);
            writerCls.cmdSetAttrib(cmd, e_mcccfgClassAttr1, &b, 1, false);
            makeReply(resp, e_qtxclsStdCfg, e_mcccfgClassAttr2,
                      {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
            writerCls.respGetAttrib(resp, e_mcccfgClassAttr2, nullptr, 0);
            writerCls.setClassRecord(MCT_ConfigClassAttrs{static_cast<uint8_t>(v), v});
        }
        done = true;
    });
    int torn = 0;
    int reads = 0;
    while (!done || reads == 0) {
        MCT_ConfigClassAttrs rec{};
        readerCls.getClassRecord(rec);
        // Between the writer's whole-record sets the two fields can differ only through its single-field
        // steps, which keep the low byte of attribute 2 equal to attribute 1 as well.
        if (rec.classAttr1 != static_cast<uint8_t>(rec.classAttr2))
            ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
}

TEST(QTXCClassRecordThreads, DAQRecordCopiesAreWhole)
{
    QTXCSweepDAQClass writerCls(1);
    QTXCStdDAQClass readerCls(e_qtxclsStdDAQ, 1);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        MCPacket cmd(64);
        MCPacket resp(64);
        for (int i = 0; i < ROUNDS; ++i) {
            const auto v = static_cast<uint32_t>(i);
            writerCls.setClassRecord(MCT_DAQClassAttrs{static_cast<uint8_t>(v), static_cast<uint16_t>(v),
                                                       static_cast<uint8_t>(v), v, v});
            // Class-level set and reply of the same value keep the record whole between the steps too.
            writerCls.cmdSetAttrib(cmd, e_mccdaqSamplePeriod, &v, 4, false);
            makeReply(resp, e_qtxclsSweepDAQ, e_mccdaqStatus,
                      {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                       static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
            writerCls.respGetAttrib(resp, e_mccdaqStatus, nullptr, 0);
        }
        done = true;
    });
    int torn = 0;
    int reads = 0;
    while (!done || reads == 0) {
        MCT_DAQClassAttrs rec{};
        readerCls.getClassRecord(rec);
        if (rec.samplePeriod != rec.status || static_cast<uint8_t>(rec.status) != rec.method)
            ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
}
