// A document's capture as the program runs it, the analyzer's part played by the test: the link to the stand-in
// receiver is up, and the receiver's own acquisition stands still (its clock moves only when a test moves it), so
// that it hands over nothing by itself. A run starts through the document and the connection's scanner, which
// numbers it; tracking datasets reach the document's door as the analyzer hands them over, with that number, and
// the analyzer's events are posted as it posts them and handled as the main frame routes them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "qtx/source/StdDataset.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "support/FileTree.h"
#include "support/ShellPeer.h"

namespace shelltest {

// Swallows what is posted to it (a start's request to connect, say), so that nothing of it is handled.
class NullTarget : public NotifyTarget {
public:
    void postMessage(UINT, WPARAM, LPARAM) override {}
};

class CaptureRunTest : public ShellTest {
protected:
    // The blocks saved below the mode's folder of the captures (sweeps, records), each begun by a line holding
    // `column`.
    int savedBlocks(const std::string& folder, const std::string& column) const
    {
        int blocks = 0;
        for (const std::string& f : testfiles::filesBelow(captures_.path() + folder)) {
            const std::string text = readText(f);
            for (size_t at = text.find(column); at != std::string::npos; at = text.find(column, at + 1))
                ++blocks;
        }
        return blocks;
    }

    // A setup file at `path` whose file options name the tool `tool`; the stored options stay as they were.
    static void exportSetupNamingTool(const std::string& path, const std::string& tool)
    {
        SaveFileOpts opts;
        opts.load();
        const std::string stored = opts.getFolderName(0);
        opts.setFolderName(0, tool);
        ASSERT_TRUE(opts.save());
        Persistent::profile().exportProfile(path);
        opts.setFolderName(0, stored);
        ASSERT_TRUE(opts.save());
    }

    // The program started with continuous time-domain captures and auto-save into the test's folder.
    void startAutoSavingContinuous()
    {
        TdCfgOpts td;
        td.load();
        td.getTdCfgObj().setCont(1);
        ASSERT_TRUE(td.save());
        setFileOptions(captures_.path(), true);
        startApp();
    }

    // Connection > Open to the stand-in receiver, whose clock stops first: it measures nothing of its own. The
    // link does not reconnect by itself.
    void openLink()
    {
        host_->useManualClock();
        manualClock_ = true;
        frame()->OnConnectionOpen();
        pumpEvents();
        ASSERT_TRUE(QTXMngr::getInstance()->isConnected()) << "no link to the stand-in receiver";
        connectionDialog()->getOpts()->setReconnect(0);
        QTXMngr::getInstance()->setPendingCommand(0);
    }

    // A capture as the user starts it in `mode` (a sweep's or a record's segments, and a tracking run's
    // datasets, are the test's to hand over), on the link (opened first when it is not up).
    void startRun(CQTXGUIDoc* p_doc, int mode)
    {
        ASSERT_NO_FATAL_FAILURE(ensureLink());
        switch (mode) {
        case CQTXGUIDoc::e_smodeTrigger:
            p_doc->startTrigger();
            break;
        case CQTXGUIDoc::e_smodeSweep:
            p_doc->startSweep();
            break;
        case CQTXGUIDoc::e_smodeTd:
            p_doc->startTd();
            break;
        default:
            p_doc->startFreeRun();
        }
        ASSERT_NO_FATAL_FAILURE(noteRun(p_doc, mode));
    }
    // The link up, to a receiver whose clock stands still.
    void ensureLink()
    {
        if (!QTXMngr::getInstance()->isConnected()) {
            ASSERT_NO_FATAL_FAILURE(openLink());
        }
        ASSERT_TRUE(manualClock_) << "the receiver's own datasets would mix with the test's";
    }

    // A start made in `mode` (by any road) reached the scanner: the number the scan was started with is the one
    // the analyzer hands the run's datasets over with, also those of its stop's last batch after the stop.
    void noteRun(CQTXGUIDoc* p_doc, int mode)
    {
        ASSERT_EQ(mode, p_doc->getScanMode());
        ASSERT_TRUE(p_doc->isScanning()) << "the start did not reach the scanner";
        ASSERT_NE(0u, p_doc->getLiveRun());
        runs_[p_doc] = p_doc->getLiveRun();
    }
    // The number of the document's last run (0: none started).
    unsigned runOf(const CQTXGUIDoc* p_doc) const
    {
        const auto it = runs_.find(p_doc);
        return it == runs_.end() ? 0u : it->second;
    }

    // Mode > Stop of a capture that runs (a road may have stopped it already), and the scan-stopped event the
    // workers post as the scan ends, handled as the main frame routes it: the stop's save has run.
    void stopRun(CQTXGUIDoc* p_doc)
    {
        if (p_doc->isScanning())
            p_doc->OnScanStop();
        if (ShellPeer::isStopped(*p_doc))
            awaitStopsSave(p_doc);
    }
    // The scan-stopped event of a stop made already, handled: the stop's save has run.
    void awaitStopsSave(CQTXGUIDoc* p_doc)
    {
        EXPECT_TRUE(waitFor([&] { return !ShellPeer::isStopped(*p_doc); }))
            << "the scan-stopped event did not come";
    }

    // Tracking datasets as the analyzer hands them over to the document's door (the sample count is not
    // read), in the document's last run; harmonic 1 at the given volts.
    void addData(CQTXGUIDoc* p_doc, int volts, int count = 1)
    {
        EXPECT_NE(0u, runOf(p_doc)) << "no run of the document was started";
        const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(static_cast<float>(volts), 0.5f);
        for (int i = 0; i < count; ++i)
            p_doc->addTrkDataset(runOf(p_doc), *p_ds, 0, 0);
    }

    // The analyzer's end of a trigger event that re-arms (continuous trigger): the end, then the information
    // that clears the capture for the next event, as it posts them; the window handles them.
    void rearm(CQTXGUIDoc* p_doc)
    {
        p_doc->TriggerEnd(true);
        p_doc->postScanStopped();
        p_doc->postTriggerInfo(runOf(p_doc));
        pumpEvents();
    }

    std::map<const CQTXGUIDoc*, unsigned> runs_;
    bool manualClock_ = false;
};

// The program started, its captures run by the test; a capture still running at the end is stopped, and no
// answer is left for a box shown then.
class StartedCaptureTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        boxes_.onShow = nullptr;
        if (CQTXGUIDoc* p_doc = document(); p_doc != nullptr && p_doc->isScanning())
            stopRun(p_doc);
        CaptureRunTest::TearDown();
    }
};

}  // namespace shelltest
