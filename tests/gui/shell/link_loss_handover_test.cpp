// The connection's roads against what the receiver handed over and what the message pane says: a lost link's
// stops and saves come after the disconnect has let the workers hand over every dataset read; the pane says what
// is true after each connection step, and what a wait for the receiver waits for while it lasts and until the
// receiver has answered; the program's close waits for a silent receiver once.
#include "ForwardingDocument.h"
#include "FreeRunLink.h"
#include "PanePaints.h"
#include "ShellFixture.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qtx/source/StdDataset.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/PollScanner.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// Stands between the analyzer and the capture document: hands everything on, but holds the first tracking
// dataset it is given, and those after it, until it is let go.
class HoldingDocument : public ForwardingDocument {
public:
    explicit HoldingDocument(AcqDocument& doc) : ForwardingDocument(doc) { gate_.close(); }

    void addTrkDataset(unsigned run, StdDataset& ds, int count, int period) override
    {
        gate_.pass();
        doc_.addTrkDataset(run, ds, count, period);
    }

    bool holds() { return gate_.holds(); }
    void release() { gate_.open(); }

private:
    HandOffGate gate_;
};

using LinkLossTest = FreeRunLinkTest;

// The link goes silent during a free run and then the link's event comes (it stopped listening without the host
// closing it): the scanner waits for an answer that never comes, and the analyzer still holds datasets it read
// before. The lost link's disconnect comes first: it closes the link, which ends the scan, and the analyzer hands
// over what it holds before the stops and saves run, so that every dataset the host measured is in the capture's
// file and none is told late. The analyzer's hand-off is held until the host has seen the link closed, so the
// order is the road's own, whatever the load.
TEST_F(LinkLossTest, ALostLinksStopsAndSavesComeAfterItsDisconnect)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 5));
    HoldingDocument holding(*p_doc);
    QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(&holding);
    std::atomic<bool> over{false};
    std::thread releaser([&] {
        // Let go once the host has seen the link closed (the disconnect under way), not before.
        while (!over.load() && host_->connectionCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        holding.release();
    });
    // Five more measured and read; the analyzer's hand-off of them is held.
    const uint64_t packets = host_->packetCount();
    host_->advanceClock(5 * rate_);
    ASSERT_TRUE(waitBusy([&] { return holding.holds(); }));
    ASSERT_TRUE(host_->waitForPacketCount(packets + 3, 10000));
    // Silence: the next request gets no answer.
    host_->stallNext(1000000);
    ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() < 1000000; }));
    const uint64_t measured = sent();
    getNotifier().postMessage(WM_COMMAND, QTXMngr::ID_COMM_EVENT, 0);
    const bool ended = waitFor([&] {
        return !p_doc->isScanning() && !ShellPeer::isConnected(*frame()) &&
               !QTXMngr::getInstance()->isScanning();
    });
    over = true;
    releaser.join();
    ASSERT_TRUE(ended);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(measured, p_doc->getStdContents()->getNumSamples())
        << "a dataset the receiver handed over was not taken";
    EXPECT_EQ(static_cast<int>(measured), rowsSavedFor(captures_.path(), p_doc->GetTitle()));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the stop's save did not run";
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_LATE_DATASETS).empty())
        << ::testing::PrintToString(notices_.texts());
}

// Connection > New while connected, answered Yes: the old connection's close says "Ready" and the new one
// "Connected to the QTX2."; the pane ends with what is true, the new connection.
TEST_F(LinkLossTest, AfterConnectionNewThePaneSaysConnected)
{
    connect();
    ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    boxes_.answers = {IDYES};
    connect();
    pumpUntil([] { return false; }, 300);
    ASSERT_EQ(1u, boxes_.requests.size());
    EXPECT_EQ("This action will close your current connection to the QTX2. Do you wish to continue?",
              boxes_.requests[0].text);
    EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
    EXPECT_EQ("Connected to the QTX2.", framePane(0));
}

