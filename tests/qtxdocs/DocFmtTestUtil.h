/*
 * Supplies fixed input for tests that store captures, and a function that stores it.
 * makeCaptureCfg and makeCaptureDataset describe the same capture and have to be changed together.
 * The host info and the connection options live outside the objects built here, so a test that
 * needs them sets them up before calling storeInto. That function appends to the file and hands
 * the start time on to the next call through its reference argument.
 */
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "qtx/source/StdCfgObj.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/archive/CArchive.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/docfmt/QTXContentFormat.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"
#include "qtxdocs/DocsTestUtil.h"

// The connection manager as the revision header sees it.
class FakeHostInfo : public CaptureHostInfo {
public:
    FakeHostInfo(bool connected, const char* name) : connected_(connected)
    {
        std::memset(&id_, 0, sizeof id_);
        // Copies one byte less than the field holds, so the zero left by memset ends even a name
        // that is too long.
        std::strncpy(id_.name, name, sizeof id_.name - 1);
        id_.versionMajor = 2;
        id_.versionMinor = 14;
        id_.build = 20210315;
        setCaptureHostInfo(this);
    }
    // Clears the registration whichever object made it, so keep one instance alive at a time.
    ~FakeHostInfo() override { setCaptureHostInfo(nullptr); }
    bool isConnected() override { return connected_; }
    MCT_Identity getHostIdentity() override { return id_; }

private:
    bool connected_;
    MCT_Identity id_{};
};

// Connection options in the test's own registry: TCP/IP to a host, or serial COMn.
inline void saveConnection(bool tcp, const char* host, int comPort)
{
    ConnectionOpts opts;
    // Host and COM port are both saved whichever type is chosen.
    opts.setConnType(tcp ? 0 : 1);
    opts.setTCPIP(host, ConnectionOpts::DEFAULT_TCPIP_PORT);
    opts.setCommPort(comPort);
    // A failed ASSERT leaves this function only; the calling test carries on.
    ASSERT_TRUE(opts.save());
}

inline StdRecord makeRecord(int f, int h, int m, int s, uint32_t freq, float v, float i, float ph, float rel,
                            int attnV = 6, int attnI = 12)
{
    StdRecord r{};
    r.fundamental = static_cast<uint8_t>(f);
    r.harmonic = static_cast<uint8_t>(h);
    r.intermod = static_cast<int8_t>(m);
    r.state = static_cast<uint8_t>(s);
    r.attnV = static_cast<uint8_t>(attnV);
    r.attnI = static_cast<uint8_t>(attnI);
    r.frequency = freq;
    r.voltage = v;
    r.current = i;
    r.phase = ph;
    r.relPhase = rel;
    return r;
}

// Two fundamentals: 13.56 MHz with harmonics 2 and 3 in two states and IMD orders -1, +1 with the 2 MHz
// fundamental as partner; 2 MHz alone.
inline void makeCaptureCfg(StdCfgObj& cfg)
{
    StdFundamental f1;
    f1.Freq = 13560000;
    // Bits 0 to 2 stand for harmonics 1 to 3, the range that makeCaptureDataset loops over.
    f1.HarmSel = 0x7;
    // Fundamentals count from 1, so 2 names f2, the second entry of the array below.
    f1.IMF2 = 2;
    f1.IMSel = 1;
    f1.MeasMode = 2;
    f1.StateFreq[0] = f1.StateFreq[1] = 13560000;
    StdFundamental f2;
    f2.Freq = 2000000;
    f2.HarmSel = 0x1;
    f2.StateFreq[0] = 2000000;
    const StdFundamental funds[2] = {f1, f2};
    cfg.setFundamentals(funds, 2);
    cfg.setNumStates(2);
}

// Dataset k (0, 1, 2) of the capture: every record of the configuration, less (1, 1, 0, 2) in dataset 1 and
// less (1, 1, 0, 1) in dataset 2.
inline std::unique_ptr<StdDataset> makeCaptureDataset(int k)
{
    // Room for the full set: two states of three harmonics and two products, plus one record of
    // the second fundamental, is 11. Datasets 1 and 2 hold 10.
    auto ds = std::make_unique<StdDataset>(11);
    const float base = 1.0f + static_cast<float>(k);
    for (int s = 1; s <= 2; ++s) {
        for (int h = 1; h <= 3; ++h) {
            if ((k == 1 && h == 1 && s == 2) || (k == 2 && h == 1 && s == 1)) {
                continue;
            }
            // Voltage is 50 (k + 1) / h: harmonic 2 of dataset 1 has 50 * 2 / 2 = 50.
            const StdRecord r = makeRecord(1, h, 0, s, 13560000u * static_cast<uint32_t>(h), 50.0f * base / h,
                                           1.0f * base / h, 0.25f * h + 0.125f * s, 0.5f);
            ds->addRecord(&r);
        }
        for (const int m : {-1, 1}) {
            // For m = -1 the cast wraps, and the unsigned sum wraps back to 11560000.
            const StdRecord r = makeRecord(1, 1, m, s, 13560000u + static_cast<uint32_t>(m * 2000000), 2.5f,
                                           0.125f, -0.5f, 0.75f * m);
            ds->addRecord(&r);
        }
    }
    const StdRecord r = makeRecord(2, 1, 0, 1, 2000000, 10.0f * base, 0.5f, 1.5f, 0.0f, 0, 18);
    ds->addRecord(&r);
    ds->setExpectedCount(ds->getCount());  // as the receiver announces it
    ds->setStep(static_cast<uint16_t>(7 + k));
    ds->setStatus(k == 1 ? StdDataset::STATUS_TRANSIENT : 0);
    ds->setHdrByte(1, static_cast<uint8_t>(4 + k));
    ds->setTimestamp(MCT_Timestamp{20210420, static_cast<uint32_t>(153007 + k), 42123u + 250000u * k});
    // The same instant as the timestamp, in epoch seconds: 15:30:07 UTC plus k. Change both
    // together.
    ds->setTimeVal(TimeVal{1618932607 + k, 42123 + 250000 * k});
    return ds;
}

// Stores through a format into the file (opened for appending, as the document does).
template <class Format, class... Args>
void storeInto(const std::string& path, DocContents& contents, bool newFile, TimeVal& start, Args... args)
{
    AppendFd out(path);
    CArchive ar(out.fd(), CArchive::store, 4096, path.c_str());
    Format fmt(&contents, &ar, args...);
    fmt.setStartTime(start.tv_sec, start.tv_usec);
    fmt.store(newFile);
    start = fmt.getStartTime();
    // Closes the archive while the descriptor is still open, so buffered bytes can reach the file.
    ar.Close();
}
