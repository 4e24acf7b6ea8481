// What the Sweep page takes comes back as it was: each end of what the page accepts, typed into its controls
// and applied with the sheet's OK, is loaded afresh at the next start without a word, shown again by the page
// and sent to the receiver unchanged; File > Save Setup of that profile, then File > Recall Setup of the file,
// is taken and changes nothing. The ends come from the page itself where it tells them (the frequency limits it
// shows, the decimals its edits take, the entries of its lists), so that a stored range narrower than the page
// fails here.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/sys/CriticalSection.h"
#include "gui/pagesdialogs/PageHost.h"
#include "gui/pagesdialogs/PagesTestSupport.h"
#include "support/SetupFiles.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/qtxcomm/StringUtil.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/CommPeer.h"
#include "support/WarningTexts.h"

// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace sweepextremes {
namespace {

// Answers both setup prompts with one file.
class SetupFile : public SetupFilePrompt {
public:
    explicit SetupFile(std::string path) : path_(std::move(path)) {}
    bool promptSaveFile(std::string& path) override
    {
        path = path_;
        return true;
    }
    bool promptRecallFile(std::string& path) override
    {
        path = path_;
        return true;
    }

private:
    std::string path_;
};

// What the Sweep page shows, as values: frequencies in Hz (the step read in its unit), the count, the lists'
// entries and the boxes.
struct Shown {
    uint32_t start = 0, stop = 0, step = 0;
    std::string count;
    int stepMode = -1, detFilter = -1;
    bool fixed = false, continuous = false;
};

std::string describe(const Shown& s)
{
    return std::to_string(s.start) + " to " + std::to_string(s.stop) + " Hz, step " + std::to_string(s.step) +
           " Hz, mode " + std::to_string(s.stepMode) + ", " + s.count + " points" +
           (s.fixed ? ", fixed" : "") + ", filter " + std::to_string(s.detFilter) +
           (s.continuous ? ", continuous" : "");
}

void PrintTo(const Shown& s, std::ostream* os)
{
    *os << describe(s);
}

bool operator==(const Shown& a, const Shown& b)
{
    // A logarithmic sweep runs no step: the page shows none while typing and the stored one once loaded.
    const bool stepShown = a.stepMode == 0;
    return a.start == b.start && a.stop == b.stop && (!stepShown || a.step == b.step) && a.count == b.count &&
           a.stepMode == b.stepMode && a.detFilter == b.detFilter && a.fixed == b.fixed &&
           a.continuous == b.continuous;
}

uint32_t hzOf(const std::string& text, int unit)
{
    return static_cast<uint32_t>(std::max(StringUtil::parseFreqText(text.c_str(), unit, true), 0));
}

Shown shownBy(CSweepScanPage& page)
{
    Shown s;
    s.start = hzOf(textOf(&page, CSweepScanPage::IDC_START), StringUtil::e_funitsMHz);
    s.stop = hzOf(textOf(&page, CSweepScanPage::IDC_STOP), StringUtil::e_funitsMHz);
    s.step = hzOf(textOf(&page, CSweepScanPage::IDC_STEP), selectionOf(&page, CSweepScanPage::IDC_STEP_UNIT));
    s.count = textOf(&page, CSweepScanPage::IDC_NUM_PTS);
    s.stepMode = selectionOf(&page, CSweepScanPage::IDC_STEP_MODE);
    s.detFilter = selectionOf(&page, CSweepScanPage::IDC_DET_FILTER);
    s.fixed = page.IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED;
    s.continuous = page.IsDlgButtonChecked(CSweepScanPage::IDC_CONTINUOUS) == BST_CHECKED;
    return s;
}

// The page's values of a sweep configuration, as the receiver holds them.
struct Sent {
    uint32_t start = 0, stop = 0, step = 0, numPts = 0, measured = 0;
    uint16_t stepMode = 0, detFilter = 0;
    uint8_t isCont = 0;
};

Sent sentOf(SweepCfgObj& cfg)
{
    SweepCfgAttr a;
    cfg.getAttr(a);
    return Sent{a.start,    a.stop,      a.step,  a.numPts, cfg.getNumMeasuredPts(),
                a.stepMode, a.detFilter, a.isCont};
}

// The page's controls typed from the limits and the edits' decimals the page shows.
struct PageEnds {
    std::string minMHz, maxMHz;  // the limits the page shows
    std::string justAboveMin, justBelowMax;  // one step of the edits' last decimal inside them
    int stepModes = 0, detFilters = 0;  // the lists' entries
};

std::string withDecimals(double mhz, int decimals)
{
    return StringUtil::formatDouble(mhz, decimals, decimals);
}

PageEnds endsOf(CSweepScanPage& page)
{
    PageEnds ends;
    ends.minMHz = textOf(&page, CSweepScanPage::IDC_MIN_FREQ);
    ends.maxMHz = textOf(&page, CSweepScanPage::IDC_MAX_FREQ);
    auto* p_start = dynamic_cast<CNumericEdit*>(page.GetDlgItem(CSweepScanPage::IDC_START));
    const int decimals = p_start != nullptr ? p_start->getMaxDecimalPlaces() : 0;
    EXPECT_GT(decimals, 0) << "the start takes decimals";
    const double last = std::pow(10.0, -decimals);
    ends.justAboveMin = withDecimals(hzOf(ends.minMHz, StringUtil::e_funitsMHz) / 1e6 + last, decimals);
    ends.justBelowMax = withDecimals(hzOf(ends.maxMHz, StringUtil::e_funitsMHz) / 1e6 - last, decimals);
    ends.stepModes = static_cast<CComboBox*>(page.GetDlgItem(CSweepScanPage::IDC_STEP_MODE))->GetCount();
    ends.detFilters = static_cast<CComboBox*>(page.GetDlgItem(CSweepScanPage::IDC_DET_FILTER))->GetCount();
    return ends;
}

// One sweep at the page's ends: what the user types after Default Settings.
struct Extreme {
    const char* name;
    std::function<void(CSweepScanPage&, const PageEnds&)> type;
};

void typeFrequencies(CSweepScanPage& page, const std::string& start, const std::string& stop)
{
    typeInto(&page, CSweepScanPage::IDC_START, start);
    typeInto(&page, CSweepScanPage::IDC_STOP, stop);
    tabThrough(&page, CSweepScanPage::IDC_START, CSweepScanPage::IDC_STOP);
    tabThrough(&page, CSweepScanPage::IDC_STOP, CSweepScanPage::IDC_CONTINUOUS);
}

void setFixed(CSweepScanPage& page, bool fixed)
{
    if ((page.IsDlgButtonChecked(CSweepScanPage::IDC_FIXED) == BST_CHECKED) != fixed)
        clickButton(&page, CSweepScanPage::IDC_FIXED);
}

void typeStep(CSweepScanPage& page, int unit, const std::string& step)
{
    choose(&page, CSweepScanPage::IDC_STEP_UNIT, unit);
    typeInto(&page, CSweepScanPage::IDC_STEP, step);
    tabThrough(&page, CSweepScanPage::IDC_STEP, CSweepScanPage::IDC_CONTINUOUS);
}

void typeCount(CSweepScanPage& page, int64_t count)
{
    typeInto(&page, CSweepScanPage::IDC_NUM_PTS, std::to_string(count));
    tabThrough(&page, CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_CONTINUOUS);
}

const Extreme EXTREMES[] = {
    // The longest sweep: the whole range in the least step, 4211667 points.
    {"linear, the whole range in the least step, the first filter, not continuous",
     [](CSweepScanPage& page, const PageEnds& ends) {
         setFixed(page, false);
         typeFrequencies(page, ends.minMHz, ends.maxMHz);
         typeStep(page, StringUtil::e_funitsHz, std::to_string(CSweepScanPage::MIN_STEP_HZ));
         choose(&page, CSweepScanPage::IDC_DET_FILTER, 0);
         clickButton(&page, CSweepScanPage::IDC_CONTINUOUS);
     }},
    {"linear, the whole range in the largest step, the last filter",
     [](CSweepScanPage& page, const PageEnds& ends) {
         setFixed(page, false);
         typeFrequencies(page, ends.minMHz, ends.maxMHz);
         typeStep(page, StringUtil::e_funitsMHz, withDecimals(CSweepScanPage::MAX_STEP_HZ / 1e6, 0));
         choose(&page, CSweepScanPage::IDC_DET_FILTER, ends.detFilters - 1);
     }},
    {"linear, fractional frequencies and step",
     [](CSweepScanPage& page, const PageEnds& ends) {
         setFixed(page, false);
         typeFrequencies(page, ends.justAboveMin, ends.justBelowMax);
         typeStep(page, StringUtil::e_funitskHz, withDecimals(12.345, 3));
     }},
    // 476 Hz over 1 to 2 MHz: 2101 points, the last alone in its segment.
    {"linear, a last point alone in its segment",
     [](CSweepScanPage& page, const PageEnds&) {
         setFixed(page, false);
         typeFrequencies(page, withDecimals(1, 0), withDecimals(2, 0));
         typeStep(page, StringUtil::e_funitsHz, "476");
     }},
    // Two points over a span the largest step covers.
    {"fixed, the least count",
     [](CSweepScanPage& page, const PageEnds&) {
         setFixed(page, true);
         typeFrequencies(page, withDecimals(1, 0), withDecimals(2, 0));
         typeCount(page, SWEEP_MIN_COUNT);
     }},
    {"fixed, the largest count over the whole range",
     [](CSweepScanPage& page, const PageEnds& ends) {
         setFixed(page, true);
         typeFrequencies(page, ends.minMHz, ends.maxMHz);
         typeCount(page, SWEEP_MAX_NUM_PTS);
     }},
    {"logarithmic, the least count, fractional frequencies",
     [](CSweepScanPage& page, const PageEnds& ends) {
         choose(&page, CSweepScanPage::IDC_STEP_MODE, ends.stepModes - 1);
         typeFrequencies(page, ends.justAboveMin, ends.justBelowMax);
         typeCount(page, SWEEP_MIN_COUNT);
     }},
    {"logarithmic, the largest count, not fixed",
     [](CSweepScanPage& page, const PageEnds& ends) {
         choose(&page, CSweepScanPage::IDC_STEP_MODE, ends.stepModes - 1);
         setFixed(page, false);
         typeFrequencies(page, ends.minMHz, ends.maxMHz);
         typeCount(page, SWEEP_MAX_NUM_PTS);
     }},
};

class SweepPageExtremesTest : public PagesTest {
protected:
    SweepPageExtremesTest() { storeArcCfg(false, 1, 1000, 50000); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(link_.start());
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }
    void TearDown() override { link_.stop(); }

