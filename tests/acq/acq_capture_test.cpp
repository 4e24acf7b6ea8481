// Sweeps, time-domain records and transients end to end against the stand-in host.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "acq/AcqFixture.h"
#include "platform/registry/RegistryTestUtil.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/source/docfmt/ArcCSVFile.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "support/CommPeer.h"
#include "support/WarningTexts.h"

namespace acqtest {
namespace {

// 1 MHz to 1.999 MHz in 1 kHz steps: 1000 points, 4 blocks.
SweepCfgObj sweepConfig(bool cont)
{
    SweepCfgObj cfg;
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(1999000);
    cfg.setStepFreq(1000);
    cfg.setStepMode(0);
    cfg.setCont(cont ? 1 : 0);
    return cfg;
}

TdCfgObj tdConfig(bool cont)
{
    TdCfgObj cfg;
    cfg.setTimeScale(350);  // microseconds: 700 points of 500 ns
    cfg.setCont(cont ? 1 : 0);
    return cfg;
}

struct CaptureCase {
    const char* name;
    bool sweep;
    bool cont;
};

class SegmentScan : public AcqTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(SegmentScan, HandsOverWholeCapturesInOrder)
{
    const CaptureCase& c = GetParam();
    connect();
    int segments = 0;
    if (c.sweep) {
        SweepCfgObj cfg = sweepConfig(c.cont);
        segments = cfg.getNumSegments();
        scanner()->configSweep(cfg, &doc_);
    } else {
        TdCfgObj cfg = tdConfig(c.cont);
        segments = cfg.getNumSegments();
        scanner()->configTd(cfg, &doc_);
    }
    ASSERT_GT(segments, 2);
    ASSERT_TRUE(scanner()->startScan(c.sweep ? e_smodeSweep : e_smodeTd));
    const size_t wanted = c.cont ? 3 : 1;
    ASSERT_TRUE(runUntil([&] { return doc_.captures().size() >= wanted; }, 5));
    if (!c.cont) {
        // A single capture ends: nothing more is asked for however long it polls.
        for (int i = 0; i < 50; ++i) {
            host_->advanceClock(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_TRUE(scanner()->stopScan(5000));

    const std::vector<int> captures = doc_.captures();
    ASSERT_EQ(c.cont ? captures.size() : 1u, captures.size());
    for (int n : captures) {
        EXPECT_EQ(segments, n);  // negative when a segment came out of order
    }
    const std::string started = c.sweep ? "sweep started" : "td started";
    const std::string done = c.sweep ? "event 154" : "event 205";
    const std::string progress = c.sweep ? "sweep progress " : "td progress ";
    EXPECT_EQ(static_cast<int>(captures.size()), doc_.countLine(done));
    EXPECT_GE(doc_.countLine(started), static_cast<int>(captures.size()));
    EXPECT_EQ(static_cast<int>(captures.size()), doc_.countLine(progress + "100"));
    // Each capture: progress 0 and started, progress of every segment, complete.
    const std::vector<std::string> log = doc_.logLines();
    const auto first = std::find(log.begin(), log.end(), progress + "0");
    ASSERT_NE(log.end(), first);
    std::vector<std::string> expected{progress + "0", started};
    for (int i = 1; i <= segments; ++i) {
        expected.push_back(progress + std::to_string(i * 100 / segments));
    }
    expected.push_back(done);
    ASSERT_GE(static_cast<size_t>(log.end() - first), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(first, first + static_cast<long>(expected.size())));
}

INSTANTIATE_TEST_SUITE_P(
    AcqCapture, SegmentScan,
    testing::Values(CaptureCase{"SingleSweep", true, false}, CaptureCase{"ContinuousSweep", true, true},
                    CaptureCase{"SingleRecord", false, false}, CaptureCase{"ContinuousRecord", false, true}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

// A document that stops the capture as the analyzer reports a sweep's progress: on the scanner thread, between
// two segments of one reply.
class StoppingDocument : public TestDocument {
public:
    std::function<void(int percent)> onProgress;
    void setSweepProgress(int percent) override
    {
        TestDocument::setSweepProgress(percent);
        if (onProgress)
            onProgress(percent);
    }
};

// The stop (the program's close) comes while the segments of a reply are being handed over, the last segment of
// the sweep among them: the sweep they complete is the capture's, handed over whole before the scan ends.
TEST_F(AcqTest, AStopWhileAReplysSegmentsAreHandedOverKeepsTheSweepTheyComplete)
{
    connect();
    StoppingDocument doc;
    SweepCfgObj cfg = sweepConfig(true);
    ASSERT_EQ(4, cfg.getNumSegments());
    scanner()->configSweep(cfg, &doc);
    // Segment 3 of 4 is in: its reply holds segment 4 as well (two segments a request).
    doc.onProgress = [&](int percent) {
        if (percent == 75)
            scanner()->stopScan(0);
    };
    ASSERT_TRUE(scanner()->startScan(e_smodeSweep));
    // The whole sweep is measured at once, once the receiver runs: the scanner reads it in two replies.
    ASSERT_TRUE(runUntil([&] { return !scanner()->isScanning(); }, 5000));
    EXPECT_EQ(std::vector<int>{4}, doc.captures());
}

// Transients: the records the receiver holds, downloaded and saved (or one dropped), the status
// cleared, the event announced once.
class TransientScan : public AcqTest {
protected:
    // A record its folder refuses goes to the data folder's root: the test's own, never the user's home.
    void startFreeRun(const GUIArcCfgObj& arc)
    {
        SaveFileOpts save;
        save.load();
        if (save.getRootDir().empty()) {
            save.setRootDir(dataRoot());
            ASSERT_TRUE(save.save());
        }
        connect();
        FreeRunOpts opts;
        opts.setDisplayDataRate(20);
        opts.setContinuousScan(true);
        ASSERT_TRUE(opts.save());
        scanner()->configStdTracking(opts, freeRunConfig(10), &doc_);
        scanner()->setArcCfg(arc);
        ASSERT_TRUE(scanner()->startScan(e_smodeFree));
        ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 5; }));
    }
    // The transient settings: each record read saved to a file in folder, or dropped.
    static GUIArcCfgObj arcSettings(const std::string& folder, bool saveData = true)
    {
        GUIArcCfgObj arc;
        arc.setDefaults();
        arc.setSaveDataEn(saveData);
        arc.setBaseDir(folder);
        return arc;
    }
    // The file options' data folder, which keeps the records their own folder refuses; false when the
    // options could not be saved.
    [[nodiscard]] static bool saveDataFolder(const std::string& root)
    {
        SaveFileOpts save;
        save.load();
        save.setRootDir(root);
        return save.save();
    }
    // The receiver's status clears sent so far.
    int clears()
    {
        int n = 0;
        for (const std::vector<int>& cmd : commands()) {
            n += cmd[0] == e_mcsvcExecute && cmd[1] == e_mcclsSupervisor && cmd[3] == e_mccsupFnClearStatus
                     ? 1
                     : 0;
        }
        return n;
    }
    PollScanner* poll() { return static_cast<PollScanner*>(scanner()); }
    std::string dataRoot() const { return root_.path(); }

    static std::vector<std::string> filesIn(const std::string& dir)
    {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (e->d_name[0] != '.') {
                    names.push_back(e->d_name);
                }
            }
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir_;
    TempDir root_;
};

TEST_F(TransientScan, ThreeRecordsWithSaveDataEnGiveThreeFilesThenOneEvent)
{
    startFreeRun(arcSettings(dir_.path()));
    host_->injectArcRecord("A12<?>R7");
    host_->injectArcRecord("A12<?>R7");
    host_->injectArcRecord("A12<?>R7");
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 126") > 0; }));
    ASSERT_TRUE(runUntil([&] { return doc_.rowCount() > 200; }));
    scanner()->stopScan(5000);

    const std::vector<std::string> files = filesIn(dir_.path());
    ASSERT_EQ(3u, files.size());
    for (const std::string& f : files) {
        EXPECT_EQ(0u, f.rfind("Arc_A12_R7_", 0)) << f;
        EXPECT_EQ(".csv", f.substr(f.size() - 4)) << f;
        std::ifstream in(dir_.path() + "/" + f);
        std::string header;
        std::getline(in, header);
        EXPECT_EQ(ArcCSVFile::headerLine(), header + "\n");
    }
    EXPECT_EQ(0, host_->pendingArcRecords());
    EXPECT_TRUE(CommPeer::lastTransientsSaved(*poll()));
    EXPECT_EQ("Data saved to your specified location on disk.", mngr()->getTransientOutcome());
    EXPECT_EQ(1, doc_.countLine("event 126"));
    // The status was cleared before the event was posted.
    EXPECT_GE(clears(), 1);
    EXPECT_GE(frame_.count(UWM_SET_STATUS_TEXT, 61269), 1);
    EXPECT_GE(frame_.count(UWM_SET_STATUS_TEXT, 61268), 1);
}

TEST_F(TransientScan, WithoutSaveDataEnOneRecordIsReadAndDroppedAndARefusedReadEndsNothing)
{
    // One download, run while the scanner thread waits between scans (each later batch that still
    // sees records waiting downloads again).
    connect();
    scanner()->setArcCfg(arcSettings(dir_.path(), false));
    for (int i = 0; i < 5; ++i) {
        host_->injectArcRecord("Arc<?>Host");
    }
    host_->clearReceived();
    EXPECT_TRUE(poll()->downloadTransients());
    EXPECT_EQ(4, host_->pendingArcRecords());
    EXPECT_TRUE(filesIn(dir_.path()).empty());
    EXPECT_FALSE(CommPeer::lastTransientsSaved(*poll()));
    EXPECT_EQ("", mngr()->getTransientOutcome()) << "saving them is off: the window says only that one came";
    EXPECT_EQ(1, frame_.count(UWM_SET_STATUS_TEXT, 61269));
    EXPECT_EQ(0, frame_.count(UWM_SET_STATUS_TEXT, 61268));
    // The count is answered, the read refused: the record stays, nothing is thrown, the status is
    // still cleared.
    host_->passNext(1);
    host_->nakNext(21);
    EXPECT_TRUE(poll()->downloadTransients());
    EXPECT_EQ(4, host_->pendingArcRecords());
    EXPECT_EQ(2, clears());
}

TEST_F(TransientScan, NoRecordWaitingMeansNoTextNoEventNoClear)
{
    connect();
    host_->clearReceived();
    EXPECT_FALSE(poll()->transientDetected());
    EXPECT_EQ(0, frame_.count(UWM_SET_STATUS_TEXT));
    EXPECT_EQ(0, doc_.countLine("event 126"));
    for (const std::vector<int>& cmd : commands()) {
        EXPECT_NE(e_mccsupFnClearStatus, cmd[3]);
    }
}

// The record is off the receiver once read: when its folder refuses the file, it goes to the data folder of
// the file options instead, and the warning names both.
TEST_F(TransientScan, AFolderThatCannotBeWrittenWarnsWithThePathAndTheCause)
{
    TempDir dataRoot;
    ASSERT_TRUE(saveDataFolder(dataRoot.path()));
    startFreeRun(arcSettings(dir_.path() + "/missing"));
    host_->injectArcRecord("A12<?>R7");
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 126") > 0; }));
    scanner()->stopScan(5000);
    EXPECT_FALSE(CommPeer::lastTransientsSaved(*poll()));
    ASSERT_GE(frame_.count(UWM_SHOW_WARNING_MSG), 1);
    std::string text;
    ASSERT_TRUE(takeWarningText(*mngr(), text));
    EXPECT_NE(std::string::npos, text.find(dir_.path() + "/missing/Arc_A12_R7_")) << text;
    EXPECT_NE(std::string::npos, text.find("No such file or directory")) << text;
    const std::vector<std::string> kept = filesIn(dataRoot.path());
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(0u, kept[0].rfind("Arc_A12_R7_", 0)) << kept[0];
    EXPECT_NE(std::string::npos, text.find("saved to " + dataRoot.path() + "/" + kept[0] + " instead"))
        << text;
    EXPECT_EQ("The record could not be saved to your specified location. The record was saved to " +
                  dataRoot.path() + "/" + kept[0] + " instead.",
              mngr()->getTransientOutcome());
    std::ifstream in(dataRoot.path() + "/" + kept[0]);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(ArcCSVFile::headerLine(), header + "\n");
}

// A data folder stored with a "." or ".." level is refused for a record as for a capture: the record is not
// written where the level leads, and it counts as lost.
TEST_F(TransientScan, ADataFolderWithADotLevelIsRefusedAndTheRecordCountsAsLost)
{
    ASSERT_EQ(0, ::mkdir((dir_.path() + "/a").c_str(), 0700));
    const std::string dataRoot = dir_.path() + "/a/..";
    ASSERT_TRUE(saveDataFolder(dataRoot));
    startFreeRun(arcSettings(dir_.path() + "/missing"));
    host_->injectArcRecord("A12<?>R7");
    ASSERT_TRUE(runUntil([&] { return doc_.countLine("event 126") > 0; }));
    scanner()->stopScan(5000);
    std::string text;
    ASSERT_TRUE(takeWarningText(*mngr(), text));
    EXPECT_NE(std::string::npos,
              text.find("It could not be saved to " + dataRoot + " either: the capture folder " + dataRoot +
                        " has a \".\" or \"..\" level"))
        << text;
    EXPECT_NE(std::string::npos, text.find("Transient records lost in this scan: 1.")) << text;
    EXPECT_EQ(
        0u, mngr()->getTransientOutcome().find(
                "The record is lost: it could not be saved to your specified location. It could not be saved "
                "to " +
                dataRoot + " either: "))
        << mngr()->getTransientOutcome();
    EXPECT_EQ(std::vector<std::string>{"a"}, filesIn(dir_.path()));
}

// A record that cannot be saved must not turn into one warning per batch: every record announced
// over many batches, at most one notice for the whole run, and the scan still stops.
class TransientWarnings : public TransientScan {
protected:
    void TearDown() override
    {
        std::string text;
        while (takeWarningText(*mngr(), text)) {
        }
        TransientScan::TearDown();
    }
    // One record per batch, each announced and its status cleared before the next.
    void announceRecords(int records)
    {
        host_->clearReceived();
        for (int i = 0; i < records; ++i) {
            host_->injectArcRecord("A12<?>R7");
            ASSERT_TRUE(runUntil([&] { return clears() > i; })) << "record " << i;
        }
        EXPECT_TRUE(scanner()->stopScan(5000));
    }
};

TEST_F(TransientWarnings, AnEmptyFolderWritesNothingSaysNothingAndLeavesTheRecordsWaiting)
{
    startFreeRun(arcSettings(""));
    announceRecords(12);
    EXPECT_EQ(0, frame_.count(UWM_SHOW_WARNING_MSG));
    EXPECT_EQ(12, host_->pendingArcRecords());
    EXPECT_GE(doc_.countLine("event 126"), 1);
    EXPECT_FALSE(CommPeer::lastTransientsSaved(*poll()));
    EXPECT_EQ("No transient folder is set: the record was not saved and stays on the receiver.",
              mngr()->getTransientOutcome());
    EXPECT_TRUE(filesIn(dir_.path()).empty());
}

TEST_F(TransientWarnings, AFolderThatCannotBeWrittenWarnsOnceUntilASaveSucceeds)
{
    const std::string missing = dir_.path() + "/missing";
    startFreeRun(arcSettings(missing));
    announceRecords(8);
    EXPECT_EQ(1, frame_.count(UWM_SHOW_WARNING_MSG));

    // The folder appears: the next record is saved, and a later failure is news again.
    ASSERT_EQ(0, ::mkdir(missing.c_str(), 0700));
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    announceRecords(1);
    EXPECT_TRUE(CommPeer::lastTransientsSaved(*poll()));
    ASSERT_EQ(1u, filesIn(missing).size());
    ASSERT_EQ(0, ::unlink((missing + "/" + filesIn(missing)[0]).c_str()));
    ASSERT_EQ(0, ::rmdir(missing.c_str()));
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    announceRecords(4);
    // The warning, its withdrawal once a record was saved, and the warning again.
    EXPECT_EQ(3, frame_.count(UWM_SHOW_WARNING_MSG));
    // Every record the missing folder refused was kept in the data folder's root.
    EXPECT_EQ(12u, filesIn(dataRoot()).size());
}

// Records their folder refuses are kept in the data folder: one notice of the folder's kind says how many were
// kept elsewhere in the scan, its count growing in place as the frame reads it, and it is withdrawn once a
// record reaches its folder again.
TEST_F(TransientWarnings, TheFolderNoticeCountsTheRecordsKeptElsewhereAndGoesWhenTheFolderTakesThemAgain)
{
    const std::string missing = dir_.path() + "/missing";
    startFreeRun(arcSettings(missing));
    host_->clearReceived();
    int records = 0;
    const auto announceOne = [&] {
        host_->injectArcRecord("A12<?>R7");
        ++records;
        return runUntil([&] { return clears() >= records; });
    };
    for (int kept = 1; kept <= 3; ++kept) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(announceOne());
        int kind = QTXMngr::NOTICE_OTHER;
        std::string text;
        ASSERT_TRUE(mngr()->takeNotice(kind, text));
        EXPECT_EQ(QTXMngr::NOTICE_TRANSIENT_FOLDER, kind);
        EXPECT_NE(std::string::npos, text.find(missing + "/Arc_A12_R7_")) << text;
        EXPECT_NE(std::string::npos, text.find("Transient records kept outside their folder in this scan: " +
                                               std::to_string(kept) + "."))
            << text;
    }
    // Faster than the frame reads: the waiting notice takes the new count.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(announceOne());
    int kind = QTXMngr::NOTICE_OTHER;
    std::string text;
    ASSERT_TRUE(mngr()->takeNotice(kind, text));
    EXPECT_NE(std::string::npos, text.find("Transient records kept outside their folder in this scan: 5."))
        << text;
    EXPECT_FALSE(mngr()->takeNotice(kind, text)) << text;
    EXPECT_EQ(5u, filesIn(dataRoot()).size());

    // The folder is there again: the next record reaches it, and the notice goes.
    ASSERT_EQ(0, ::mkdir(missing.c_str(), 0700));
    ASSERT_TRUE(announceOne());
    EXPECT_TRUE(scanner()->stopScan(5000));
    EXPECT_EQ(1u, filesIn(missing).size());
    bool withdrawn = false;
    ASSERT_TRUE(mngr()->takeNotice(kind, text, &withdrawn));
    EXPECT_EQ(QTXMngr::NOTICE_TRANSIENT_FOLDER, kind);
    EXPECT_TRUE(withdrawn);
    EXPECT_FALSE(mngr()->takeNotice(kind, text, &withdrawn)) << text;
}

// A record that can be kept neither in its folder nor in the data folder is lost: every loss is told with
// the count of the scan so far, one by one as the frame reads them, and losses that come faster than it
// reads wait as one warning that holds them all.
TEST_F(TransientWarnings, EveryRecordLostIsCountedAndTold)
{
    const std::string blocker = dir_.path() + "/blocker";
    std::ofstream(blocker) << "a plain file: no folder can be made below it\n";
    const std::string dataRoot = blocker + "/data";
    ASSERT_TRUE(saveDataFolder(dataRoot));
    startFreeRun(arcSettings(dir_.path() + "/missing"));
    host_->clearReceived();
    int records = 0;
    const auto loseOne = [&] {
        host_->injectArcRecord("A12<?>R7");
        ++records;
        return runUntil([&] { return clears() >= records; });
    };
    for (int lost = 1; lost <= 3; ++lost) {
        SCOPED_TRACE(lost);
        ASSERT_TRUE(loseOne());
        std::string text;
        ASSERT_TRUE(takeWarningText(*mngr(), text));
        EXPECT_NE(std::string::npos, text.find(dir_.path() + "/missing/Arc_A12_R7_")) << text;
        EXPECT_NE(std::string::npos, text.find("could not be saved to " + dataRoot + "/Arc_A12_R7_")) << text;
        EXPECT_NE(std::string::npos,
                  text.find("Transient records lost in this scan: " + std::to_string(lost) + "."))
            << text;
    }
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(loseOne());
    }
    EXPECT_TRUE(scanner()->stopScan(5000));
    std::string text;
    ASSERT_TRUE(takeWarningText(*mngr(), text));
    EXPECT_NE(std::string::npos, text.find("Transient records lost in this scan: 6.")) << text;
    EXPECT_FALSE(takeWarningText(*mngr(), text)) << text;
    EXPECT_EQ(4, frame_.count(UWM_SHOW_WARNING_MSG));
    EXPECT_EQ(0, host_->pendingArcRecords());

    // A new scan counts its own losses.
    ASSERT_TRUE(scanner()->startScan(e_smodeFree));
    ASSERT_TRUE(loseOne());
    EXPECT_TRUE(scanner()->stopScan(5000));
    ASSERT_TRUE(takeWarningText(*mngr(), text));
    EXPECT_NE(std::string::npos, text.find("Transient records lost in this scan: 1.")) << text;
}

}  // namespace
}  // namespace acqtest
