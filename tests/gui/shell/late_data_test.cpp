// A free run stopped while the host is slow to answer its last batch request: the stop's wait runs out, the
// scanner still waits for the answer, and the user goes on at once. The batch is the stopped capture's: written
// by its save, or told with its count when it comes after that save, never dropped untold and never given to the
// next run. Every step is held to the count: rows in the capture's files + datasets told late = datasets the
// host measured, all of which the program read.
#include "ShellFixture.h"
#include "TrkCsvReader.h"

#include <cstdlib>
#include <filesystem>

#include "marncomm/source/MCTypes.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/LossLedger.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// The host's answer to the last batch request comes this late: past the stop's 2 s wait, within a road's wait.
constexpr int LATE_MS = 3500;
// The program's requests before it are answered this late, so that the late one is cued meanwhile.
constexpr int HOLD_MS = 500;
// What follows the count in the notice of datasets that came after their capture's save.
const char* const LATE_NOTICE = " arrived after the capture had ended";

class LateDataTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        FreeRunOpts free;
        free.load();
        free.setContinuousScan(true);
        ASSERT_TRUE(free.save());
        rate_ = static_cast<uint32_t>(free.getDisplayDataRate());
        setFileOptions(captures_.path(), true);
        host_->useManualClock();
        ASSERT_NO_FATAL_FAILURE(startConnected(p_doc_));
    }

    // Datasets the host measured and did not drop.
    uint64_t sent() const { return host_->production().tracking - host_->production().droppedTracking; }
    // Those of the capture running or stopped last: all that the host measured since the capture's start
    // reached the receiver (what it measured before, for a run that a closed link left going on, is no
    // capture's).
    uint64_t sentInCapture() const { return sent() - base_; }

    // Whether the host received a request for tracking datasets since its record was cleared.
    bool datasetsRequested() const
    {
        for (const HostPacketRecord& r : host_->received()) {
            if (r.bytes.size() > 5 && r.bytes[2] == e_mcpktCommand && r.bytes[5] == e_qtxclsStdDAQ)
                return true;
        }
        return false;
    }

    // Everything the capture's receiver measured is read: the document holds every dataset of the count.
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return p_doc_->getStdContents()->getNumSamples() >= sentInCapture(); }))
            << p_doc_->getStdContents()->getNumSamples() << " of " << sentInCapture() << " read";
    }

    // A free run started (by `start`, 0: already), once `least` of its datasets are in and everything
    // measured is read. The count starts once the start has reached the receiver: the scanner asks for
    // datasets only after it has started the receiver, and the receiver's clock stands still until then.
    void startWithData(UINT start, uint32_t least)
    {
        host_->clearReceived();
        if (start != 0)
            command(start);
        ASSERT_TRUE(p_doc_->isScanning());
        ASSERT_EQ(0u, p_doc_->getStdContents()->getNumSamples());
        ASSERT_TRUE(waitFor([&] { return datasetsRequested(); })) << "the scanner did not poll";
        base_ = sent();
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rate_);
            return p_doc_->getStdContents()->getNumSamples() >= least;
        }));
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // Five more datasets measured, and the program's next request answered lateMs late: returns once that
    // request is on its way. The program's requests are answered HOLD_MS late, with what was measured before,
    // one at a time, until one reads the receiver's status (the scanner does so at most once a second, after a
    // poll that found nothing): the request after it is a poll for datasets. While the status request waits
    // (the program sends nothing else meanwhile) the five are measured and the late answer cued. lateCued_
    // tells whether that was so (a busy machine may hold the test up longer): then the late request is the
    // poll that follows, the first the program sent after the five were measured.
    void cueLateRequest(int lateMs)
    {
        uint64_t held = 0;
        for (int request = 0;; ++request) {
            ASSERT_LT(request, 20) << "the program did not read the receiver's status";
            host_->lateNext(HOLD_MS);
            ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() == 0; }));
            held = host_->packetCount();
            if (lastCommandClass() == e_mcclsSupervisor)
                break;
        }
        host_->advanceClock(5 * rate_);
        host_->lateNext(lateMs);
        lateCued_ = host_->packetCount() == held;
        ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() == 0; }));
    }

    // Whether the late request (the last command the host received) asks for datasets: then its answer is a
    // batch of the capture, the five.
    bool lateRequestCarriesABatch()
    {
        return lateCued_ && lastCommandClass() == e_qtxclsStdDAQ &&
               p_doc_->getStdContents()->getNumSamples() < sentInCapture();
    }

    // The capture's last batch on its way, answered lateMs late.
    void lateBatchOnItsWay(int lateMs)
    {
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 5);
            ASSERT_NO_FATAL_FAILURE(cueLateRequest(lateMs));
            if (lateRequestCarriesABatch())
                return;
            // Once the scanner has its answer, again.
            const uint64_t packets = host_->packetCount();
            ASSERT_TRUE(waitBusy([&] { return host_->packetCount() > packets; }));
            ASSERT_NO_FATAL_FAILURE(settle());
        }
    }

    // A free run with some datasets in; then its last batch late, and Mode > Stop while that batch is on its
    // way, so that the stop's wait runs out. rowsAtStart_ holds the rows written before the capture.
    void stopWhileTheLastBatchIsLate(int lateMs)
    {
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 5);
            ASSERT_NO_FATAL_FAILURE(startWithData(ID_MODE_START, 10));
            rowsAtStart_ = allRows();
            ASSERT_NO_FATAL_FAILURE(cueLateRequest(lateMs));
            stoppedRun_ = p_doc_->getLiveRun();
            command(ID_MODE_STOP);
            ASSERT_FALSE(p_doc_->isScanning());
            // The scanner still waits for the batch (the stop's wait ran out), which the capture does not hold.
            if (QTXMngr::getInstance()->isScanning() && lateRequestCarriesABatch())
                return;
            // Not so (the late answer went elsewhere, or a busy machine held the stop up until it came): the
            // capture ends as a stop ends it, and again.
            ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
            pumpUntil([] { return false; }, 300);
        }
    }

    // A new run in the document: it holds its own datasets only, and its stop's save writes them.
    void expectANewRunOfItsOwn()
    {
        EXPECT_EQ(0u, p_doc_->getStdContents()->getNumSamples())
            << "the new run holds the stopped run's data";
        const int rowsBefore = allRows();
        ASSERT_NO_FATAL_FAILURE(startWithData(0, 3));
        command(ID_MODE_STOP);
        ASSERT_TRUE(waitFor([&] {
            return !QTXMngr::getInstance()->isScanning() && !ShellPeer::isStopped(*p_doc_);
        })) << "the stop's save did not run";
        EXPECT_EQ(static_cast<int>(sentInCapture()), allRows() - rowsBefore);
    }

    // The rows of every capture file written in the test.
    int allRows() const
    {
        int rows = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(captures_.path()))
            rows +=
                entry.is_regular_file() ? static_cast<int>(readTrk(entry.path().string()).rows().size()) : 0;
        return rows;
    }

    // The counts of the notices of datasets that came after their capture's save, in the order told.
    std::vector<uint64_t> lateCounts() const
    {
        std::vector<uint64_t> counts;
        for (const std::string& text : notices_.texts(QTXMngr::NOTICE_LATE_DATASETS)) {
            if (text.find(LATE_NOTICE) != std::string::npos)
                counts.push_back(std::strtoull(text.c_str(), nullptr, 10));
        }
        return counts;
    }

    // What the window told of datasets that came after their capture's save: each run's total, once, as its last
    // notice showed them (a run's total counts on in its window's later notices).
    uint64_t toldLate() const
    {
        const std::vector<std::string> texts = notices_.texts(QTXMngr::NOTICE_LATE_DATASETS);
        uint64_t told = 0;
        for (size_t at = 0; !texts.empty() && at != std::string::npos;) {
            told += std::strtoull(texts.back().c_str() + at, nullptr, 10);
            at = texts.back().find("\n\n", at);
            if (at != std::string::npos)
                at += 2;
        }
        return told;
    }

    uint32_t rate_ = 0;
    uint64_t base_ = 0;
    bool lateCued_ = false;
    int rowsAtStart_ = 0;
    unsigned stoppedRun_ = 0;  // the number of the capture stopped last
    CQTXGUIDoc* p_doc_ = nullptr;
};

