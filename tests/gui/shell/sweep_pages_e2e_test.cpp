// The program against the stand-in host: a transient pops up its window, which the user can silence; the
// sweep sheet's Graph Options keep the sweep data and a change of the sweep clears it; the first sweep is the
// one Default Settings shows; a fixed count runs, sweep after sweep in the file, the count the page shows.

#include "CaptureFileModel.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/pagesdialogs/PageControls.h"
#include "qtx2gui/source/graph/PEGraph.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PESubsetList.h"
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
#include "support/ShellPeer.h"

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

// A sweep typed over 1 to 2 MHz (Fixed and a count, or not Fixed and a step), the sheet applied and a
// continuous sweep run with auto-save: what the page showed once applied, what the sweep graph was sized for,
// and the rows of every sweep in the files.
struct FixedRun {
    SweepShown typed;  // once the count's (or the step's) edit lost the focus
    SweepShown applied;
    int graphPoints = -1;  // the sweep graph's points and its series' capacity, while the sweep ran
    int seriesCapacity = -1;
    std::vector<seqtest::FileBlock> sweeps;
};

class FixedCountE2eTest : public PagesE2eTest {
protected:
    FixedRun runFixed(const std::string& count)
    {
        return runSweep(true, [&](CMyPropPage* p_page) {
            pagectl::type(p_page, CSweepScanPage::IDC_NUM_PTS, count);
            leave(p_page, CSweepScanPage::IDC_NUM_PTS);
        });
    }
    // Not Fixed: the step typed in Hz.
    FixedRun runNotFixed(const std::string& stepHz)
    {
        return runSweep(false, [&](CMyPropPage* p_page) {
            pagectl::select(p_page, CSweepScanPage::IDC_STEP_UNIT, StringUtil::e_funitsHz);
            pagectl::type(p_page, CSweepScanPage::IDC_STEP, stepHz);
            leave(p_page, CSweepScanPage::IDC_STEP);
        });
    }
    static void leave(CMyPropPage* p_page, int id)
    {
        for (int focused : {id, static_cast<int>(CSweepScanPage::IDC_START)}) {
            p_page->GetDlgItem(focused)->SetFocus();
            pumpEvents();
        }
    }

    FixedRun runSweep(bool fixed, const std::function<void(CMyPropPage*)>& typeSweep)
    {
        FixedRun run;
        setFileOptions(captures_.path(), true);
        startApp();
        connect();
        command(ID_SWITCH_SP);
        command(ID_VIEW_TIME_PLOT_TRK);
        CSweepPropertySheet* p_sheet = document()->getSweepSheet();
        QTimer::singleShot(0, [&, p_sheet] {
            pumpEvents();
            CMyPropPage* p_page = p_sheet->getPage(CSweepPropertySheet::e_pageSweep);
            if ((p_page->IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED) != fixed)
                static_cast<QAbstractButton*>(p_page->GetDlgItem(CSweepScanPage::IDC_FIXED)->widget())
                    ->click();
            pagectl::type(p_page, CSweepScanPage::IDC_START, "1");
            pagectl::type(p_page, CSweepScanPage::IDC_STOP, "2");
            typeSweep(p_page);
            run.typed = sweepShown(*p_page);
            p_sheet->PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            run.applied = sweepShown(*p_page);
            p_sheet->PressButton(PSBTN_OK);
        });
        command(ID_MODE_OPTIONS);
        pumpEvents();
        EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_TRUE(run.applied.continuous) << describe(run.applied);
        command(ID_MODE_START);
        EXPECT_EQ(CQTXGUIView::e_graphSweep, shownGraph());
        if (PEGraph* p_graph = ShellPeer::graph(*view(), CQTXGUIView::e_graphSweep)) {
            run.graphPoints = p_graph->getOpts().getNumPts();
            if (const PESubset* p_series = p_graph->getSubsetList()->getSubset(0))
                run.seriesCapacity = p_series->getPoints().getCapacity();
        }
        // The files hold three sweeps: a sweep the host completes before the window has saved the one before
        // replaces it unsaved (and is told replaced), so that the count of sweeps run may run ahead of the file.
        EXPECT_TRUE(waitFor([&] { return sweepBlocksIn(captures_.path() + "/SP").size() >= 3; }))
            << document()->getSweepCount() << " sweeps run";
        command(ID_MODE_STOP);
        EXPECT_TRUE(waitFor([&] { return !document()->isScanning(); }));
        pumpEvents();
        run.sweeps = sweepBlocksIn(captures_.path() + "/SP");
        return run;
    }

