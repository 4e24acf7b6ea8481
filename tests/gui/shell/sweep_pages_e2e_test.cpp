// The program against the stand-in host: a transient pops up its window, which the user can silence; the
// sweep sheet's Graph Options keep the sweep data and a change of the sweep clears it.

#include "ShellFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepGraphPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class PagesE2eTest : public ShellTest {
protected:
    void connect()
    {
        ShellTest::connect();
        ASSERT_TRUE(waitFor([&] { return framePane(0) == "Connected to the QTX2."; }));
    }
    // The registry's "ArcCfg" bag line of a key.
    static std::string arcLine(const std::string& key)
    {
        Persistent store;
        store.loadProperties(GUIArcCfgObj::SECTION);
        GUIArcCfgObj cfg;
        cfg.setDefaults();
        cfg.fromProps(store.getProperties());
        if (key == "Arc.PopUpWindowEn")
            return key + "=" + (cfg.isPopUpWindowEn() ? "1" : "0");
        return key + "=" + (cfg.isSaveDataEn() ? "1" : "0");
    }
    // Opens the sweep sheet with Mode > Options..., runs the script on it and presses OK.
    void sweepOptions(const std::function<void(CSweepPropertySheet&)>& script)
    {
        CSweepPropertySheet* p_sheet = document()->getSweepSheet();
        QTimer::singleShot(0, [&, p_sheet] {
            pumpEvents();
            script(*p_sheet);
            p_sheet->PressButton(PSBTN_OK);
        });
        command(ID_MODE_OPTIONS);
        pumpEvents();
    }
};

TEST_F(PagesE2eTest, TransientShowsItsWindowUntilTheUserSilencesIt)
{
    {
        GUIArcCfgObj cfg;
        cfg.setDefaults();
        cfg.setSaveDataEn(true);
        cfg.setBaseDir(captures_.path());
        Persistent store;
        cfg.toProps(store.getProperties());
        ASSERT_TRUE(store.saveProperties(GUIArcCfgObj::SECTION));
    }
    startApp();
    connect();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 2; }));
    CArcMsgDlg* p_arc = frame()->getArcWnd();
    host_->injectArcRecord();
    ASSERT_TRUE(waitFor([&] { return p_arc->IsWindowVisible() != FALSE; }));
    std::string text;
    p_arc->getText(text);
    EXPECT_EQ("Transient detected!\r\nData saved to your specified location on disk.", text);
    EXPECT_TRUE(p_arc->GetDlgItem(CArcMsgDlg::IDC_DONT_SHOW)->IsWindowVisible());
    grab(p_arc->widget(), "e2e_transient_window.png");

    static_cast<QAbstractButton*>(p_arc->GetDlgItem(CArcMsgDlg::IDC_DONT_SHOW)->widget())->click();
    p_arc->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(p_arc->IsWindowVisible());
    EXPECT_EQ("Arc.PopUpWindowEn=0", arcLine("Arc.PopUpWindowEn"));

    const uint32_t seen = document()->getStdContents()->getNumSamples();
    host_->injectArcRecord();
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= seen + 6; }));
    EXPECT_FALSE(p_arc->IsWindowVisible());
    command(ID_MODE_STOP);
}

TEST_F(PagesE2eTest, GraphOptionsKeepTheSweepDataAndASweepChangeClearsIt)
{
    startApp();
    connect();
    // A short sweep: 1 to 2 MHz in 10 kHz steps.
    auto* p_sweepPage =
        static_cast<CSweepScanPage*>(document()->getSweepSheet()->getPage(CSweepPropertySheet::e_pageSweep));
    SweepCfgObj& cfg = p_sweepPage->getSweepCfgOpts()->getSweepCfg();
    cfg.setStartFreq(1000000);
    cfg.setStopFreq(2000000);
    cfg.setStepFreq(10000);
    cfg.setNumPts(101);
    cfg.setStepMode(0);
    cfg.setCont(0);
    command(ID_SWITCH_SP);
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return !document()->getSweepContents()->isEmpty(); }));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));

    sweepOptions([&](CSweepPropertySheet& sheet) {
        sheet.SetActivePage(CSweepPropertySheet::e_pageGraph);
        auto* combo = static_cast<QComboBox*>(
            sheet.getPage(CSweepPropertySheet::e_pageGraph)->GetDlgItem(1054)->widget());
        combo->setCurrentIndex(5);
        emit combo->activated(5);
    });
    EXPECT_FALSE(document()->getSweepContents()->isEmpty());
    SweepGraphOpts shown;
    view()->getSweepGraphOpts(shown);
    EXPECT_EQ(9, shown.getDispUnits());
    grabMain("e2e_sweep_dbm.png");

    sweepOptions([&](CSweepPropertySheet& sheet) {
        sheet.getPage(CSweepPropertySheet::e_pageSweep)->SetDlgItemText(CSweepScanPage::IDC_STOP, "1.5");
    });
    EXPECT_TRUE(document()->getSweepContents()->isEmpty());
    EXPECT_EQ(1500000u, document()->getSweepContents()->getSweepCfgObj()->getStopFreq());
    view()->getSweepGraphOpts(shown);
    EXPECT_EQ(9, shown.getDispUnits());
}

}  // namespace
}  // namespace shelltest
