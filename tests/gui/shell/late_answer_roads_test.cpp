// The roads that meet a stopped free run whose QTX2 has not answered its last request: the host holds that answer
// (a batch of datasets) until the test lets it go, so every wait of the road runs out whatever the load, and the
// batch then comes through the scanner and the analyzer's hand-off as it would. A start refused meanwhile changes
// nothing, and the batch goes where it goes without the start; a road that goes on keeps the batch in the run's
// file while the window is there, and the main window tells it with its count once the window is gone. Every
// count is held to what the host measured: rows in the files + datasets told = datasets measured.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "FreeRunLink.h"
#include "TrkCsvReader.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "qtx/client/QTXCTypes.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace lateanswer {
namespace {

const std::string REFUSAL =
    std::string("Unable to start the data acquisition!\n") + CQTXGUIDoc::SCANNER_BUSY_TEXT;
constexpr const char* CLEAR_QUESTION = "Starting a new acquisition mode will clear all data";

int countStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    int n = 0;
    for (const std::string& text : texts)
        n += text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

class LateAnswerTest : public FreeRunLinkTest {
protected:
    // The host has measured `more` datasets past those the capture took, and holds its answer to the program's
    // request for them: the scanner waits for that batch, which the window does not hold yet.
    void holdABatch(CQTXGUIDoc* p_doc, uint32_t more)
    {
        for (int attempt = 0;; ++attempt) {
            ASSERT_LT(attempt, 50) << "the program did not ask for datasets";
            host_->clearReceived();
            host_->advanceClock(more * rate_);
            host_->holdNext();
            ASSERT_TRUE(waitBusy([&] { return host_->heldReplies() == 1; }));
            if (lastCommandClass() == e_qtxclsStdDAQ && p_doc->getStdContents()->getNumSamples() < sent())
                return;
            // Another request (the receiver's status): answered, and everything read, again.
            host_->releaseHeld();
            ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() == sent(); }));
        }
    }

    // The held answer goes; the scanner leaves the stopped scan, and the window has handled what that ends.
    void releaseTheBatch()
    {
        host_->releaseHeld();
        ASSERT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
        pumpUntil([] { return false; }, 300);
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
};

// Mode > Start while the stopped capture waits for its last batch, with auto-save on and off: the start waits for
// the scanner before it asks or lets anything go, says why it cannot start, and changes nothing: no question, the
// data on screen stay, and the late batch joins the stopped run as it does with no start (into its file, or
// pooled with the rest for a later save).
class RefusedStartTest : public LateAnswerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RefusedStartTest, AStartRefusedDuringTheStopsWaitChangesNothing)
{
    const bool autoSave = GetParam();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 3));
    setFileOptions(captures_.path(), autoSave);
    const int rowsBefore = allRows();
    const uint64_t base = sent() - p_doc->getStdContents()->getNumSamples();
    ASSERT_NO_FATAL_FAILURE(holdABatch(p_doc, 5));
    command(ID_MODE_STOP);
    ASSERT_FALSE(p_doc->isScanning());
    ASSERT_TRUE(QTXMngr::getInstance()->isScanning()) << "the QTX2 answered while it was to hold";
    const uint32_t shown = p_doc->getStdContents()->getNumSamples();
    boxes_.requests.clear();
    boxes_.answers = {IDYES, IDYES};

    command(ID_MODE_START);
    EXPECT_TRUE(waitFor([&] { return contains(boxes_.texts(), REFUSAL); }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(0, countStarting(boxes_.texts(), CLEAR_QUESTION)) << ::testing::PrintToString(boxes_.texts());
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_EQ(shown, p_doc->getStdContents()->getNumSamples()) << "the refused start cleared the data";

    ASSERT_NO_FATAL_FAILURE(releaseTheBatch());
    const uint64_t measured = sent() - base;
    EXPECT_EQ(measured, p_doc->getStdContents()->getNumSamples()) << "the late batch did not join its run";
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_LATE_DATASETS).empty())
        << ::testing::PrintToString(notices_.texts());
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
        << ::testing::PrintToString(notices_.texts());
    if (autoSave) {
        EXPECT_EQ(static_cast<int>(measured), allRows() - rowsBefore) << "the run's rows, each once";
    } else {
        EXPECT_EQ(rowsBefore, allRows());
        EXPECT_EQ(static_cast<int>(measured) - rowsBefore, p_doc->getStdContents()->getNumPooled());
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

INSTANTIATE_TEST_SUITE_P(AutoSave, RefusedStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "On" : "Off");
                         });