// The roads that go on at once after the stop (a start, a change of mode, a close) each run the stop's save
// first: it waits for the scanner to leave the stopped scan, so that the late batch is in the save. Every
// dataset the host measured is in the stopped capture's files once, none is told lost, and a new run's
// contents hold none of them.
TEST_F(LateDataTest, ARoadThatGoesOnAtOnceWaitsForTheLateBatchBeforeTheStopsSave)
{
    const struct {
        const char* name;
        UINT command;
    } roads[] = {{"start", ID_MODE_START}, {"change of mode", ID_SWITCH_SP}, {"close", ID_FILE_CLOSE}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        if (p_doc_->getScanMode() != CQTXGUIDoc::e_smodeFree)
            command(ID_SWITCH_TRK);
        ASSERT_NO_FATAL_FAILURE(stopWhileTheLastBatchIsLate(LATE_MS));
        const uint64_t captured = sentInCapture();

        command(road.command);
        pumpUntil([] { return false; }, 300);
        EXPECT_EQ(static_cast<int>(captured), allRows() - rowsAtStart_)
            << "the stopped capture's rows, each once";
        // A closed window's count went with it: what it told is in the notices.
        if (road.command == ID_FILE_CLOSE) {
            EXPECT_EQ(std::vector<uint64_t>{}, lateCounts());
        } else {
            EXPECT_EQ(0u, toldLate());
        }
        if (road.command == ID_MODE_START) {
            ASSERT_NO_FATAL_FAILURE(expectANewRunOfItsOwn());
        }
    }
}

