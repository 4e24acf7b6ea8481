// The program against the stand-in host: a transient pops up its window, which the user can silence; the
// sweep sheet's Graph Options keep the sweep data and a change of the sweep clears it; the first sweep is the
// one Default Settings shows; a fixed count runs, sweep after sweep in the file, the count the page shows.

#include "CaptureFileModel.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/pagesdialogs/PageControls.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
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
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace sweeppages {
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

// What the Sweep page shows: start, stop, step and its unit, the count, Fixed and Continuous.
struct SweepShown {
    std::string start, stop, step, count;
    int stepUnit = -1;
    bool fixed = false, continuous = false;
};

SweepShown sweepShown(CWnd& page)
{
    SweepShown shown;
    shown.start = page.GetDlgItemText(CSweepScanPage::IDC_START);
    shown.stop = page.GetDlgItemText(CSweepScanPage::IDC_STOP);
    shown.step = page.GetDlgItemText(CSweepScanPage::IDC_STEP);
    shown.count = page.GetDlgItemText(CSweepScanPage::IDC_NUM_PTS);
    shown.stepUnit = static_cast<CComboBox*>(page.GetDlgItem(CSweepScanPage::IDC_STEP_UNIT))->GetCurSel();
    shown.fixed = page.IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED;
    shown.continuous = page.IsDlgButtonChecked(CSweepScanPage::IDC_CONTINUOUS) == BST_CHECKED;
    return shown;
}

std::string describe(const SweepShown& s)
{
    return s.start + " to " + s.stop + " MHz, step " + s.step + " (unit " + std::to_string(s.stepUnit) +
           "), " + s.count + " points" + (s.fixed ? ", fixed" : "") + (s.continuous ? ", continuous" : "");
}

// The sweep blocks of the capture files below a folder, in the files' order.
std::vector<seqtest::FileBlock> sweepBlocksIn(const std::string& dir)
{
    std::vector<std::string> names;
    seqtest::listFiles(dir, names);
    std::sort(names.begin(), names.end());
    std::vector<seqtest::FileBlock> blocks;
    for (const std::string& name : names) {
        for (const seqtest::FileBlock& block : seqtest::parseCaptureFile(readText(name)).blocks) {
            if (block.kind == seqtest::FileBlock::e_sweep)
                blocks.push_back(block);
        }
    }
    return blocks;
}

// A fresh registry (the demo setup stores no sweep): Switch Mode > Spectral Search, Mode > Options shows the
// sweep Default Settings shows, 1 to 100 MHz in 2,100 points, and that is the sweep the document holds.
TEST_F(PagesE2eTest, TheFirstSweepIsTheOneDefaultSettingsShows)
{
    startApp();
    command(ID_SWITCH_SP);
    ASSERT_TRUE(document()->isSweepMode());
    CSweepPropertySheet* p_sheet = document()->getSweepSheet();
    SweepShown first;
    SweepShown defaults;
    QTimer::singleShot(0, [&, p_sheet] {
        pumpEvents();
        CMyPropPage* p_page = p_sheet->getPage(CSweepPropertySheet::e_pageSweep);
        first = sweepShown(*p_page);
        grab(p_sheet->widget(), "e2e_first_sweep_page.png");
        static_cast<QAbstractButton*>(p_page->GetDlgItem(CSweepScanPage::IDC_DEFAULTS)->widget())->click();
        pumpEvents();
        defaults = sweepShown(*p_page);
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_MODE_OPTIONS);
    pumpEvents();
    EXPECT_EQ("2100", first.count) << describe(first);
    EXPECT_EQ(describe(defaults), describe(first));
    EXPECT_EQ(2100u, document()->getSweepContents()->getSweepCfgObj()->getNumSweepPts());
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
}

// Fixed, 2000 points over 1 to 2 MHz: the whole-hertz step (500 Hz) runs 2001 points, which the page shows once
// applied; every sweep the receiver runs and auto-save writes has that many rows, from 1 MHz to 2 MHz.
TEST_F(PagesE2eTest, AFixedCountRunsTheCountThePageShows)
{
    setFileOptions(captures_.path(), true);
    startApp();
    connect();
    command(ID_SWITCH_SP);
    CSweepPropertySheet* p_sheet = document()->getSweepSheet();
    SweepShown typed;
    SweepShown applied;
    QTimer::singleShot(0, [&, p_sheet] {
        pumpEvents();
        CMyPropPage* p_page = p_sheet->getPage(CSweepPropertySheet::e_pageSweep);
        if (p_page->IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) != BST_CHECKED)
            static_cast<QAbstractButton*>(p_page->GetDlgItem(CSweepScanPage::IDC_FIXED)->widget())->click();
        pagectl::type(p_page, CSweepScanPage::IDC_START, "1");
        pagectl::type(p_page, CSweepScanPage::IDC_STOP, "2");
        pagectl::type(p_page, CSweepScanPage::IDC_NUM_PTS, "2000");
        for (int id : {CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_START}) {
            p_page->GetDlgItem(id)->SetFocus();
            pumpEvents();
        }
        typed = sweepShown(*p_page);
        p_sheet->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        applied = sweepShown(*p_page);
        p_sheet->PressButton(PSBTN_OK);
    });
    command(ID_MODE_OPTIONS);
    pumpEvents();
    ASSERT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ("500", typed.step) << describe(typed);
    EXPECT_EQ(StringUtil::e_funitsHz, typed.stepUnit) << describe(typed);
    EXPECT_EQ("2001", applied.count) << describe(applied);
    EXPECT_TRUE(applied.continuous) << describe(applied);
    const int shown = std::stoi(applied.count);

    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getSweepCount() >= 3; })) << document()->getSweepCount();
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    pumpEvents();
    const std::vector<seqtest::FileBlock> sweeps = sweepBlocksIn(captures_.path() + "/SP");
    ASSERT_GE(sweeps.size(), 3u);
    for (const seqtest::FileBlock& sweep : sweeps) {
        SCOPED_TRACE("the sweep at line " + std::to_string(sweep.line));
        ASSERT_EQ(static_cast<size_t>(shown), sweep.facts.size());
        EXPECT_EQ(1000000.0, sweep.facts.front().x);
        EXPECT_EQ(2000000.0, sweep.facts.back().x);
    }
}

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
}  // namespace sweeppages
}  // namespace shelltest