    // A sheet as a document makes one: its pages, the records loaded from the profile.
    struct Sheet {
        explicit Sheet(CWnd* owner) : sheet("Spectral Search (Sweep) Mode Configuration", owner)
        {
            sheet.addPages(&arcPage);
        }
        CSweepScanPage& page() { return *static_cast<CSweepScanPage*>(sheet.getPage(0)); }
        CArcDetectPage arcPage;
        CSweepPropertySheet sheet;
    };

    // Opens the sheet on its Sweep page, runs the script, then OK (or Cancel when `ok` is false).
    void show(Sheet& s, bool ok, const std::function<void(CSweepScanPage&)>& script)
    {
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script(s.page());
            s.sheet.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
            pumpEvents();
            if (s.sheet.GetSafeHwnd() != nullptr && s.sheet.widget()->isVisible()) {
                ADD_FAILURE() << "the sheet stayed open: " << ::testing::PrintToString(boxes.texts());
                s.sheet.PressButton(PSBTN_CANCEL);
            }
        });
        s.sheet.DoModal();
        pumpEvents();
    }

    // A start: the records loaded afresh, and what the Sweep page then shows. Nothing may be told.
    Shown restart(SweepCfgObj* p_loaded = nullptr)
    {
        Sheet s(&owner);
        s.sheet.loadAllOpts();
        const SweepCfgOpts& opts = *s.page().getSweepCfgOpts();
        for (const OutOfRange& found : opts.getOutOfRange())
            ADD_FAILURE() << outOfRangeNotice(found);
        EXPECT_EQ("", opts.getLoadRefusal());
        Shown shown;
        show(s, false, [&](CSweepScanPage& page) { shown = shownBy(page); });
        EXPECT_EQ(std::vector<std::string>{}, warnings());
        EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
        if (p_loaded != nullptr)
            *p_loaded = s.page().getSweepCfgOpts()->getSweepCfg();
        return shown;
    }

    // The configuration sent as the document sends it, and the receiver's copy.
    Sent send(SweepCfgObj& cfg)
    {
        CCSweepConfig client(QTXMngr::getInstance()->getClient(),
                             CommPeer::transactionLock(*QTXMngr::getInstance()));
        client.getCfg() = cfg;
        EXPECT_NO_THROW(client.setObjCopy());
        HostState& state = link_.host().state();
        CriticalSectionGuard hold(state.lock());
        auto* p_held = static_cast<SweepCfgObj*>(state.instrument().config(e_qtxclsSweepCfg)->current.get());
        return sentOf(*p_held);
    }

    static std::vector<std::string> warnings() { return takeToldNotices(); }

    PageHost link_;
};