// The host answers only after the stop's wait and the start's: the start is refused before it saves, asks or
// lets anything go, and says why it cannot start. The stopped capture is still the window's: the late batch goes
// into its files with what came before (nothing of it is told late or given to a later run), and the next start
// runs afresh: a dataset handed over with the stopped capture's number while it runs is not its own, and is told.
TEST_F(LateDataTest, ABatchLaterThanEveryWaitGoesIntoTheRunsFilesWhenTheStartIsRefused)
{
    const std::string refusal =
        std::string("Unable to start the data acquisition!\n") + CQTXGUIDoc::SCANNER_BUSY_TEXT;
    ASSERT_NO_FATAL_FAILURE(stopWhileTheLastBatchIsLate(2000 + CQTXGUIDoc::START_WAIT_MS + 1500));
    const uint64_t captured = sentInCapture();
    const int before = static_cast<int>(p_doc_->getStdContents()->getNumSamples());
    ASSERT_LT(static_cast<uint64_t>(before), captured) << "the late batch is not late";

    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return contains(boxes_.texts(), refusal); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_FALSE(p_doc_->isScanning());
    ASSERT_TRUE(waitFor([&] {
        return !QTXMngr::getInstance()->isScanning() && !ShellPeer::isStopped(*p_doc_) &&
               allRows() - rowsAtStart_ == static_cast<int>(captured);
    })) << "rows "
        << allRows() - rowsAtStart_ << " of " << captured;
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(static_cast<int>(captured), allRows() - rowsAtStart_);
    EXPECT_EQ(0u, toldLate()) << ::testing::PrintToString(notices_.texts());

    command(ID_MODE_START);
    ASSERT_TRUE(p_doc_->isScanning());
    const unsigned nextRun = p_doc_->getLiveRun();
    // One more from the stopped capture's scan, handed over with that capture's number once the next one runs:
    // none of the new run's.
    ASSERT_NE(0u, stoppedRun_);
    p_doc_->addTrkDataset(stoppedRun_, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    ASSERT_NO_FATAL_FAILURE(expectANewRunOfItsOwn());
    EXPECT_EQ(1u, toldLate()) << "each told once";

    // Two from the next run's scan after its stop's save, once the scanner has left it: no scan end is left
    // to tell them at, and nothing else happens in the window. They are told all the same, each run's total
    // once: the stopped run's, and the next run's two.
    ASSERT_FALSE(QTXMngr::getInstance()->isScanning());
    p_doc_->addTrkDataset(nextRun, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    p_doc_->addTrkDataset(nextRun, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    const std::string shown =
        LossLedger::text(LossLedger::e_late, 1) + "\n\n" + LossLedger::text(LossLedger::e_late, 2);
    EXPECT_TRUE(waitFor([&] {
        const std::vector<std::string> texts = notices_.texts(QTXMngr::NOTICE_LATE_DATASETS);
        return !texts.empty() && texts.back() == shown;
    })) << ::testing::PrintToString(notices_.texts());
    EXPECT_EQ(3u, toldLate());
}

// Late datasets told twice before the first notice could be shown (the window busy meanwhile): the notice that
// is shown counts both, none is lost to the second's text.
TEST_F(LateDataTest, TwoLateCountsBeforeTheNoticeIsShownAreToldTogether)
{
    command(ID_MODE_START);
    ASSERT_TRUE(p_doc_->isScanning());
    const unsigned run = p_doc_->getLiveRun();
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
    pumpUntil([] { return false; }, 300);
    ASSERT_EQ(0u, toldLate());
    p_doc_->addTrkDataset(run, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    p_doc_->addTrkDataset(run, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    p_doc_->addTrkDataset(run, *harmonicsDataset(40.0f, 0.5f), 0, 0);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(std::vector<uint64_t>{3}, lateCounts()) << ::testing::PrintToString(notices_.texts());
}

// The user closes the connection during a free run (Connection > New, which connects again, or Close), its last
// batch on time or late: every capture stops first, with its stop's save, which has every dataset the host
// measured; then the old link closes. The user is told of no lost connection, and a new run starts afresh. A
// host that answers only after every wait has its last batch closed away with the link: that batch never reaches
// the program, and the close is still no lost connection.
TEST_F(LateDataTest, AConnectionTheUserClosesSavesItsCaptureFirstAndTellsNoLoss)
{
    const std::string lost = "Your connection to the QTX2 has been lost!";
    const int pastEveryWait = 2000 + CQTXGUIDoc::START_WAIT_MS + 2000;
    const struct {
        const char* name;
        UINT command;
        int lateMs;  // 0: on time
    } cases[] = {{"new", ID_CONNECTION_NEW, 0},
                 {"new, late batch", ID_CONNECTION_NEW, LATE_MS},
                 {"close, late batch", ID_CONNECTION_CLOSE, LATE_MS},
                 {"new, batch later than every wait", ID_CONNECTION_NEW, pastEveryWait}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rowsBefore = allRows();
        ASSERT_NO_FATAL_FAILURE(startWithData(ID_MODE_START, 10));
        if (c.lateMs > 0) {
            ASSERT_NO_FATAL_FAILURE(lateBatchOnItsWay(c.lateMs));
        }
        const uint32_t held = p_doc_->getStdContents()->getNumSamples();  // the late batch not in
        if (c.command == ID_CONNECTION_NEW) {
            boxes_.answers = {IDYES};  // "This action will close your current connection ..."
            QTimer::singleShot(0, [] { programWindow<CConnectionDlg>()->SendMessage(WM_COMMAND, IDOK, 0); });
        }
        command(c.command);
        pumpUntil([] { return false; }, 500);
        EXPECT_FALSE(p_doc_->isScanning());
        const uint64_t reached = c.lateMs == pastEveryWait ? held : sentInCapture();
        EXPECT_EQ(static_cast<int>(reached), allRows() - rowsBefore) << "the capture's rows, each once";
        EXPECT_EQ(0, p_doc_->getStdContents()->getNumPooled());
        EXPECT_FALSE(contains(boxes_.texts(), lost)) << ::testing::PrintToString(boxes_.texts());
        EXPECT_FALSE(contains(notices_.texts(), lost)) << ::testing::PrintToString(notices_.texts());
        EXPECT_EQ(0u, toldLate());
        if (c.command == ID_CONNECTION_CLOSE)
            command(ID_CONNECTION_OPEN);
        ASSERT_TRUE(waitFor(&guitest::linkUp));
        command(ID_MODE_START);
        ASSERT_NO_FATAL_FAILURE(expectANewRunOfItsOwn());
        EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).empty());
    }
}

}  // namespace
}  // namespace shelltest
