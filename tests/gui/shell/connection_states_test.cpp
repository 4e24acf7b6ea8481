// The main frame's connection states against timer 1, the status box, the panes, the messages and the
// pending command.
#include "FreeRunLink.h"
#include "ShellFixture.h"

#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>

#include "common/sys/CriticalSection.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "support/MessageBoxHooks.h"
#include "support/ShellPeer.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"

#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class ConnectionStatesTest : public FreeRunLinkTest {
protected:
    // How often the loss of the link was told, in boxes and notices.
    long timesLossTold()
    {
        const std::string lost = "Your connection to the QTX2 has been lost!";
        std::vector<std::string> told = boxes_.texts();
        for (const std::string& text : notices_.texts())
            told.push_back(text);
        return std::count(told.begin(), told.end(), lost);
    }

    // A continuous free run with auto-save on, connected without reconnection, once it has datasets.
    void startAutoSavingFreeRun(CQTXGUIDoc*& p_doc)
    {
        ASSERT_NO_FATAL_FAILURE(openForFreeRuns());
        p_doc = document();
        command(ID_MODE_START);
        ASSERT_TRUE(
            waitFor([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumSamples() >= 5; }));
    }
    // A port nothing listens on.
    void pointAtNothing(bool reconnect)
    {
        StandInHostOptions o;
        o.port = 0;
        StandInHost gone(o);
        gone.start();
        const int port = gone.port();
        gone.stop();
        opts()->setTCPIP("127.0.0.1", port);
        opts()->setReconnect(reconnect ? 1 : 0);
    }
    int ticksConnected_ = 0;
    std::string secondLine() { return statusBox()->GetDlgItemText(CStaticMsgBoxDlg::IDC_SECOND_LINE); }
};

TEST_F(ConnectionStatesTest, OpenSucceedsAndStartsTimerOne)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
    EXPECT_TRUE(ShellPeer::isConnected(*frame()));
    EXPECT_TRUE(WindowTimers::armed(frame()));
    EXPECT_EQ("Connected to the QTX2.", framePane(0));
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    EXPECT_TRUE(boxes_.requests.empty());
}

TEST_F(ConnectionStatesTest, FailureWithoutReconnectionIsReportedOnceWithItsCause)
{
    pointAtNothing(false);
    frame()->OnConnectionOpen();
    pumpEvents();
    EXPECT_FALSE(QTXMngr::getInstance()->isConnected());
    EXPECT_FALSE(WindowTimers::armed(frame()));
    ASSERT_EQ(1u, boxes_.requests.size());
    EXPECT_EQ(0u, boxes_.requests[0].text.find("Unable to connect to the QTX2!\r\n"))
        << boxes_.requests[0].text;
    EXPECT_GT(boxes_.requests[0].text.size(), std::string("Unable to connect to the QTX2!\r\n").size());
    EXPECT_FALSE(statusBox()->IsWindowVisible());
}

TEST_F(ConnectionStatesTest, FailureWithReconnectionShowsTheBoxAndRetriesOnTheTimer)
{
    pointAtNothing(true);
    frame()->OnConnectionOpen();
    pumpEvents();
    EXPECT_TRUE(boxes_.requests.empty());
    EXPECT_TRUE(statusBox()->IsWindowVisible());
    EXPECT_EQ("", secondLine());
    EXPECT_TRUE(WindowTimers::armed(frame()));
    EXPECT_FALSE(ShellPeer::isConnected(*frame()));

    // The timer's attempt fails as well: the retry line and the timer again.
    frame()->SendMessage(UWM_RECONNECT, 0, 0);
    pumpEvents();
    EXPECT_EQ("(Retry in 1 sec)", secondLine());
    EXPECT_TRUE(WindowTimers::armed(frame()));
    grab(statusBox()->widget(), "shell_status_box_retry.png");

    // The host is back: the next tick connects and closes the box.
    opts()->setTCPIP("127.0.0.1", host_->port());
    ASSERT_TRUE(waitFor([&] { return QTXMngr::getInstance()->isConnected(); }, 15000));
    EXPECT_TRUE(waitFor([&] { return !statusBox()->IsWindowVisible(); }));
    EXPECT_TRUE(ShellPeer::isConnected(*frame()));
}

