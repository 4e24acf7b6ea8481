// The shell's failure paths: a start that fails after the receiver started, a save whose format fails, a
// sweep without a step, a read that fails while the time plot is drawn, and warnings that arrive while one is
// open.
#include "ShellFixture.h"

#include <QApplication>
#include <QTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "support/WarningTexts.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// A second view of the document whose update at the scan's start fails, after the receiver started.
class FailingStartView : public CView {
public:
    void OnUpdate(CView*, LPARAM hint, CObject*) override
    {
        if (hint == HINT_SCAN_STARTED)
            throw std::runtime_error("the view could not prepare the scan");
    }
};

// Tracking contents whose read of one sample fails.
class FailingReadContents : public StdDocContents {
public:
    explicit FailingReadContents(uint32_t failing) : failing_(failing) {}
    int getDatasetBySample(StdDataset& out, uint32_t sampleNumber) override
    {
        if (sampleNumber == failing_)
            throw std::runtime_error("sample unreadable");
        return StdDocContents::getDatasetBySample(out, sampleNumber);
    }

private:
    uint32_t failing_;
};

bool hasText(const std::vector<std::string>& texts, const std::string& wanted)
{
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

class FailurePathsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }
};

TEST_F(FailurePathsTest, StartFailingAfterTheReceiverStartedStopsItAgain)
{
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    ASSERT_NE(nullptr, p_scanner);
    FailingStartView failing;
    document()->AddView(&failing);
    command(ID_MODE_START);
    pumpEvents();
    document()->RemoveView(&failing);

    EXPECT_TRUE(hasText(boxes_.texts(), "Unable to start the data acquisition!"))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_FALSE(document()->isScanning());
    EXPECT_FALSE(p_scanner->isScanning()) << "the document is idle over a running receiver";
    EXPECT_EQ("IDLE", childPane(1));

    // The next start, without the failure, runs as usual.
    command(ID_MODE_START);
    EXPECT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 2; }));
    EXPECT_TRUE(document()->isScanning());
    command(ID_MODE_STOP);
}

// A start whose configuration the receiver refuses ends its capture in its document as Stop would, before the
// tracking sheet opens for the user to mend it (the first refusal) or the receiver's refusal is told with its
// cause (a later one, in the notice of the capture's communication errors): the pane says IDLE, the document runs no capture, and the next Start starts at the first click.
TEST_F(FailurePathsTest, AStartTheReceiverRefusesLeavesItsDocumentIdle)
{
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    // Every modal window that comes up (the tracking sheet) is cancelled; the document's state is taken as it
    // opens.
    std::vector<std::string> modals;
    bool scanningAtTheSheet = true;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* p_modal = QApplication::activeModalWidget();
        CWnd* p_wnd = WindowRegistry::instance().find(p_modal);
        if (p_wnd == nullptr)
            return;
        modals.push_back(p_modal->windowTitle().toStdString());
        scanningAtTheSheet = p_doc->isScanning();
        if (auto* p_sheet = dynamic_cast<CPropertySheet*>(p_wnd))
            p_sheet->PressButton(PSBTN_CANCEL);
        else if (auto* p_dlg = dynamic_cast<CDialog*>(p_wnd))
            p_dlg->EndDialog(IDCANCEL);
    });
    closer.start(50);
    auto commErrorShown = [this] {
        CMsgBoxDlg* p_notice = noticeWindows_.window(QTXMngr::NOTICE_COMM_ERROR);
        return p_notice != nullptr && p_notice->IsWindowVisible();
    };
    const struct {
        const char* name;
        const char* sheet;  // the modal window the refusal opens, or empty
    } refusals[] = {
        {"the first refusal opens the tracking sheet", "Standard Tracking Mode Configuration"},
        {"a later refusal is told in a notice", ""},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        modals.clear();
        boxes_.requests.clear();
        host_->nakNext(11);
        command(ID_SCAN_FREE_RUN);
        ASSERT_TRUE(waitFor([&] {
            return !QTXMngr::getInstance()->isScanning() && !p_doc->isScanning() &&
                   (*refusal.sheet == '\0' ? commErrorShown() : !modals.empty());
        })) << "the document still runs its capture: "
            << childPane(1);
        pumpUntil([] { return false; }, 200);
        EXPECT_EQ("IDLE", childPane(1));
        if (*refusal.sheet != '\0') {
            EXPECT_EQ(std::vector<std::string>{refusal.sheet}, modals);
            EXPECT_FALSE(scanningAtTheSheet) << "the sheet opened over a capture the document believed ran";
        } else {
            // The receiver answered: its refusal and its cause, not a fault of the link.
            EXPECT_EQ("The QTX2 refused the request.\r\nInvalid packet data received - unable to parse.",
                      noticeWindows_.text(QTXMngr::NOTICE_COMM_ERROR));
        }
    }
    closer.stop();
    command(ID_SCAN_FREE_RUN);
    EXPECT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() >= 2; }));
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ("SCAN", childPane(1));
    // The end of an earlier scan, told late, leaves the capture that took its place running.
    frame()->SendMessage(UWM_SCAN_ENDED, static_cast<WPARAM>(p_doc->getLiveRun() - 1), 0);
    frame()->SendMessage(UWM_SCAN_ENDED, 0, 0);
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ("SCAN", childPane(1));
    command(ID_MODE_STOP);
}

