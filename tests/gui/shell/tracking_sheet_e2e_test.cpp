// The tracking sheet through the program: with no stored tracking configuration, Mode > Start opens the
// sheet; the fundamental, averaging and de-embedding entered there reach the receiver at the next start
// and the table shows the tracked components.

#include <QTimer>

#include <algorithm>

#include "DialogDriving.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/PageControls.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// Runs `script` once the sheet shows (the sheet opens from a posted command, inside its own loop).
void whenShown(CScanPropertySheet* sheet, std::function<void()> script)
{
    // The timer has no parent because it must outlive this call; it deletes itself once the sheet
    // has been seen.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // The lambda keeps its own copy of `script`, but whatever `script` captured by reference still
    // belongs to the caller, so the test has to wait for the script to finish before its locals
    // go.
    QObject::connect(timer, &QTimer::timeout, [timer, sheet, script] {
        // The handle is tested first, so `widget()` is reached only once the sheet has a window.
        if (sheet->GetSafeHwnd() == nullptr || !sheet->widget()->isVisible())
            return;
        // Stopped before the script, not after: `pumpEvents()` here and in the script handles
        // events, and a running timer would fire again and start the script a second time.
        timer->stop();
        timer->deleteLater();
        pumpEvents();
        script();
    });
    timer->start();
}

using TrackingSheetEndToEnd = ShellTest;

TEST_F(TrackingSheetEndToEnd, ConfigurationEnteredInTheSheetReachesTheReceiver)
{
    AppProfile& profile = Persistent::profile();
    // Removed before `startApp()`, so no configuration from an earlier run is there to let the
    // first start skip the sheet.
    ASSERT_NO_THROW(profile.store().deleteKey(profile.sectionKey(Persistent::instanceSection("StdCfg"))));
    startApp();
    ASSERT_NE(nullptr, document());
    ASSERT_NO_FATAL_FAILURE(connect());

    CScanPropertySheet* sheet = document()->getScanSheet();
    bool opened = false;
    // A flag rather than a count: -1 until the script's last statement sets it to 0.
    int appliesPosted = -1;
    std::vector<std::string> active;
    // Set up before the command, because the sheet's own loop is what runs the script.
    whenShown(sheet, [&] {
        opened = true;
        CMyPropPage* freq = sheet->getPage(CScanPropertySheet::e_pageFreq);
        pagectl::select(freq, 1133, 3);
        pagectl::pick(freq, 1004, 1);
        pagectl::click(freq, 1164);
        pagectl::click(freq, 1185);
        pagectl::click(freq, 3);
        // Read while the sheet is still open; the check of three lines follows after it closes.
        active = pagectl::lines(freq, 1132);

        sheet->activateSlot(CScanPropertySheet::e_pageAvg);
        pumpEvents();
        CMyPropPage* avg = sheet->getPage(CScanPropertySheet::e_pageAvg);
        pagectl::click(avg, 1109);
        pagectl::select(avg, 1277, 0);
        pagectl::select(avg, 1112, 2);

        sheet->activateSlot(CScanPropertySheet::e_pageDeembed);
        pumpEvents();
        CMyPropPage* dee = sheet->getPage(CScanPropertySheet::e_pageDeembed);
        pagectl::click(dee, 1075);
        pagectl::select(dee, 1152, 1);
        // The only "10" entered, and so the value expected back as the segment's `Len` of 10.0.
        pagectl::type(dee, 1073, "10");
        pagectl::type(dee, 1072, "50");
        pagectl::type(dee, 1076, "1");
        pagectl::click(dee, 1068);

        sheet->PressButton(PSBTN_OK);
        // Set last, so the wait below also proves that every step before it ran.
        appliesPosted = 0;
    });
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return appliesPosted == 0; }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(3u, active.size());

    StdCfgObj applied;
    document()->getStdContents()->getStdCfg(applied);
    ASSERT_EQ(1, applied.getNumFundamentals());

    // The sheet has now supplied a configuration, so this second start acquires. Two samples in
    // the document show the receiver is measuring before its settings are read.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 2; }));
    {
        // The host's settings are read under its state lock; the block ends before the next wait,
        // so the host isn't held up during it.
        CriticalSectionGuard hold(host_->state().lock());
        StdCfgObj& cfg = host_->state().instrument().stdCfg();
        StdFundamental f;
        ASSERT_TRUE(cfg.getFundamental(f, 0));
        EXPECT_EQ(13560000u, f.Freq);
        EXPECT_EQ(6, f.HarmSel);
        EXPECT_EQ(3, cfg.getAvgWindow());
        EXPECT_TRUE(cfg.isDeembedEnabled());
        ASSERT_EQ(1, cfg.getNumDeembedSegs());
        StdDeembedSeg seg;
        cfg.getDeembedSeg(seg, 0);
        EXPECT_FLOAT_EQ(10.0f, seg.Len);
    }
    ASSERT_TRUE(waitFor([&] { return shownDataset() >= 1; }));
    const std::vector<std::string> table = tableTexts(view());
    // The fundamental and its multiples: 2 x 13560000 = 27120000 and 3 x 13560000 = 40680000,
    // matching the three lines read from the sheet.
    for (const char* hz : {"13560000", "27120000", "40680000"})
        EXPECT_TRUE(contains(table, hz)) << hz << " in " << ::testing::PrintToString(table);
    command(ID_MODE_STOP);
}

// A voltage threshold set on the Trigger page compares the voltage: armed on the host's normal line
// (about 40 V), "Voltage > 100" does not fire; once the output raises the voltage above 100 V, it fires.
TEST_F(TrackingSheetEndToEnd, VoltageThresholdFiresWhenTheVoltageCrossesIt)
{
    startApp();
    ASSERT_NO_FATAL_FAILURE(connect());

    CScanPropertySheet* sheet = document()->getScanSheet();
    bool applied = false;
    whenShown(sheet, [&] {
        setVoltageThreshold(sheet, "100");
        sheet->PressButton(PSBTN_OK);
        applied = true;
    });
    // Opens the sheet without starting a capture, so the threshold is in place before the trigger
    // is armed.
    command(ID_MODE_TRK_OPTIONS);
    ASSERT_TRUE(waitFor([&] { return applied; }));

    command(ID_SCAN_TRIGGER);
    std::string armed;
    // Samples end the wait too, so a trigger that fires too early fails the checks below instead
    // of running into the timeout.
    ASSERT_TRUE(waitFor([&] {
        QTXMngr::getInstance()->getTriggerText(armed);
        return !armed.empty() || document()->getStdContents()->getNumSamples() > 0;
    }));
    EXPECT_NE(std::string::npos, armed.find("Volts > 100 for ANY frequency")) << armed;
    // The predicate is never true, so events are handled for the full 500 ms and a wrongly
    // captured dataset has time to reach the document.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(0u, document()->getStdContents()->getNumSamples());

    host_->setOutputLevel(10.0);
    // The count was 0 just before the level rose, so any sample now comes from the crossing.
    EXPECT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() > 0; }));
    command(ID_MODE_STOP);
}

}  // namespace
}  // namespace shelltest