TEST_F(ConnectionStatesTest, StatusBoxCancelLeavesNotConnectedInThePane)
{
    pointAtNothing(true);
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(statusBox()->IsWindowVisible());
    statusBox()->SendMessage(WM_COMMAND, IDCANCEL, 0);
    pumpEvents();
    EXPECT_FALSE(WindowTimers::armed(frame()));
    EXPECT_EQ("Not connected. Select \"Connection->New...\" from the main menu.", framePane(0));
}

// Close while reconnecting is the disconnected state: the box goes, and a retry or a box already posted
// by the reconnection cycle does nothing once handled.
TEST_F(ConnectionStatesTest, CloseWhileReconnectingHidesTheBoxAndEndsTheRetries)
{
    pointAtNothing(true);
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(statusBox()->IsWindowVisible());
    opts()->setTCPIP("127.0.0.1", host_->port());
    frame()->PostMessage(UWM_RECONNECT, 0, 0);
    frame()->PostMessage(UWM_SHOW_STATUS_BOX, 0, 0);
    command(ID_CONNECTION_CLOSE);
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    EXPECT_FALSE(WindowTimers::armed(frame()));
    EXPECT_FALSE(QTXMngr::getInstance()->isConnected());
    EXPECT_EQ("Ready", framePane(0));
    EXPECT_TRUE(boxes_.requests.empty());
}

TEST_F(ConnectionStatesTest, CloseThenOpenHandlesALostLinkAgain)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    frame()->OnConnectionClose();
    pumpEvents();
    EXPECT_FALSE(QTXMngr::getInstance()->isConnected());
    EXPECT_FALSE(WindowTimers::armed(frame()));
    EXPECT_EQ("Ready", framePane(0));
    EXPECT_EQ("DISCONNECTED", framePane(1));
    // The user closed the link: an event of the closed link starts no reconnection.
    command(ID_COMM_EVENT);
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    EXPECT_EQ("Ready", framePane(0));

    command(ID_CONNECTION_OPEN);
    ASSERT_TRUE(QTXMngr::getInstance()->isConnected());
    host_->dropNow();
    EXPECT_TRUE(waitFor([&] { return statusBox()->IsWindowVisible(); }));
    EXPECT_EQ("Reconnecting to the QTX2 receiver...", framePane(0));
}

TEST_F(ConnectionStatesTest, LostLinkWithoutReconnectionWarnsAndStops)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    opts()->setReconnect(0);
    host_->dropNow();
    ASSERT_TRUE(waitFor([&] { return !boxes_.requests.empty(); }));
    EXPECT_EQ("Your connection to the QTX2 has been lost!", boxes_.requests[0].text);
    EXPECT_FALSE(WindowTimers::armed(frame()));
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    EXPECT_TRUE(waitFor([&] { return framePane(0).rfind("Not connected.", 0) == 0; }));
}

// The link goes during a free run, without reconnection: the capture stops in its document as Stop stops it
// (its window idle, its stop's save written, nothing left waiting), and the user is told once that the
// connection was lost.
TEST_F(ConnectionStatesTest, ALostLinkStopsTheCaptureInItsDocument)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startAutoSavingFreeRun(p_doc));
    const std::string title = p_doc->GetTitle();

    host_->dropNow();
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); })) << "the document believes its capture runs";
    EXPECT_EQ("IDLE", childPane(1));
    expectStopsSaveWritten(p_doc, captures_.path(), title);
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(1, timesLossTold()) << ::testing::PrintToString(boxes_.texts());
}

