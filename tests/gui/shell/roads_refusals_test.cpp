// The roads beyond the start and the sheets' own checks that can stop a capture or let its data go: File > Recall
// Setup, the roads that store options (a store that takes no write), and Connection > Open. Each refusal they can
// make is met while a capture runs with data that no save wrote: it is told before anything is asked or stopped,
// so that the refused road asks nothing, stops nothing, lets no data go, writes no file and stores nothing.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "FileSizeLimit.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/PageControls.h"
#include "support/FileTree.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/SweepDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegValue.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

using namespace shell_ids;

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace roadsrefusals {
namespace {

constexpr const char* SAVE_QUESTION = "Save changes to ";

class RoadsRefusalsTest : public StartedCaptureTest {
protected:
    // What must stay as it was when a road refuses: the stored options, the files, the capture and its data.
    struct Held {
        std::string registry;
        std::vector<std::string> files;
        int pooled = 0;
        bool scanning = false;
        unsigned run = 0;
    };
    Held held(CQTXGUIDoc* p_doc)
    {
        return {readText(registryPath()), testfiles::filesBelow(captures_.path()),
                p_doc->getStdContents()->getNumPooled(), p_doc->isScanning(), p_doc->getLiveRun()};
    }
    void expectHeld(const Held& before, CQTXGUIDoc* p_doc)
    {
        const Held after = held(p_doc);
        EXPECT_TRUE(before.registry == after.registry) << "the refused road stored options";
        EXPECT_EQ(before.files, after.files) << "the refused road wrote files";
        EXPECT_EQ(before.pooled, after.pooled) << "datasets left the window";
        EXPECT_TRUE(after.scanning) << "the refused road stopped the capture";
        EXPECT_EQ(before.run, after.run) << "the capture was replaced";
    }

    // A free run that runs, its datasets unsaved (auto-save off).
    CQTXGUIDoc* runFreeRun()
    {
        setFileOptions(captures_.path(), false);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeFree);
        addData(p_doc, 1, 3);
        return p_doc;
    }

    // Another program's key in the registry file makes it larger than the program's own key; the file-size limit
    // returned lies between the two, so that a copy of the program's key can be written and the registry file
    // cannot (until forgetOtherKey).
    static rlim_t growStoreBeyondOwnKey()
    {
        const uint64_t own = std::filesystem::file_size(registryPath());
        Persistent::profile().store().setValue(OTHER_KEY, "Blob",
                                               RegValue::fromString(std::string(own + 4096, 'x')));
        const uint64_t limit = own + 2048;
        EXPECT_GT(std::filesystem::file_size(registryPath()), limit);
        return static_cast<rlim_t>(limit);
    }
    static void forgetOtherKey() { Persistent::profile().store().deleteKey(OTHER_KEY); }
    static constexpr const char* OTHER_KEY = "HKEY_CURRENT_USER\\Software\\Elsewhere";

    // The live links' numbers at the stand-in receiver (a new link gets the next number).
    std::vector<uint32_t> links() const
    {
        std::vector<uint32_t> out;
        for (const HostSessionInfo& s : host_->sessions())
            if (!s.pty)
                out.push_back(s.link);
        return out;
    }
};

// Recall Setup refuses a file that is no setup, a setup the option pages refuse (one of them here: the options'
// own table is the stored setup's test) and a store that cannot take the import (the program's registry file is
// larger than the file-size limit lets it be written, while a copy of the program's own key still can). Each is
// told alone: "Save changes to ...?" does not come (it is answered No if it does, which would let the data go).
TEST_F(RoadsRefusalsTest, EveryRefusalOfRecallSetupComesBeforeItsQuestion)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& setup)> make;  // writes the setup file
        std::function<std::string(const std::string& setup)> told;  // what the user is told
        bool storeTooLarge;  // the registry file cannot be written again
    };
    const std::string climbing = captures_.path() + "/a/../b";
    const Row rows[] = {
        {"a file that is no setup",
         [](const std::string& setup) {
             std::ofstream out(setup, std::ios::binary | std::ios::trunc);
             out << "this is not a setup\n";
         },
         [](const std::string& setup) {
             return "cannot import \"" + setup +
                    "\": line 1: not a registry file (expected \"REGEDIT4\" or \"Windows Registry Editor Version "
                    "5.00\") (and 1 more errors); nothing was imported";
         },
         false},
        {"a capture folder the file options refuse",
         [climbing](const std::string& setup) {
             SaveFileOpts opts;
             opts.load();
             const std::string folder = opts.getRootDir();
             opts.setRootDir(climbing);
             ASSERT_TRUE(opts.save());
             Persistent::profile().exportProfile(setup);
             opts.setRootDir(folder);
             ASSERT_TRUE(opts.save());
         },
         [climbing](const std::string&) {
             return "The setup was not recalled: its auto-save folder " + climbing +
                    " has a \".\" or \"..\" level, which the file options refuse.";
         },
         false},
        {"a registry file that cannot be written",
         [](const std::string& setup) {
             // A setup that names another tool: its import writes the registry file.
             ASSERT_NO_FATAL_FAILURE(exportSetupNamingTool(setup, "Recalled"));
         },
         [](const std::string&) {
             return "The setup was not recalled: the stored options cannot be written: cannot write \"" +
                    registryPath() + "\": File too large";
         },
         true},
    };
    CQTXGUIDoc* p_doc = runFreeRun();
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string setup = captures_.file("setup-" + std::to_string(++n) + ".reg");
        ASSERT_NO_FATAL_FAILURE(r.make(setup));
        const rlim_t limit = r.storeTooLarge ? growStoreBeyondOwnKey() : 0;
        const Held before = held(p_doc);
        NoticeRecorder notices;
        boxes_.requests.clear();
        boxes_.onShow = [this](const MessageBoxRequest& req) {
            if (req.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDNO);
        };
        files_.answers = {setup};
        {
            std::unique_ptr<FileSizeLimit> limited;
            if (limit != 0)
                limited = std::make_unique<FileSizeLimit>(limit);
            command(ID_FILE_RECALL_SETUP);
        }
        boxes_.onShow = nullptr;
        pumpEvents();
        EXPECT_EQ(std::vector<std::string>{r.told(setup)}, boxes_.texts());
        expectHeld(before, p_doc);
        EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
        if (r.storeTooLarge)
            forgetOtherKey();
    }
}

