// The connection's roads against what the receiver handed over and what the message pane says: a lost link's
// stops and saves come after the disconnect has let the workers hand over every dataset read; the pane says what
// is true after each connection step, and what a wait for the receiver waits for while it lasts.
#include "ForwardingDocument.h"
#include "FreeRunLink.h"
#include "ShellFixture.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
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

// Every text the message pane was painted with, in order (repeats folded).
class PanePaints : public QObject {
public:
    explicit PanePaints(CMainFrame* p_frame) : p_frame_(p_frame)
    {
        QWidget* p_bar = p_frame->getStatusBar().widget();
        p_bar->installEventFilter(this);
        for (QWidget* p_child : p_bar->findChildren<QWidget*>())
            p_child->installEventFilter(this);
    }
    std::vector<std::string> texts;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const std::string text = p_frame_->getStatusBar().GetPaneText(0);
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
        }
        return false;
    }

private:
    CMainFrame* p_frame_;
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
        return !p_doc->isScanning() && !frame()->isConnectedFlag() && !QTXMngr::getInstance()->isScanning();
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

// Mode > Stop while the QTX2 does not answer the capture's last request: the window waits for the answer, and the
// message pane says so while it waits (painted then, the window being busy); afterwards it says what is true.
TEST_F(LinkLossTest, AStopThatWaitsForTheQtx2SaysSoWhileItWaits)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    frame()->OnConnectionOpen();
    pumpEvents();
    CQTXGUIDoc* p_doc = document();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 0; }));
    host_->stallNext(1000000);
    ASSERT_TRUE(waitBusy([&] { return host_->pendingCues() < 1000000; }));
    PanePaints paints(frame());
    command(ID_MODE_STOP);
    EXPECT_TRUE(contains(paints.texts, PollScanner::WAITING_TEXT)) << ::testing::PrintToString(paints.texts);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ("Connected to the QTX2.", framePane(0));
    EXPECT_FALSE(p_doc->isScanning());
}

}  // namespace
}  // namespace shelltest