// The link goes during a free run while the window is busy with the capture's contents: the analyzer's hand-off
// of the last batch waits at the document's door until the link is really closed (the manager says so). The
// datasets are the capture's all the same: the lost link's stop's save writes every dataset the host measured,
// once, and none stays pooled for the next Start to drop.
TEST_F(ConnectionStatesTest, ALostLinksStopSaveCoversTheAnalyzersLastHandOver)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 10));
    {
        std::lock_guard<CriticalSection> busy(p_doc->getStdContents()->getLock());
        // Five more measured and read: the analyzer's hand-off of them waits at the door.
        const uint64_t packets = host_->packetCount();
        host_->advanceClock(5 * rate_);
        ASSERT_TRUE(host_->waitForPacketCount(packets + 3, 10000));
        ASSERT_LT(p_doc->getStdContents()->getNumSamples(), sent());
        host_->dropNow();
        ASSERT_TRUE(waitBusy([] { return !QTXMngr::getInstance()->isConnected(); }));
    }
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isConnected(*frame()); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(sent(), p_doc->getStdContents()->getNumSamples())
        << "a dataset the receiver handed over was dropped";
    EXPECT_EQ(static_cast<int>(sent()), rowsSavedFor(captures_.path(), p_doc->GetTitle()));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the stop's save did not run";
    EXPECT_EQ(1, timesLossTold());
}

// The link goes during a free run whose workers have nothing more to post (the analyzer no longer hands over to
// the document, as for a window on its way out, so its scan ends without a scan-stopped event): the lost link's
// stop's save runs all the same, once.
TEST_F(ConnectionStatesTest, ALostLinksStopSaveRunsOnceWhenTheWorkersPostNothingMore)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 10));
    QTXMngr::getInstance()->getScanner()->detachDocument(p_doc);
    host_->dropNow();
    ASSERT_TRUE(waitBusy([] { return !QTXMngr::getInstance()->isScanning(); }));
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isConnected(*frame()); }));
    pumpUntil([] { return false; }, 300);
    const int rows = rowsSavedFor(captures_.path(), p_doc->GetTitle());
    EXPECT_EQ(static_cast<int>(sent()), rows);
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled()) << "the stop's save did not run";
    // A scan-stopped event that comes after all the same finds the save made.
    p_doc->postScanStopped();
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(rows, rowsSavedFor(captures_.path(), p_doc->GetTitle()));
}

// Each loss of the link is news once a new connection has been made: lost, connected again, lost again, and
// the user is told twice.
TEST_F(ConnectionStatesTest, ALossAfterAReconnectionIsToldAgain)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    opts()->setReconnect(0);
    for (int loss = 1; loss <= 2; ++loss) {
        SCOPED_TRACE(loss);
        ASSERT_TRUE(QTXMngr::getInstance()->isConnected());
        host_->dropNow();
        EXPECT_TRUE(waitFor([&] { return timesLossTold() == loss && !ShellPeer::isConnected(*frame()); }))
            << ::testing::PrintToString(boxes_.texts());
        frame()->OnConnectionOpen();
        pumpEvents();
    }
}

// The scanner that finds the link gone and the link's own event both tell of the loss, in either order: the
// user is told once for one loss.
TEST_F(ConnectionStatesTest, ALostLinkIsToldOnceWhicheverFindsItFirst)
{
    ASSERT_TRUE(saveContinuousFreeRun());
    frame()->OnConnectionOpen();
    pumpEvents();
    opts()->setReconnect(0);
    CQTXGUIDoc* p_doc = document();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
    // The scanner's word first, then the link's event; then the scanner's word once more, as late as it comes.
    getNotifier().postWarning(IDS_CONNECTION_LOST);
    pumpEvents();
    host_->dropNow();
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isConnected(*frame()); }));
    pumpUntil([] { return false; }, 300);
    getNotifier().postWarning(IDS_CONNECTION_LOST);
    pumpEvents();
    EXPECT_EQ(1, timesLossTold()) << ::testing::PrintToString(boxes_.texts());
}