// The roads that store options (the tracking sheet's OK, the sweep sheet's OK, File Options' OK) meet a registry
// file that takes no write: told before the question, with the cause; nothing is asked, stopped, let go or stored,
// and the sheet or dialog stays open. The sweep sheet's row runs a sweep capture, whose sweep no save wrote.
TEST_F(RoadsRefusalsTest, ARoadThatStoresOptionsRefusesAStoreThatTakesNoWriteBeforeItsQuestion)
{
    const auto onSheet = [this](auto* sheet, UINT openCommand, auto enter) {
        return [this, sheet, openCommand, enter] {
            bool open = false;
            QTimer::singleShot(0, [&] {
                pumpEvents();
                enter(sheet);
                pumpEvents();
                sheet->PressButton(PSBTN_OK);
                pumpEvents();
                open = sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible();
                if (open)
                    sheet->PressButton(PSBTN_CANCEL);
            });
            command(openCommand);
            return open;
        };
    };
    const auto fileOptions = [this] {
        bool open = false;
        inNextModal([&](CDialog& d) {
            click(d, CSaveFileDlg::IDC_ENABLE_NAMING);
            click(d, CSaveFileDlg::IDC_OK);
            open = d.IsWindowVisible() != FALSE;
            click(d, CSaveFileDlg::IDC_CANCEL);
        });
        command(ID_FILE_OPTIONS);
        return open;
    };
    const auto refused = [this](CQTXGUIDoc* p_doc, const std::function<bool()>& apply) {
        const Held before = held(p_doc);
        NoticeRecorder notices;
        boxes_.requests.clear();
        boxes_.onShow = [this](const MessageBoxRequest& req) {
            if (req.text.rfind(SAVE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDNO);
        };
        bool open = false;
        {
            FileSizeLimit limited(growStoreBeyondOwnKey());
            open = apply();
        }
        boxes_.onShow = nullptr;
        pumpEvents();
        EXPECT_EQ(
            std::vector<std::string>{"The options were not applied: the stored options cannot be written: "
                                     "cannot write \"" +
                                     registryPath() + "\": File too large"},
            boxes_.texts());
        EXPECT_TRUE(open) << "the refused sheet or dialog closed";
        forgetOtherKey();
        const Held after = held(p_doc);
        EXPECT_EQ(before.files, after.files) << "the refused road wrote files";
        EXPECT_EQ(before.pooled, after.pooled) << "datasets left the window";
        EXPECT_TRUE(after.scanning) << "the refused road stopped the capture";
        EXPECT_EQ(before.run, after.run) << "the capture was replaced";
        EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
    };
    CQTXGUIDoc* p_doc = runFreeRun();
    {
        SCOPED_TRACE("the tracking sheet");
        refused(p_doc, onSheet(p_doc->getScanSheet(), ID_MODE_TRK_OPTIONS, [](CScanPropertySheet* sheet) {
                    sheet->SetActivePage(sheet->getPage(CScanPropertySheet::e_pageTrigger));
                    pumpEvents();
                    pagectl::type(sheet->getPage(CScanPropertySheet::e_pageTrigger),
                                  CTriggerPage::IDC_VOLT_LEVEL, "150");
                }));
    }
    {
        SCOPED_TRACE("File Options");
        refused(p_doc, fileOptions);
    }
    {
        SCOPED_TRACE("the sweep sheet");
        stopRun(p_doc);
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
        command(ID_SWITCH_SP);
        startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
        p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
        QTXDataPool pool;
        ASSERT_TRUE(pool.allocate(1, SweepDataset::calcSize(4)));
        ASSERT_TRUE(pool.put(makeSweepDataset(1, 0, 4).get()));
        p_doc->storeSweep(pool);
        pumpEvents();
        ASSERT_FALSE(p_doc->getSweepContents()->isEmpty());
        refused(p_doc, onSheet(p_doc->getSweepSheet(), ID_MODE_OPTIONS, [](CSweepPropertySheet* sheet) {
                    sheet->SetActivePage(sheet->getPage(CSweepPropertySheet::e_pageSweep));
                    pumpEvents();
                    pagectl::type(sheet->getPage(CSweepPropertySheet::e_pageSweep), CSweepScanPage::IDC_STOP,
                                  "3");
                }));
        EXPECT_FALSE(p_doc->getSweepContents()->isEmpty()) << "the sweep left the window";
    }
}

// Connection > Open has nothing to open while the link is up (its item is disabled then), yet one can come: a
// second start's request posted while the link was down, a retry the reconnection posted before the user's open
// made the link. It leaves the link and the capture as they are; a command that waited for the link runs.
TEST_F(RoadsRefusalsTest, AnOpenWhileTheLinkIsUpLeavesTheLinkAndTheCaptureAsTheyAre)
{
    struct Row {
        const char* name;
        std::function<void()> open;
        bool gainShown;
    };
    const Row rows[] = {
        {"Connection > Open", [this] { command(ID_CONNECTION_OPEN); }, false},
        {"the reconnection's retry", [this] { frame()->SendMessage(UWM_RECONNECT, 0, 0); }, false},
        {"an open that Gain Ctrl waited for",
         [this] {
             QTXMngr::getInstance()->setPendingCommand(ID_MODE_GAIN_CTRL);
             command(ID_CONNECTION_OPEN);
         },
         true},
    };
    CQTXGUIDoc* p_doc = runFreeRun();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<uint32_t> linksBefore = links();
        ASSERT_EQ(1u, linksBefore.size());
        const Held before = held(p_doc);
        NoticeRecorder notices;
        boxes_.requests.clear();
        r.open();
        pumpEvents();
        EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_TRUE(QTXMngr::getInstance()->isConnected());
        EXPECT_EQ(linksBefore, links()) << "the link was opened anew";
        expectHeld(before, p_doc);
        EXPECT_TRUE(notices.told.empty()) << ::testing::PrintToString(notices.texts());
        EXPECT_FALSE(QTXMngr::getInstance()->hasPendingCommand());
        CGainCtrlDialog* p_gain = programWindow<CGainCtrlDialog>();
        EXPECT_EQ(r.gainShown, p_gain != nullptr && p_gain->IsWindowVisible());
        if (p_gain != nullptr)
            p_gain->ShowWindow(SW_HIDE);
    }
    // The capture goes on taking its datasets.
    const int pooled = p_doc->getStdContents()->getNumPooled();
    addData(p_doc, 2, 2);
    EXPECT_EQ(pooled + 2, p_doc->getStdContents()->getNumPooled());
}

}  // namespace
}  // namespace roadsrefusals
}  // namespace shelltest