// Mode > Stop while the QTX2 holds its answer to the capture's last request: the window waits for it, and the
// message pane says so while it waits (painted then, the window being busy). Once the wait has run out, the pane
// keeps saying what the program waits for, and the window's scan pane says that the capture is stopping, whatever
// the stop posted meanwhile; once the QTX2 answers and the scanner has left the scan, the pane says "Connected to
// the QTX2." and the scan pane "IDLE". The answer is held until the test lets it go.
TEST_F(LinkLossTest, AStopThatWaitsForTheQtx2SaysSoUntilTheScanHasEnded)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    frame()->OnConnectionOpen();
    pumpEvents();
    CQTXGUIDoc* p_doc = document();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
    EXPECT_EQ("SCAN", childPane(1));
    host_->holdNext();
    ASSERT_TRUE(waitBusy([&] { return host_->heldReplies() == 1; }));
    PanePaints paints(frame());
    command(ID_MODE_STOP);
    EXPECT_TRUE(contains(paints.texts, PollScanner::WAITING_TEXT)) << ::testing::PrintToString(paints.texts);
    EXPECT_FALSE(p_doc->isScanning());
    ASSERT_TRUE(QTXMngr::getInstance()->getScanner()->isStopping());
    // Everything the stop posted is handled by now, and the panes' updates have run.
    pumpEvents();
    EXPECT_EQ(PollScanner::NOT_ANSWERED_TEXT, framePane(0));
    EXPECT_EQ(CChildFrame::SCAN_STOPPING_TEXT, childPane(1));
    host_->releaseHeld();
    EXPECT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; })) << framePane(0);
    EXPECT_FALSE(QTXMngr::getInstance()->isScanning());
    EXPECT_EQ("IDLE", childPane(1));
}

// File > Exit during a free run whose QTX2 answers nothing any more: the close waits once for the scanner to leave
// the stopped scan, bounded, before the stop's save (each wait told through the manager's wait sink), says what it
// waits for, and its last word is that the program closes without the answer. Every dataset the host measured is
// in the capture's file.
TEST_F(LinkLossTest, FileExitWithASilentQtx2WaitsOnceAndSaysItClosesWithoutTheAnswer)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 5));
    const std::string title = p_doc->GetTitle();
    const uint64_t measured = sent();
    host_->stallNext(1000000);
    ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() < 1000000; }));
    auto told = std::make_shared<std::vector<std::pair<std::string, bool>>>();
    QTXMngr::getInstance()->setWaitSink(
        [told](const std::string& text, bool waiting) { told->emplace_back(text, waiting); });
    command(ID_APP_EXIT);
    ASSERT_EQ(nullptr, app_->m_pMainWnd) << "the program did not close";
    flushDeferredDeletes();
    pumpEvents();
    QTXMngr::getInstance()->setWaitSink(nullptr);
    EXPECT_FALSE(QTXMngr::getInstance()->isConnected());
    const std::vector<std::pair<std::string, bool>> expected{{PollScanner::WAITING_TEXT, true},
                                                             {PollScanner::CLOSING_TEXT, false}};
    EXPECT_EQ(expected, *told);
    EXPECT_EQ(static_cast<int>(measured), rowsSavedFor(captures_.path(), title));
}

// The same as the window shows it: the message pane says what the close waits for, once, and last that the
// program closes without the answer.
TEST_F(LinkLossTest, FileExitWithASilentQtx2ShowsOneWaitAndATrueLastText)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 5));
    host_->stallNext(1000000);
    ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() < 1000000; }));
    PanePaints paints(frame());
    command(ID_APP_EXIT);
    ASSERT_EQ(nullptr, app_->m_pMainWnd) << "the program did not close";
    EXPECT_EQ(1, std::count(paints.texts.begin(), paints.texts.end(), PollScanner::WAITING_TEXT))
        << ::testing::PrintToString(paints.texts);
    ASSERT_FALSE(paints.texts.empty());
    EXPECT_EQ(PollScanner::CLOSING_TEXT, paints.texts.back()) << ::testing::PrintToString(paints.texts);
}

}  // namespace
}  // namespace shelltest
