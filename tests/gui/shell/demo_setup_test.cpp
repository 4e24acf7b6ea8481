// The run command's demo setup in the repository is the one the records write.
#include "ShellFixture.h"

#include <cstdlib>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "support/TreePaths.h"

namespace shelltest {
namespace {

TEST(DemoSetup, RepositoryFileHoldsTheRecordsOfTheRunCommand)
{
    std::remove(registryPath().c_str());
    setInstanceNum(0);
    seedDemoSetup(10050, 5);
    const std::string written = readText(registryPath());
    const std::string file = std::string(treeSourceDir()) + "/scripts/qtx2gui-demo.reg";
    if (const char* update = std::getenv("QTX_UPDATE_DEMO_SETUP"); update != nullptr && update[0] == '1') {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << written;
    }
    EXPECT_EQ(written, readText(file));
    for (const char* key : {"0\\ConnOpts", "0\\StdCfg", "0\\TimeGraphSS", "0\\SmithChartSS"})
        EXPECT_NE(std::string::npos, written.find(key)) << key;
}

// A new user's first free run records at the display data rate that the Free Run page shows before anything is
// confirmed: the rate of the tracking configuration the capture sends equals the page's edit.
TEST_F(ShellTest, DemoSetupRecordsAtTheRateItsFreeRunPageShows)
{
    startApp();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    StdCfgObj recorded;
    p_doc->getStdContents()->getStdCfg(recorded);
    std::string shown;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        CScanPropertySheet* p_sheet = p_doc->getScanSheet();
        CMyPropPage* p_page = p_sheet->getPage(CScanPropertySheet::e_pageFreeRun);
        p_sheet->SetActivePage(p_page);
        pumpEvents();
        shown = p_page->GetDlgItemText(CFreeRunPage::IDC_DISPLAY_RATE);
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(shell_ids::ID_MODE_TRK_OPTIONS);
    EXPECT_EQ(std::to_string(recorded.getDataUpdateRate()), shown);
}

}  // namespace
}  // namespace shelltest