class LateAnswerRoadTest;

struct Road {
    const char* name;
    std::function<void(LateAnswerRoadTest&)> take;
    bool windowStays;
};

void PrintTo(const Road& road, std::ostream* p_os)
{
    *p_os << road.name;
}

class LateAnswerRoadTest : public LateAnswerTest, public ::testing::WithParamInterface<Road> {
public:
    using ShellTest::command;
};

// A road that stops the free run and goes on once its wait has run out, auto-save on: its save writes what came.
// The batch that comes after is the run's: in its file while its window is there, told in the main window with
// its count once the window is gone.
TEST_P(LateAnswerRoadTest, TheBatchAfterTheWaitIsKeptOrToldWithItsCount)
{
    const Road& road = GetParam();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startCountedFreeRun(p_doc, 3));
    ASSERT_NO_FATAL_FAILURE(holdABatch(p_doc, 5));
    road.take(*this);
    ASSERT_TRUE(QTXMngr::getInstance()->isScanning()) << "the QTX2 answered while it was to hold";
    const int rowsAtTheWait = allRows();
    ASSERT_EQ(road.windowStays, app_->GetDocuments().size() == 1);

    ASSERT_NO_FATAL_FAILURE(releaseTheBatch());
    const uint64_t measured = sent();
    ASSERT_LT(static_cast<uint64_t>(rowsAtTheWait), measured) << "the batch was not late";
    if (road.windowStays) {
        EXPECT_EQ(static_cast<int>(measured), allRows()) << "the run's rows, each once";
        EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_LATE_DATASETS).empty())
            << ::testing::PrintToString(notices_.texts());
    } else {
        EXPECT_EQ(rowsAtTheWait, allRows());
        EXPECT_EQ(std::vector<std::string>{AnalyzerThread::noWindowText(measured - rowsAtTheWait)},
                  notices_.texts(QTXMngr::NOTICE_LATE_DATASETS));
    }
}

const Road ROADS[] = {
    {"FileClose", [](LateAnswerRoadTest& t) { t.command(ID_FILE_CLOSE); }, false},
    // Its OK applies the tracking configuration again, which clears what the window shows; the run is not
    // replaced, and its late batch still goes into its file.
    {"FileOptionsOk",
     [](LateAnswerRoadTest& t) {
         inNextModal([](CDialog& d) {
             check(d, CSaveFileDlg::IDC_ENABLE_NAMING, true);
             check(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, true);
             click(d, CSaveFileDlg::IDC_OK);
         });
         t.command(ID_FILE_OPTIONS);
         pumpEvents();
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Roads, LateAnswerRoadTest, ::testing::ValuesIn(ROADS),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

class RestartTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
};

// Options applied during a capture restart it. The restart asks before it stops: here about the datasets its
// failed auto-save left. No leaves the capture running as it was, with its data.
TEST_F(RestartTest, ARestartAsksBeforeItStops)
{
    const struct {
        const char* name;
        int answer;
    } cases[] = {{"No", IDNO}, {"Yes", IDYES}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = captures_.file(std::string("blocked-") + c.name);
        std::ofstream(folder) << "x";  // a file where the folder would be: every save fails
        setFileOptions(folder, true);
        CQTXGUIDoc* p_doc = document();
        ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeFree));
        const unsigned run = p_doc->getLiveRun();
        addData(p_doc, 1, 3);
        // The analyzer's display refresh: its auto-save fails.
        p_doc->postEventValue(DN_TRK_DATA, 0);
        pumpEvents();
        ASSERT_EQ(3, p_doc->getStdContents()->getNumPooled());
        boxes_.requests.clear();
        boxes_.answers = {c.answer};

        p_doc->restartScan();
        pumpEvents();
        EXPECT_EQ(1, countStarting(boxes_.texts(), CLEAR_QUESTION))
            << ::testing::PrintToString(boxes_.texts());
        EXPECT_TRUE(p_doc->isScanning());
        if (c.answer == IDNO) {
            EXPECT_EQ(run, p_doc->getLiveRun()) << "the capture was stopped";
            EXPECT_EQ(3, p_doc->getStdContents()->getNumPooled());
        } else {
            EXPECT_NE(run, p_doc->getLiveRun());
            EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
        }
        stopRun(p_doc);
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
    }
}

}  // namespace
}  // namespace lateanswer
}  // namespace shelltest