TEST_F(FailurePathsTest, FormatFailureFailsTheSaveAndKeepsTheCounter)
{
    CQTXGUIDoc* p_doc = document();
    const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(40.0f, 0.5f);
    const StdDataset& ds = *p_ds;
    for (int i = 0; i < 200; ++i)  // rows well beyond one archive buffer: the format itself writes
        p_doc->getStdContents()->addDataset(ds);
    p_doc->SetModifiedFlag(TRUE);
    const std::string folder = captures_.path() + "/TRK/";
    const std::string path = folder + "Capture CSV1_0.csv";
    {
        // The file may not grow beyond 8 KB (ulimit -f): the format's writes fail part way.
        rlimit saved{};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
        rlimit limited = saved;
        limited.rlim_cur = 8192;
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
        command(ID_FILE_SAVE);
        ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &saved));
    }
    pumpEvents();
    EXPECT_TRUE(hasText(boxes_.texts(), "And error occured while saving this document - save failed.\n" +
                                            path + ": " + std::strerror(EFBIG)))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_TRUE(p_doc->IsModified());
    EXPECT_EQ(0, ShellPeer::fileCounter(*p_doc));
    struct stat st {};
    EXPECT_NE(0, ::stat(path.c_str(), &st)) << "the failed save left a file of " << st.st_size << " bytes";
    EXPECT_EQ(200, p_doc->getStdContents()->getNumPooled());

    // The same save without the limit: it succeeds, clears the flag and counts.
    p_doc->getStdContents()->addDataset(ds);
    command(ID_FILE_SAVE);
    EXPECT_FALSE(p_doc->IsModified());
    EXPECT_EQ(1, ShellPeer::fileCounter(*p_doc));
    EXPECT_EQ(0u, readText(path).find("Firmware Rev,GUI Rev, IP"));
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
}