void expectSent(const Sent& want, const Sent& got)
{
    EXPECT_EQ(want.start, got.start);
    EXPECT_EQ(want.stop, got.stop);
    if (want.stepMode == e_qtxStepModeLinear) {
        EXPECT_EQ(want.step, got.step);
    }
    EXPECT_EQ(want.numPts, got.numPts);
    EXPECT_EQ(want.measured, got.measured);
    EXPECT_EQ(want.stepMode, got.stepMode);
    EXPECT_EQ(want.detFilter, got.detFilter);
    EXPECT_EQ(want.isCont, got.isCont);
}

}  // namespace

TEST_F(SweepPageExtremesTest, WhatThePageTakesComesBackThroughARestartAndASetup)
{
    const std::string setupPath = dir_.file("setup.reg");
    for (const Extreme& e : EXTREMES) {
        SCOPED_TRACE(e.name);
        boxes.requests.clear();
        warnings();

        Sheet typed(&owner);
        Shown applied;
        show(typed, true, [&](CSweepScanPage& page) {
            clickButton(&page, CSweepScanPage::IDC_DEFAULTS);
            e.type(page, endsOf(page));
            typed.sheet.PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            applied = shownBy(page);
        });
        ASSERT_EQ(std::vector<std::string>{}, boxes.texts());
        const Sent appliedSweep = sentOf(typed.page().getSweepCfgOpts()->getSweepCfg());
        // The count shown is the count the receiver measures.
        EXPECT_EQ(std::to_string(appliedSweep.measured), applied.count) << describe(applied);

        SweepCfgObj loaded;
        const Shown started = restart(&loaded);
        EXPECT_EQ(applied, started) << "at the next start";
        const Sent sent = send(loaded);
        expectSent(appliedSweep, sent);
        EXPECT_EQ(applied.count, std::to_string(sent.measured));

        SetupFile file(setupPath);
        CQTXGUISetupDoc saving(file);
        ASSERT_EQ(e_setupDone, saving.saveSetup()) << saving.getLastError();
        CQTXGUISetupDoc recalling(file);
        ASSERT_EQ(e_setupDone, recalling.recallSetup()) << recalling.getLastError();
        SweepCfgObj recalled;
        const Shown afterRecall = restart(&recalled);
        EXPECT_EQ(applied, afterRecall) << "recalled";
        expectSent(appliedSweep, sentOf(recalled));
    }
}

}  // namespace sweepextremes