// The link breaks in the middle of a reply during a free run, with reconnection on: the warning that the
// connection was lost goes away by itself once the automatic reconnection has made a new one (the box is the
// program's real one here).
TEST_F(ConnectionStatesTest, TheLostConnectionWarningGoesWhenTheReconnectionSucceeds)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    ConnectionOpts stored;
    stored.load();
    ASSERT_EQ(1, stored.getReconnect()) << "the connection options the program started with";
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() > 0; }));

    const QString lost = "Your connection to the QTX2 has been lost!";
    auto lostBox = [&]() -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box != nullptr && box->isVisible() && box->text() == lost)
                return box;
        return nullptr;
    };
    // Told while the capture runs: a notice, not a box that would hold the user's Stop.
    auto lostNotice = [&] {
        CMsgBoxDlg* p_wnd = noticeWindows_.window(QTXMngr::NOTICE_OTHER);
        return p_wnd != nullptr && p_wnd->IsWindowVisible() &&
               noticeWindows_.text(QTXMngr::NOTICE_OTHER).find(lost.toStdString()) != std::string::npos;
    };
    bool seen = false;
    bool forced = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        seen = seen || lostBox() != nullptr || lostNotice();
        // A box still up long after the reconnection is closed here, so that the test ends.
        if (seen && QTXMngr::getInstance()->isConnected() && ShellPeer::isConnected(*frame())) {
            if (++ticksConnected_ > 100)
                if (QMessageBox* box = lostBox()) {
                    forced = true;
                    box->reject();
                }
        }
    });
    watch.start(20);
    const MessageBoxHook recorder = setMessageBoxHook(nullptr);
    host_->closeMidReplyNext();
    const bool done = waitFor(
        [&] {
            return seen && ShellPeer::isConnected(*frame()) && QTXMngr::getInstance()->isConnected() &&
                   lostBox() == nullptr && !lostNotice();
        },
        30000);
    setMessageBoxHook(recorder);
    watch.stop();
    EXPECT_TRUE(done);
    EXPECT_TRUE(seen) << "the lost link was told";
    EXPECT_FALSE(forced) << "the warning stayed up after the reconnection";
    EXPECT_FALSE(statusBox()->IsWindowVisible());
    command(ID_MODE_STOP);
}

TEST_F(ConnectionStatesTest, PendingStartIsPostedAgainAfterTheConnection)
{
    // Mode > Start while disconnected opens the connection and then starts by itself.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->isScanning(); }));
    EXPECT_FALSE(QTXMngr::getInstance()->hasPendingCommand());
    EXPECT_EQ("SCAN", childPane(1));
}

TEST_F(ConnectionStatesTest, CancelledNewConnectionKeepsTheHeartbeat)
{
    frame()->OnConnectionOpen();
    pumpEvents();
    ASSERT_TRUE(WindowTimers::armed(frame()));
    QTimer::singleShot(0, [] { programWindow<CConnectionDlg>()->SendMessage(WM_COMMAND, IDCANCEL, 0); });
    command(ID_CONNECTION_NEW);
    EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
    EXPECT_TRUE(WindowTimers::armed(frame()));

    // Answered No: the old connection and its heartbeat stay.
    boxes_.answers = {IDNO};
    QTimer::singleShot(0, [] { programWindow<CConnectionDlg>()->SendMessage(WM_COMMAND, IDOK, 0); });
    command(ID_CONNECTION_NEW);
    ASSERT_EQ(1u, boxes_.requests.size());
    EXPECT_EQ("This action will close your current connection to the QTX2. Do you wish to continue?",
              boxes_.requests[0].text);
    EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
    EXPECT_TRUE(WindowTimers::armed(frame()));
}

}  // namespace
}  // namespace shelltest