// The sweep graph takes the configuration's own point count; a step of 0 never reaches it (the document's
// copy takes the minimum step), so nothing divides by it.
TEST_F(FailurePathsTest, SweepGraphPointsFollowTheStepAndAStepOfZeroNeverDivides)
{
    struct Case {
        uint32_t step;
        int points;
    };
    const int minStepPoints = static_cast<int>(10000000 / SWEEP_MIN_STEP + 1);
    for (const Case& c : {Case{1000000, 11}, Case{0, minStepPoints}, Case{3000000, 4}}) {
        CQTXGUIDoc* p_doc = document();
        p_doc->setScanMode(2);
        SweepCfgObj* p_cfg = p_doc->getSweepContents()->getSweepCfgObj();
        p_cfg->setStepMode(e_qtxStepModeLinear);
        p_cfg->setStartFreq(10000000);
        p_cfg->setStopFreq(20000000);
        p_cfg->setStepFreq(c.step);
        command(ID_VIEW_TABLE_TRK);
        command(ID_VIEW_TIME_PLOT_TRK);
        ASSERT_EQ(CQTXGUIView::e_graphSweep, shownGraph()) << c.step;
        PEGraph* p_graph = ShellPeer::graph(*view(), CQTXGUIView::e_graphSweep);
        ASSERT_NE(nullptr, p_graph);
        EXPECT_EQ(c.points, p_graph->getOpts().getNumPts()) << c.step;
    }
    // The configuration itself: a linear step of 0 counts no points.
    SweepCfgObj cfg;
    cfg.setStepMode(e_qtxStepModeLinear);
    cfg.setStartFreq(10000000);
    cfg.setStopFreq(20000000);
    cfg.setStepFreq(0);
    EXPECT_EQ(0u, cfg.getNumSweepPts());
}

TEST_F(FailurePathsTest, TimePlotSkipsAPointWhoseReadFails)
{
    CQTXGUIDoc* p_doc = restartWithContents([] { return std::make_unique<FailingReadContents>(1); });
    const float voltages[] = {10.0f, 20.0f, 30.0f};
    for (float v : voltages)
        p_doc->getStdContents()->addDataset(*harmonicsDataset(v, 0.5f));

    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    PESubset* p_series = p_plot->subsets().findByTitle("13.56: 1: 1: Voltage");
    ASSERT_NE(nullptr, p_series);
    const PEPointBuffer& points = p_series->getPoints();
    ASSERT_EQ(2, points.getCount()) << "the unreadable sample has no point, nor an older one in its place";
    StdRecord first{};
    first.voltage = voltages[0];
    StdRecord third{};
    third.voltage = voltages[2];
    EXPECT_EQ(1.0f, points.get(0).x);
    EXPECT_FLOAT_EQ(static_cast<float>(CQTXGUIView::timePlotValue(4, first, nullptr)), points.get(0).y);
    EXPECT_EQ(3.0f, points.get(1).x) << "x advances over the skipped sample";
    EXPECT_FLOAT_EQ(static_cast<float>(CQTXGUIView::timePlotValue(4, third, nullptr)), points.get(1).y);
}

// Warnings made at run time (a transient record lost, a save that failed) that arrive while one is open wait
// for it to close instead of stacking boxes over it; a running count that grew meanwhile shows once, up to date,
// in its notice.
TEST_F(FailurePathsTest, RunTimeWarningsArrivingWhileOneIsOpenWaitForItAndACountShowsOnce)
{
    QTXMngr* p_mngr = QTXMngr::getInstance();
    constexpr int COUNT = QTXMngr::WARNING_ARC_RECORDS_LOST;
    int open = 0;
    int deepest = 0;
    boxes_.onShow = [&](const MessageBoxRequest&) {
        ++open;
        deepest = std::max(deepest, open);
        if (boxes_.requests.size() == 1) {
            // The box's own event loop runs while it is open.
            p_mngr->postWarningText(COUNT, "lost: 1.");
            p_mngr->postWarningText("A save failed.");
            p_mngr->postWarningText(COUNT, "lost: 2.");
            pumpEvents();
        }
        --open;
    };
    p_mngr->postWarningText("The first warning.");
    pumpEvents();
    EXPECT_EQ(1, deepest);
    // No capture runs: a warning without a kind is a box; a running count is a notice, never a box.
    EXPECT_EQ((std::vector<std::string>{"The first warning.", "A save failed."}), boxes_.texts());
    EXPECT_EQ(std::vector<std::string>{"lost: 2."}, notices_.texts(COUNT));
    std::string left;
    EXPECT_FALSE(takeWarningText(*p_mngr, left)) << left;
}

}  // namespace
}  // namespace shelltest
