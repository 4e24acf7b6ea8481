// A sweep or time-domain capture whose window is closed while the QTX2 has not answered the capture's last request:
// the host holds that answer (the segments that complete the sweep or record) until the test lets it go, so the
// close's wait runs out whatever the load, and the sweep or record then comes through the scanner and the
// analyzer's hand-off as it would. It reaches no window: the main window tells it with its count, in the unit of
// the capture, and every sweep or record the host measured is in the files or told.
#include "CaptureRunFixture.h"
#include "ShellFixture.h"
#include "support/FileTree.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/ShellIds.h"

namespace shelltest {
namespace lateclose {
namespace {

struct Mode {
    const char* name;
    int mode;
    int daqClass;  // the class the program asks for the mode's segments
    const char* folder;
    const char* column;  // heads each saved sweep or record
};

const Mode MODES[] = {
    {"Sweep", CQTXGUIDoc::e_smodeSweep, e_qtxclsSweepDAQ, "/SP", "AttnV, AttnI, Frequency (Hz)"},
    {"TimeDomain", CQTXGUIDoc::e_smodeTd, e_qtxclsTdDAQ, "/TD", "Time (uSecs)"},
};

// The held answer brings the last segments of the sweep or record, or the ones before them: the stop then asks
// for no more, and a sweep or record that is not whole is none the window would have kept.
struct Case {
    const Mode* p_mode;
    bool completes;
};

void PrintTo(const Case& c, std::ostream* p_os)
{
    *p_os << c.p_mode->name << (c.completes ? " completed" : " in part");
}

const Case CASES[] = {
    {&MODES[0], true},
    {&MODES[1], true},
    {&MODES[0], false},
    {&MODES[1], false},
};

// Far past the time the receiver takes to measure every segment of a sweep or record.
constexpr uint32_t ALL_DUE_MS = 600000;

class LateCloseRecordsTest : public CaptureRunTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startAutoSavingContinuous();
    }
    void TearDown() override
    {
        // An answer still held would hold the scanner's thread at the disconnect.
        if (host_)
            host_->releaseHeld();
        CaptureRunTest::TearDown();
    }

    // The segments the receiver measured in the mode.
    uint64_t measured(const Mode& m) const
    {
        const StandInHost::Production p = host_->production();
        return m.mode == CQTXGUIDoc::e_smodeSweep ? p.sweep : p.td;
    }

    static int segmentsOf(CQTXGUIDoc* p_doc, const Mode& m)
    {
        return m.mode == CQTXGUIDoc::e_smodeSweep
                   ? p_doc->getSweepContents()->getSweepCfgObj()->getNumSegments()
                   : p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().getNumSegments();
    }

    // The sweeps or records saved in the mode's folder.
    int saved(const Mode& m) const { return savedBlocks(m.folder, m.column); }

    // The next command of the program is held, its reply too; the one held before goes. The class of the one
    // now held.
    int holdTheNextOne()
    {
        host_->clearReceived();
        host_->holdNext();
        host_->releaseHeld();
        // The command after the one released comes only once that one's reply has gone.
        EXPECT_TRUE(waitBusy([&] { return lastCommandClass() != 0 && host_->heldReplies() == 1; }))
            << "the program asked nothing more";
        return lastCommandClass();
    }

    // Every segment of the capture's sweep or record is measured; the program's requests for them are answered,
    // up to the one that brings the last of them (or the one before it): that answer is held. Every command is
    // held on its way, so that nothing reaches the program unseen.
    void holdTheSegments(const Mode& m, int segments, bool last)
    {
        host_->clearReceived();
        host_->holdNext();
        ASSERT_TRUE(waitBusy([&] { return host_->heldReplies() == 1; })) << "the program asked nothing";
        // A request answers with at most two segments.
        const int requests = (segments + 1) / 2 - (last ? 0 : 1);
        ASSERT_GT(requests, 0) << "a sweep or record of " << segments << " segments";
        int asked = 0;
        for (int attempt = 0; asked < requests; ++attempt) {
            ASSERT_LT(attempt, 200) << "the program did not ask for the segments";
            host_->advanceClock(ALL_DUE_MS);
            asked += holdTheNextOne() == m.daqClass ? 1 : 0;
        }
    }
};

// File > Close of a capture whose last sweep or record is on its way (auto-save on): the close's wait runs out and
// the window goes. The sweep or record that completes after is told in the main window with its count, never lost
// without a word; one that the stop leaves in part is no sweep or record, and nothing is told.
TEST_P(LateCloseRecordsTest, ASweepOrRecordCompletedAfterTheCloseIsToldWithItsCount)
{
    const Mode& m = *GetParam().p_mode;
    CQTXGUIDoc* p_doc = document();
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, m.mode));
    const int segments = segmentsOf(p_doc, m);
    ASSERT_GT(segments, 0);
    ASSERT_NO_FATAL_FAILURE(holdTheSegments(m, segments, GetParam().completes));

    command(ID_FILE_CLOSE);
    ASSERT_TRUE(app_->GetDocuments().empty()) << "the window did not close";
    ASSERT_TRUE(QTXMngr::getInstance()->isScanning()) << "the QTX2 answered while it was to hold";
    const int savedAtTheClose = saved(m);
    const uint64_t measuredAtTheClose = measured(m);

    host_->releaseHeld();
    // The analyzer tells the main window before the scanner leaves the scan.
    ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
    pumpEvents();
    EXPECT_EQ(savedAtTheClose, saved(m)) << "written after its window was gone";
    EXPECT_EQ(measuredAtTheClose, measured(m));
    const uint64_t whole = measured(m) / static_cast<uint64_t>(segments);
    if (!GetParam().completes) {
        // The receiver measured the rest; the program asked for none of it.
        EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_LATE_DATASETS).empty())
            << ::testing::PrintToString(notices_.texts());
        return;
    }
    ASSERT_TRUE(waitFor([&] { return !notices_.texts(QTXMngr::NOTICE_LATE_DATASETS).empty(); }))
        << "the late " << m.name << " was lost without a word";
    ASSERT_EQ(0u, measured(m) % static_cast<uint64_t>(segments)) << "a sweep or record was measured in part";
    ASSERT_LT(static_cast<uint64_t>(savedAtTheClose), whole) << "nothing came after the close";
    EXPECT_EQ(std::vector<std::string>{AnalyzerThread::noWindowText(whole - savedAtTheClose, m.mode)},
              notices_.texts(QTXMngr::NOTICE_LATE_DATASETS))
        << "the late " << m.name << " was not told with its count";
}

INSTANTIATE_TEST_SUITE_P(Modes, LateCloseRecordsTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.p_mode->name) +
                                    (info.param.completes ? "Completed" : "InPart");
                         });

}  // namespace
}  // namespace lateclose
}  // namespace shelltest