    // Every sweep written holds the points the page showed once applied, from 1 MHz in the step shown, and the
    // sweep graph is sized for that many.
    static void expectSweepsOfTheCountShown(const FixedRun& run, uint32_t stepHz)
    {
        const size_t shown = std::stoul(run.applied.count);
        EXPECT_EQ(static_cast<int>(shown), run.graphPoints) << describe(run.applied);
        EXPECT_EQ(static_cast<int>(shown), run.seriesCapacity) << describe(run.applied);
        ASSERT_GE(run.sweeps.size(), 3u);
        for (const seqtest::FileBlock& sweep : run.sweeps) {
            SCOPED_TRACE("the sweep at line " + std::to_string(sweep.line));
            ASSERT_EQ(shown, sweep.facts.size()) << describe(run.applied);
            EXPECT_EQ(1000000.0, sweep.facts.front().x);
            EXPECT_EQ(1000000.0 + static_cast<double>(stepHz) * (shown - 1), sweep.facts.back().x);
        }
    }
};

// 2000 points: the whole-hertz step (500 Hz) runs 2001 points, which the page shows once applied; every sweep the
// receiver runs and auto-save writes has that many rows, from 1 MHz to 2 MHz.
TEST_F(FixedCountE2eTest, AFixedCountRunsTheCountThePageShows)
{
    const FixedRun run = runFixed("2000");
    EXPECT_EQ("500", run.typed.step) << describe(run.typed);
    EXPECT_EQ(StringUtil::e_funitsHz, run.typed.stepUnit) << describe(run.typed);
    EXPECT_EQ("2001", run.applied.count) << describe(run.applied);
    expectSweepsOfTheCountShown(run, 500);
}

// 2101 points: the step 476 Hz would run 2101 points, whose last, alone in its segment, is not measured (2100
// rows); the page takes 475 Hz, and shows and runs its 2106 points.
TEST_F(FixedCountE2eTest, AFixedCountDoesNotEndInAPointLeftUnmeasured)
{
    const FixedRun run = runFixed("2101");
    EXPECT_EQ("475", run.typed.step) << describe(run.typed);
    EXPECT_EQ("475", run.applied.step) << describe(run.applied);
    EXPECT_EQ("2106", run.applied.count) << describe(run.applied);
    expectSweepsOfTheCountShown(run, 475);
}

// Not Fixed, a step of 476 Hz: 2101 points, whose last, alone in its segment, is not measured. The page shows
// the 2100 measured, the receiver's segments hold 2100, the graph is sized for 2100 and every sweep written has
// 2100 rows.
TEST_F(FixedCountE2eTest, AStepNotFixedShowsAndDrawsTheCountMeasured)
{
    const FixedRun run = runNotFixed("476");
    EXPECT_FALSE(run.applied.fixed) << describe(run.applied);
    EXPECT_EQ("476", run.applied.step) << describe(run.applied);
    EXPECT_EQ("2100", run.typed.count) << describe(run.typed);
    EXPECT_EQ("2100", run.applied.count) << describe(run.applied);
    SweepCfgObj& sent = *document()->getSweepContents()->getSweepCfgObj();
    EXPECT_EQ(2100, sent.getNumSegments() * SWEEP_SEGMENT_POINTS);
    expectSweepsOfTheCountShown(run, 476);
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
    CArcMsgDlg* p_arc = programWindow<CArcMsgDlg>();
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
