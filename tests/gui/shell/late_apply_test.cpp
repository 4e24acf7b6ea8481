// Mode > Stop while the receiver is late with the capture's last datasets (the stop's wait runs out), then the
// tracking sheet's OK with another fundamental before the receiver answers: the sheet's road settles the stopped
// capture's save before it applies anything, so that the capture's file holds every dataset the window took,
// under the header of the configuration they were measured with. The analyzer's hand-off is held at a gate the
// test opens once the road waits for the scanner, so that the late datasets come during that wait whatever the
// load.
#include "ClockedHost.h"
#include "DialogDriving.h"
#include "ForwardingDocument.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "qtx/source/StdCfgObj.h"
#include "support/FileDialogHooks.h"
#include "support/ShellPeer.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/AnalyzerThread.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace lateapply {
namespace {

// The column names of a fundamental of 27.12 MHz, which the sheet's OK applies; the capture runs at 13.56 MHz.
constexpr const char* NEW_FUNDAMENTAL_COLUMN = "27.12MHz_";
constexpr const char* RUN_FUNDAMENTAL_COLUMN = "13.56MHz_";

// The column header lines ("Step,...") of every file below `root`, each with its file's rows.
struct SavedColumns {
    std::vector<std::string> headers;
    size_t rows = 0;
};

SavedColumns columnsBelow(const std::string& root)
{
    SavedColumns saved;
    for (const std::string& f : testfiles::filesBelow(root)) {
        std::ifstream in(f);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Step,", 0) == 0)
                saved.headers.push_back(line);
        }
        saved.rows += readTrk(f).rows().size();
    }
    return saved;
}

class LateApplyTest : public ClockedHostTest {
protected:
    void SetUp() override
    {
        ClockedHostTest::SetUp();
        ASSERT_TRUE(saveContinuousFreeRun());
    }
    void TearDown() override
    {
        // A hand-off still held would hold the scanner's thread at the disconnect.
        if (p_held_ != nullptr)
            p_held_->gate.open();
        QTXMngr::getInstance()->setWaitSink(nullptr);
        ClockedHostTest::TearDown();
    }

    // A free run with some datasets in; then the analyzer's hand-off is held with datasets measured behind it,
    // and Mode > Stop: its wait runs out while the scanner waits for the hand-off. The road's wait for the scanner
    // (the second the window makes) opens the gate.
    void stopWhileTheLastDatasetsAreLate(CQTXGUIDoc* p_doc)
    {
        base_ = poolEnd(p_doc);
        command(ID_SCAN_FREE_RUN);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rateMs_);
            return p_doc->isScanning() && poolEnd(p_doc) >= base_ + 5;
        }));
        p_held_ = std::make_unique<HeldDatasets>(*p_doc);
        QTXMngr::getInstance()->getScanner()->getAnalyzer()->setDoc(p_held_.get());
        p_held_->gate.close();
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rateMs_);
            return p_held_->gate.holds();
        })) << "no dataset was handed over";
        // More measured behind the held one.
        host_->advanceClock(5 * rateMs_);
        pumpUntil([] { return false; }, 200);
        waits_ = 0;
        QTXMngr::getInstance()->setWaitSink([this](const std::string&, bool waiting) {
            if (waiting && ++waits_ == 2)
                p_held_->gate.open();
        });
        command(ID_MODE_STOP);
        ASSERT_FALSE(p_doc->isScanning());
        ASSERT_EQ(1, waits_) << "the stop did not wait for the scanner";
        ASSERT_TRUE(QTXMngr::getInstance()->isScanning()) << "the scanner left the stopped scan";
    }

    // The tracking sheet's OK with the fundamental moved to 27.12 MHz (harmonics 1 to 3).
    void applyAnotherFundamental(CQTXGUIDoc* p_doc)
    {
        CScanPropertySheet* sheet = p_doc->getScanSheet();
        moveFundamentalInNextSheet(sheet);
        command(ID_MODE_TRK_OPTIONS);
        // The receiver answers at last, if nothing waited for it; its scan-stopped event is handled.
        p_held_->gate.open();
        ASSERT_TRUE(
            waitFor([&] { return !QTXMngr::getInstance()->isScanning() && !ShellPeer::isStopped(*p_doc); }));
        pumpUntil([] { return false; }, 300);
    }

    uint64_t base_ = 0;
    int waits_ = 0;
    std::unique_ptr<HeldDatasets> p_held_;
    TempDir copies_;
};

// With auto-save on, the stopped capture's save writes every dataset the window took under the header of the
// capture's 13.56 MHz; with auto-save off, Yes to the sheet's question writes them all into the file chosen. The
// new configuration is the window's once the apply is done.
TEST_F(LateApplyTest, TheSheetsRoadSettlesTheLateStopsSaveBeforeItApplies)
{
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    StdCfgObj original;
    p_doc->getScanSheet()->getStdCfg(original);
    for (const bool autoSave : {true, false}) {
        SCOPED_TRACE(autoSave ? "auto-save on" : "auto-save off, Yes");
        TempDir folder;
        setFileOptions(folder.path(), autoSave);
        ASSERT_NO_FATAL_FAILURE(stopWhileTheLastDatasetsAreLate(p_doc));
        const std::string chosen = copies_.file(autoSave ? "unused.csv" : "chosen.csv");
        boxes_.onShow = [&](const MessageBoxRequest& r) {
            if (r.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDYES);
        };
        setFileDialogHook([&](const FileDialogRequest&) -> std::optional<std::string> { return chosen; });
        ASSERT_NO_FATAL_FAILURE(applyAnotherFundamental(p_doc));
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);

        const uint64_t took = poolEnd(p_doc) - base_;
        const SavedColumns saved = columnsBelow(autoSave ? folder.path() : copies_.path());
        EXPECT_EQ(took, saved.rows) << "datasets the window took are missing from its file";
        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
        ASSERT_FALSE(saved.headers.empty());
        for (const std::string& header : saved.headers) {
            EXPECT_NE(std::string::npos, header.find(RUN_FUNDAMENTAL_COLUMN)) << header;
            EXPECT_EQ(std::string::npos, header.find(NEW_FUNDAMENTAL_COLUMN)) << header;
        }
        StdCfgObj applied;
        p_doc->getStdContents()->getStdCfg(applied);
        StdFundamental fund{};
        ASSERT_TRUE(applied.getFundamental(fund, 0));
        EXPECT_EQ(27120000u, fund.Freq) << "the sheet's configuration was not applied";
        EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_DATA_CLEARED).empty())
            << ::testing::PrintToString(notices_.texts());
        QTXMngr::getInstance()->setWaitSink(nullptr);
        p_held_.reset();
        // The next round starts at the capture's fundamental again.
        p_doc->getScanSheet()->setStdCfg(original);
        p_doc->getScanSheet()->save();
    }
}

}  // namespace
}  // namespace lateapply
}  // namespace shelltest
