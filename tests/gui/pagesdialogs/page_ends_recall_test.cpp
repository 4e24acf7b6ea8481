// What the tracking pages, the trigger tool page and the time-domain pages take comes back as it was: each
// value at the ends its page takes (the largest and least a numeric edit holds, the first and last entry of a
// list, the page's own limits where it checks one) typed into the page and applied; then the program started
// again from that profile (every record loaded afresh holds nothing and tells nothing, the pages show what
// they showed and the configuration is the one sent before); then File > Save Setup and File > Recall Setup
// of that profile (taken, and the pages still show the same).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "gui/pagesdialogs/PageControls.h"
#include "gui/pagesdialogs/PagesTestSupport.h"
#include "support/SetupFiles.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/regopts/ValueRange.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"
#include "support/DialogPeer.h"
#include "support/WarningTexts.h"

namespace pageends {

// The text of the largest number a numeric edit of the page takes: all its whole digits and decimal places
// nines, in the edit's own decimal symbol.
std::string largestOf(CWnd* page, int id)
{
    auto* p_edit = dynamic_cast<CNumericEdit*>(page->GetDlgItem(id));
    EXPECT_NE(nullptr, p_edit) << "control " << id << " is no numeric edit";
    if (p_edit == nullptr)
        return {};
    std::string text(static_cast<std::size_t>(DialogPeer::getMaxWholeDigits(*p_edit)), '9');
    if (p_edit->getMaxDecimalPlaces() > 0)
        text += static_cast<char>(p_edit->decimalSymbol()) +
                std::string(static_cast<std::size_t>(p_edit->getMaxDecimalPlaces()), '9');
    return text;
}

// The least: the largest negated where the edit takes a sign, else 0.
std::string leastOf(CWnd* page, int id)
{
    auto* p_edit = dynamic_cast<CNumericEdit*>(page->GetDlgItem(id));
    EXPECT_NE(nullptr, p_edit) << "control " << id << " is no numeric edit";
    if (p_edit == nullptr || !p_edit->isNegativeAllowed())
        return "0";
    return static_cast<char>(p_edit->negativeSign()) + largestOf(page, id);
}

QComboBox* comboOf(CWnd* page, int id)
{
    return qobject_cast<QComboBox*>(page->GetDlgItem(id)->widget());
}

int lastEntryOf(CWnd* page, int id)
{
    return comboOf(page, id)->count() - 1;
}

void setChecked(CWnd* page, int id, bool on)
{
    auto* p_button = qobject_cast<QAbstractButton*>(page->GetDlgItem(id)->widget());
    if (p_button->isChecked() != on)
        p_button->click();
}

// What the page shows in its controls: an edit's or a label's text, a list's selection and entries, a
// box's tick.
std::map<int, std::string> shownOn(CWnd* page, std::initializer_list<int> ids)
{
    std::map<int, std::string> shown;
    for (int id : ids) {
        CWnd* p_item = page->GetDlgItem(id);
        if (p_item == nullptr) {
            shown[id] = "<none>";
            continue;
        }
        QWidget* p_widget = p_item->widget();
        if (auto* p_combo = qobject_cast<QComboBox*>(p_widget)) {
            shown[id] =
                "#" + std::to_string(p_combo->currentIndex()) + " " + p_combo->currentText().toStdString();
        } else if (auto* p_list = qobject_cast<QListWidget*>(p_widget)) {
            std::string lines;
            for (int i = 0; i < p_list->count(); ++i)
                lines += p_list->item(i)->text().toStdString() + "|";
            shown[id] = lines;
        } else if (auto* p_button = qobject_cast<QAbstractButton*>(p_widget);
                   p_button != nullptr && p_button->isCheckable()) {
            shown[id] = p_button->isChecked() ? "[x]" : "[ ]";
        } else {
            shown[id] = page->GetDlgItemText(id);
        }
    }
    return shown;
}

std::string propsText(Properties& props)
{
    std::string text;
    for (int i = 0; i < props.getCount(); ++i) {
        const PropEntry* p_entry = props.entryAt(i);
        text += std::string(p_entry->key->c_str()) + "=" + p_entry->value->c_str() + "\n";
    }
    return text;
}

// The trigger options as the scanner hands them to the receiver.
std::string triggerSent(TriggerOpts& opts)
{
    std::string text;
    for (int i = 0; i < TriggerOpts::MAX_THRESHOLD_CONDS; ++i) {
        const ThresholdTrigger& t = opts.getThreshCond(i);
        ThresholdTrigger c(t);
        text += std::to_string(c.getUnits()) + " " + std::to_string(c.getComp()) + " " +
                std::to_string(c.getLevel()) + " " + std::to_string(c.isEnabled()) + " " +
                std::to_string(c.getFreq()) + "\n";
    }
    text += std::to_string(opts.getPreTrigWin()) + " " + std::to_string(opts.getAboveThreshSec()) + " " +
            std::to_string(opts.getBelowThreshSec()) + " " + std::to_string(opts.isContinuousScan()) + " " +
            std::to_string(opts.isAutoResetTrigger()) + " " + std::to_string(opts.isToolEnabled()) + " " +
            formatStepList(opts.getStepTrigger());
    return text;
}

class PageEndsRecallTest : public PagesTest {
protected:
    PageEndsRecallTest() { told(); }

    // The warnings the program told since the last call.
    static std::vector<std::string> told() { return takeToldNotices(); }

    // What each record of these pages, loaded afresh as a start loads it, took in place of a stored value.
    static std::vector<std::string> heldAtStart()
    {
        std::vector<std::string> held;
        const auto collect = [&held](const Persistent& record) {
            for (const OutOfRange& found : record.getOutOfRange())
                held.push_back(outOfRangeNotice(found));
        };
        FreeRunOpts freeRun;
        collect(freeRun);
        TriggerOpts trigger;
        trigger.load();
        collect(trigger);
        DeeSegmentList segments;
        segments.load();
        collect(segments);
        StdCfgObj tracking;
        ConfigRecord trackingRecord;
        trackingRecord.load(tracking);
        collect(trackingRecord);
        AvgExObj avgEx;
        ConfigRecord avgRecord;
        avgRecord.load(avgEx);
        collect(avgRecord);
        ArcCfgObj arc;
        ConfigRecord arcRecord;
        arcRecord.load(arc);
        collect(arcRecord);
        TdCfgOpts td;
        td.load();
        collect(td);
        return held;
    }

    // File > Save Setup into a file, then File > Recall Setup of it: the recall's refusal, empty when taken.
    std::string saveAndRecall() { return saveAndRecallSetup(dir_.file("pages.reg")); }

    // After an apply whose sheet showed and sent `applied`: each value the page keeps as typed is shown so; the
    // next start holds nothing, tells nothing and shows and sends the same; so does the setup saved and recalled.
    template <class Sheet>
    void expectTakenBack(const std::vector<std::map<int, std::string>>& applied,
                         const std::map<std::pair<int, int>, std::string>& keptAsTyped);

    void trackingPagesAtTheirEnds(bool high);
    void timeDomainPagesAtTheirEnds(bool high);
};

// The tracking sheet as a document builds and loads it, with the transient detection page of the main window.
struct TrackingSheet {
    explicit TrackingSheet(CWnd* owner) : sheet("Standard Tracking Mode Configuration", owner)
    {
        sheet.addPages(&arcPage);
        arcPage.loadArcCfg();
        sheet.load();
        sheet.getPage(CScanPropertySheet::e_pageTrigger)->reload();
    }

    // Runs the sheet with `script` once it shows; a sheet still open afterwards is cancelled.
    void run(const std::function<void()>& script)
    {
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            if (sheet.GetSafeHwnd() != nullptr && sheet.widget()->isVisible())
                sheet.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
        pumpEvents();
    }

    CMyPropPage* show(int slot)
    {
        sheet.activateSlot(slot);
        pumpEvents();
        return sheet.getPage(slot);
    }

    // Every page's controls that hold a stored value, and the configuration and trigger options the document
    // sends.
    std::vector<std::map<int, std::string>> shownAndSent()
    {
        std::vector<std::map<int, std::string>> all;
        run([&] {
            all.push_back(shownOn(show(CScanPropertySheet::e_pageFreq), {1132, 1302}));
            all.push_back(shownOn(show(CScanPropertySheet::e_pageAvg), {1109, 1277, 1112, 1266, 1264}));
            CMyPropPage* p_dee = show(CScanPropertySheet::e_pageDeembed);
            all.push_back(shownOn(p_dee, {1075, 1150, 1070, 1151}));
            // The first segment's fields, its impedance as Z0 and its loss in ohms.
            pagectl::select(p_dee, 1152, 1);
            pagectl::pick(p_dee, 1070, 0);
            all.push_back(shownOn(p_dee, {1077, 1073, 1072, 1076, 1078}));
            all.push_back(shownOn(show(CScanPropertySheet::e_pageFreeRun), {1011, 1015, 1244, 1080, 1081}));
            all.push_back(shownOn(show(CScanPropertySheet::e_pageTrigger),
                                  {1103, 1104, 1105, 1090, 1092, 1094, 1091, 1093, 1095, 1096, 1098, 1100,
                                   1097, 1148, 1265, 1107, 1106}));
            all.push_back(shownOn(
                show(CScanPropertySheet::e_pageSystem),
                {1134, 1215, 1245, 1216, 1246, 1213, 1171, 1243, 1244, 1247, 1136, 1138, 1135, 1137, 1169}));
        });
        StdCfgObj cfg;
        sheet.getStdCfg(cfg);
        Properties props;
        cfg.toProps(&props);
        Properties arcProps;
        arcPage.getArcCfg()->toProps(&arcProps);
        auto* p_trigger = static_cast<CTriggerPage*>(sheet.getPage(CScanPropertySheet::e_pageTrigger));
        all.push_back({{0, propsText(props)},
                       {1, propsText(arcProps)},
                       {2, triggerSent(*p_trigger->getTriggerOpts())}});
        return all;
    }

    CArcDetectPage arcPage;
    CScanPropertySheet sheet;
};

// The time-domain view options sheet as the view opens it, its pages' graph options and series loaded.
struct TdSheet {
    explicit TdSheet(CWnd* owner) : sheet("View Time Domain Options", owner, 0)
    {
        for (int i = 0; i < 2; ++i) {
            sheet.getGraphPage(i)->getGraphOptsPtr()->load();
            sheet.getGraphPage(i)->getSubsetList()->load();
        }
    }

    void run(int page, const std::function<void()>& script)
    {
        sheet.SetActivePage(page);
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            pumpEvents();
            if (sheet.GetSafeHwnd() != nullptr && sheet.widget()->isVisible())
                sheet.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
        pumpEvents();
    }
    CMyPropPage* page(int index) { return sheet.getGraphPage(index); }

    std::vector<std::map<int, std::string>> shownAndSent()
    {
        std::vector<std::map<int, std::string>> all;
        run(0, [&] { all.push_back(shownOn(page(0), {1361, 1033, 1337, 1338, 1339, 1342, 1376})); });
        run(1, [&] {
            all.push_back(shownOn(
                page(1), {1343, 1366, 1367, 1373, 1374, 1370, 1375, 1342, 1344, 1345, 1346, 1347, 1348}));
        });
        TdCfgOpts opts;
        opts.load();
        Properties props;
        opts.getTdCfgObj().toProps(&props);
        all.push_back({{0, propsText(props)}});
        return all;
    }

    CTdGraphPropertySheet sheet;
};

}  // namespace pageends

using pageends::PageEndsRecallTest;

template <class Sheet>
void PageEndsRecallTest::expectTakenBack(const std::vector<std::map<int, std::string>>& applied,
                                         const std::map<std::pair<int, int>, std::string>& keptAsTyped)
{
    for (const auto& [where, text] : keptAsTyped) {
        const std::map<int, std::string>& page = applied[static_cast<std::size_t>(where.first)];
        const auto control = page.find(where.second);
        const std::string shown = control != page.end() ? control->second : std::string();
        EXPECT_EQ(std::stod(text), std::stod(shown.empty() ? "nan" : shown))
            << "page " << where.first << ", control " << where.second << " shows " << shown;
    }
    EXPECT_EQ(std::vector<std::string>{}, heldAtStart());
    {
        Sheet restarted(&owner);
        EXPECT_EQ(std::vector<std::string>{}, told());
        EXPECT_EQ(applied, restarted.shownAndSent());
    }
    EXPECT_EQ("", saveAndRecall());
    {
        Sheet recalled(&owner);
        EXPECT_EQ(std::vector<std::string>{}, told());
        EXPECT_EQ(applied, recalled.shownAndSent());
    }
}

// Every tracking page at its high ends or at its low ends: typed, applied, the program started again and the
// setup saved and recalled.
void PageEndsRecallTest::trackingPagesAtTheirEnds(bool high)
{
    using namespace pageends;
    {
        std::vector<std::map<int, std::string>> applied;
        // What the user typed that the page shows back as typed once applied (by the place of its page in
        // shownAndSent, the de-embedding page's segment fields following its own controls, and control).
        std::map<std::pair<int, int>, std::string> keptAsTyped;
        const auto typeKept = [&keptAsTyped](CWnd* page, int slot, int id, const std::string& text) {
            typeInto(page, id, text);
            keptAsTyped[{slot > CScanPropertySheet::e_pageDeembed ? slot + 1 : slot, id}] = text;
        };
        {
            TrackingSheet first(&owner);
            first.run([&] {
                CMyPropPage* p_freq = first.show(CScanPropertySheet::e_pageFreq);
                // The frequency range the page shows, in MHz.
                typeInto(p_freq, 1377, textOf(p_freq, high ? 1305 : 1306));
                // Below 1 MHz the page takes no wider filter than 100 kHz.
                choose(p_freq, 1302, high ? lastEntryOf(p_freq, 1302) : 1);
                clickButton(p_freq, 3);

                CMyPropPage* p_avg = first.show(CScanPropertySheet::e_pageAvg);
                setChecked(p_avg, 1109, true);
                choose(p_avg, 1277, 0);
                typeKept(p_avg, CScanPropertySheet::e_pageAvg, 1264,
                         high ? largestOf(p_avg, 1264) : leastOf(p_avg, 1264));
                if (high) {
                    // The page's own limit of a fixed window.
                    choose(p_avg, 1277, 1);
                    typeInto(p_avg, 1266, "16");
                } else {
                    choose(p_avg, 1112, lastEntryOf(p_avg, 1112));
                }

                CMyPropPage* p_dee = first.show(CScanPropertySheet::e_pageDeembed);
                setChecked(p_dee, 1075, true);
                choose(p_dee, 1150, high ? 1 : 0);
                choose(p_dee, 1152, 1);
                // Ten segments of the user's at the most, none of no length, impedance or velocity.
                for (int n = 0; n < (high ? 10 : 1); ++n) {
                    typeInto(p_dee, 1077, high ? "ABCDEFGHI" + std::to_string(n) : "");
                    for (int id : {1073, 1072, 1076})
                        typeInto(p_dee, id, high ? largestOf(p_dee, id) : "0.000001");
                    typeInto(p_dee, 1078, high ? largestOf(p_dee, 1078) : leastOf(p_dee, 1078));
                    // The segment that the list's first line shows again.
                    if (n == 0)
                        for (int id : {1073, 1072, 1076, 1078})
                            keptAsTyped[{CScanPropertySheet::e_pageDeembed + 1, id}] = textOf(p_dee, id);
                    clickButton(p_dee, 1068);
                }

                CMyPropPage* p_free = first.show(CScanPropertySheet::e_pageFreeRun);
                // The page corrects a display data rate to its steps and range.
                typeInto(p_free, 1244, high ? largestOf(p_free, 1244) : leastOf(p_free, 1244));
                typeKept(p_free, CScanPropertySheet::e_pageFreeRun, 1015,
                         high ? largestOf(p_free, 1015) : leastOf(p_free, 1015));
                // No dataset is no run: the page's own least is 1.
                typeKept(p_free, CScanPropertySheet::e_pageFreeRun, 1011,
                         high ? largestOf(p_free, 1011) : "1");
                setChecked(p_free, 1080, high);
                setChecked(p_free, 1081, high);

                CMyPropPage* p_trig = first.show(CScanPropertySheet::e_pageTrigger);
                for (int row = 0; row < 3; ++row) {
                    setChecked(p_trig, 1103 + row, true);
                    const int level = 1091 + 2 * row;
                    typeKept(p_trig, CScanPropertySheet::e_pageTrigger, level,
                             high ? largestOf(p_trig, level) : leastOf(p_trig, level));
                    choose(p_trig, 1090 + 2 * row, high ? lastEntryOf(p_trig, 1090 + 2 * row) : 0);
                    choose(p_trig, 1096 + 2 * row, high ? lastEntryOf(p_trig, 1096 + 2 * row) : 0);
                }
                // The page's own limits: 500 pre-trigger datasets, times up to what the receiver's fields
                // hold, and at least 2 s to collect with the auto-reset.
                constexpr int TRIG = CScanPropertySheet::e_pageTrigger;
                typeKept(p_trig, TRIG, 1097, high ? "500" : "0");
                setChecked(p_trig, 1148, true);
                setChecked(p_trig, 1265, true);
                typeKept(p_trig, TRIG, 1107, high ? "2147483" : "2");
                typeKept(p_trig, TRIG, 1106, high ? "2147483" : "0");

                CMyPropPage* p_arc = first.show(CScanPropertySheet::e_pageSystem);
                setChecked(p_arc, 1134, true);
                // The page's limits: a sample period of 25 ns at 160 MHz up to 500 us, an arc length of 10 to
                // 1000 periods (at least 250 ns), a minimum ADC level of 2 to 12 %.
                choose(p_arc, 1247, lastEntryOf(p_arc, 1247));
                constexpr int ARC = CScanPropertySheet::e_pageSystem;
                typeKept(p_arc, ARC, 1215, high ? "500" : "25");
                choose(p_arc, 1245, high ? 1 : 0);
                typeKept(p_arc, ARC, 1216, high ? "500" : "250");
                choose(p_arc, 1246, high ? 2 : 0);
                typeInto(p_arc, 1213, high ? largestOf(p_arc, 1213) : leastOf(p_arc, 1213));
                typeKept(p_arc, ARC, 1171, high ? "12" : "2");
                choose(p_arc, 1243, high ? lastEntryOf(p_arc, 1243) : 0);
                choose(p_arc, 1244, high ? lastEntryOf(p_arc, 1244) : 0);
                for (int id : {1136, 1138, 1135, 1137})
                    setChecked(p_arc, id, high);
                first.sheet.PressButton(PSBTN_OK);
            });
            EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
            applied = first.shownAndSent();
        }
        expectTakenBack<TrackingSheet>(applied, keptAsTyped);
    }
}

TEST_F(PageEndsRecallTest, TheTrackingPagesTakeBackTheirHighEndsAfterAStartAndARecall)
{
    trackingPagesAtTheirEnds(true);
}

TEST_F(PageEndsRecallTest, TheTrackingPagesTakeBackTheirLowEndsAfterAStartAndARecall)
{
    trackingPagesAtTheirEnds(false);
}

// Both time-domain view option pages at their high ends or at their low ends: typed, applied, the program
// started again and the setup saved and recalled.
void PageEndsRecallTest::timeDomainPagesAtTheirEnds(bool high)
{
    using namespace pageends;
    std::vector<std::map<int, std::string>> applied;
    std::map<std::pair<int, int>, std::string> keptAsTyped;
    const auto typeKept = [&keptAsTyped](CWnd* page, int index, int id, const std::string& text) {
        typeInto(page, id, text);
        keptAsTyped[{index, id}] = text;
    };
    {
        TdSheet first(&owner);
        first.run(0, [&] {
            CMyPropPage* p_meas = first.page(0);
            // The fundamental at an end of the range the page shows, in MHz, and a series of it.
            typeInto(p_meas, 1379, textOf(p_meas, high ? 1365 : 1364));
            clickButton(p_meas, 1362);
            choose(p_meas, 1029, high ? lastEntryOf(p_meas, 1029) : 0);
            clickButton(p_meas, 1031);
            // The page's time scale: 10 microseconds to 10 milliseconds (shown in milliseconds).
            choose(p_meas, 1338, high ? 1 : 0);
            typeInto(p_meas, 1337, "10");
            // The page takes an averaging factor of at most 100.
            typeInto(p_meas, 1376, high ? largestOf(p_meas, 1376) : leastOf(p_meas, 1376));
            setChecked(p_meas, 1339, high);
            setChecked(p_meas, 1342, high);

            first.sheet.SetActivePage(1);
            pumpEvents();
            CMyPropPage* p_trig = first.page(1);
            choose(p_trig, 1366, 0);
            choose(p_trig, 1367, high ? lastEntryOf(p_trig, 1367) : 0);
            for (int id : {1373, 1370})
                typeKept(p_trig, 1, id, high ? largestOf(p_trig, id) : leastOf(p_trig, id));
            if (!high)
                choose(p_trig, 1366, lastEntryOf(p_trig, 1366));
            // The page's pre-trigger delay of 5 to 95 % and times of at most a second.
            typeKept(p_trig, 1, 1343, high ? "95" : "5");
            for (const auto& [edit, unit] :
                 {std::pair{1342, 1344}, std::pair{1345, 1346}, std::pair{1347, 1348}}) {
                choose(p_trig, unit, high ? 1 : 0);
                typeKept(p_trig, 1, edit, high ? "1000" : "0");
            }
            first.sheet.PressButton(PSBTN_OK);
        });
        EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
        applied = first.shownAndSent();
    }
    expectTakenBack<TdSheet>(applied, keptAsTyped);
}

TEST_F(PageEndsRecallTest, TheTimeDomainPagesTakeBackTheirHighEndsAfterAStartAndARecall)
{
    timeDomainPagesAtTheirEnds(true);
}

TEST_F(PageEndsRecallTest, TheTimeDomainPagesTakeBackTheirLowEndsAfterAStartAndARecall)
{
    timeDomainPagesAtTheirEnds(false);
}

// The trigger tool page (its tool events and the trigger page's fields on the same controls) at its high ends
// and then at its low ends: the longest step list its edit takes, typed, applied, the page loaded afresh and
// the setup saved and recalled.
TEST_F(PageEndsRecallTest, TheTriggerToolPageTakesBackItsEndsAfterAStartAndARecall)
{
    using namespace pageends;
    const auto shownAndSent = [this](CTriggerToolPage& page) {
        std::map<int, std::string> shown;
        runPages({&page}, [&](PageSheet&) {
            shown = shownOn(&page,
                            {1159, 1152, 1153, 1147, 1108, 1091, 1093, 1095, 1097, 1107, 1106, 1148, 1265});
        });
        shown[0] = triggerSent(*page.getTriggerOpts());
        return shown;
    };
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high ? "high ends" : "low ends");
        std::map<int, std::string> applied;
        std::string steps;
        {
            CTriggerToolPage page;
            page.reload();
            runPages({&page}, [&](PageSheet& sheet) {
                setChecked(&page, CTriggerToolPage::IDC_TOOL_EN, true);
                clickButton(&page, high ? CTriggerToolPage::IDC_STEPS : CTriggerToolPage::IDC_WAFER);
                setChecked(&page, CTriggerToolPage::IDC_WAC, high);
                // As many steps as the edit holds, or one at the largest step number.
                const auto* p_edit =
                    dynamic_cast<CAlphanumericEdit*>(page.GetDlgItem(CTriggerToolPage::IDC_STEP_LIST));
                ASSERT_NE(nullptr, p_edit);
                steps = high ? "1" : "2147483647";
                for (int n = 3; high && steps.size() + 1 + std::to_string(n).size() <=
                                            static_cast<std::size_t>(p_edit->getMaxChars());
                     n += 2)
                    steps += ";" + std::to_string(n);
                typeInto(&page, CTriggerToolPage::IDC_STEP_LIST, steps);
                for (int id : {1091, 1093, 1095})
                    typeInto(&page, id, high ? largestOf(&page, id) : leastOf(&page, id));
                sheet.PressButton(PSBTN_OK);
            });
            EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
            applied = shownAndSent(page);
        }
        EXPECT_EQ(steps, applied[CTriggerToolPage::IDC_STEP_LIST]);
        EXPECT_EQ(std::vector<std::string>{}, heldAtStart());
        {
            CTriggerToolPage restarted;
            restarted.reload();
            EXPECT_EQ(applied, shownAndSent(restarted));
        }
        EXPECT_EQ("", saveAndRecall());
        {
            CTriggerToolPage recalled;
            recalled.reload();
            EXPECT_EQ(applied, shownAndSent(recalled));
        }
        EXPECT_EQ(std::vector<std::string>{}, told());
    }
}

// A step list that the edit holds but whose written form is longer ("-2" is written "1-2") is refused by the
// page, and by a recall of a setup that holds it: it would come back cut by the edit.
TEST_F(PageEndsRecallTest, AStepListWrittenLongerThanTheStepEditIsRefused)
{
    using namespace pageends;
    // Exactly as many characters as the edit holds: steps 4, 6, ..., the last one lengthened by a zero.
    std::string steps = "-2";
    for (int n = 4; steps.size() + 1 + std::to_string(n).size() <= CTriggerToolPage::MAX_STEP_CHARS; n += 2)
        steps += ";" + std::to_string(n);
    steps.resize(CTriggerToolPage::MAX_STEP_CHARS, '0');
    CTriggerToolPage page;
    page.reload();
    runPages({&page}, [&](PageSheet& sheet) {
        setChecked(&page, CTriggerToolPage::IDC_TOOL_EN, true);
        clickButton(&page, CTriggerToolPage::IDC_STEPS);
        typeInto(&page, CTriggerToolPage::IDC_STEP_LIST, steps);
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(std::vector<std::string>{"Invalid step parameter list!"}, boxes.texts());
    {
        TriggerOpts opts;
        opts.load();
        parseStepList(opts.getStepTrigger(), steps.c_str());
        ASSERT_TRUE(opts.save());
    }
    EXPECT_EQ("The setup was not recalled: Invalid step parameter list!", saveAndRecall());
}

// The connection, file options and debug log dialogs at their ends: the reconnection interval of 1 and 3600 s,
// the largest run number the run edit takes and 0, the first and last debug level; typed, confirmed, the
// dialogs opened afresh after a start and after a recall.
TEST_F(PageEndsRecallTest, TheToolDialogsTakeBackTheirEndsAfterAStartAndARecall)
{
    using namespace pageends;
    // The file options dialog edits the connection manager's record, which it makes with its instance slot.
    static const bool instance = QTXMngr::getInstance()->initInstance();
    ASSERT_TRUE(instance);
    ASSERT_NE(nullptr, QTXMngr::getInstance()->getSaveFileOpts());
    const auto runDialog = [](CDialog& dialog, const std::function<void()>& script) {
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script();
            pumpEvents();
            if (dialog.GetSafeHwnd() != nullptr && dialog.widget()->isVisible())
                dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    };
    // Each dialog as the main frame builds it, its record loaded, showing what it holds.
    const auto shown = [&runDialog] {
        std::vector<std::map<int, std::string>> all;
        CConnectionDlg connection;
        connection.getOpts()->load();
        runDialog(connection, [&] {
            all.push_back(
                shownOn(&connection, {CConnectionDlg::IDC_RECONNECT, CConnectionDlg::IDC_INTERVAL}));
        });
        CSaveFileDlg files;
        runDialog(files, [&] {
            all.push_back(shownOn(&files, {CSaveFileDlg::IDC_ENABLE_NAMING, CSaveFileDlg::IDC_RUN}));
        });
        CRemoteDebugDlg debugLog;
        debugLog.getOpts()->load();
        runDialog(debugLog, [&] { all.push_back(shownOn(&debugLog, {CRemoteDebugDlg::IDC_LEVEL})); });
        return all;
    };
    for (const bool high : {true, false}) {
        SCOPED_TRACE(high ? "high ends" : "low ends");
        {
            CConnectionDlg connection;
            connection.getOpts()->load();
            EXPECT_EQ(IDOK, runDialog(connection, [&] {
                          setChecked(&connection, CConnectionDlg::IDC_RECONNECT, true);
                          typeInto(&connection, CConnectionDlg::IDC_INTERVAL, high ? "3600" : "1");
                          connection.SendMessage(WM_COMMAND, IDOK, 0);
                      }));
            CSaveFileDlg files;
            EXPECT_EQ(IDOK, runDialog(files, [&] {
                          setChecked(&files, CSaveFileDlg::IDC_ENABLE_NAMING, true);
                          // The run edit takes digits only; the dialog takes the number up to the int's.
                          typeInto(&files, CSaveFileDlg::IDC_RUN, high ? "2147483647" : "0");
                          clickButton(&files, CSaveFileDlg::IDC_OK);
                      }));
            CRemoteDebugDlg debugLog;
            debugLog.getOpts()->load();
            EXPECT_EQ(IDOK, runDialog(debugLog, [&] {
                          choose(&debugLog, CRemoteDebugDlg::IDC_LEVEL,
                                 high ? lastEntryOf(&debugLog, CRemoteDebugDlg::IDC_LEVEL) : 0);
                          typeInto(&debugLog, CRemoteDebugDlg::IDC_LOG_FILE, dir_.file("debug.txt"));
                          debugLog.SendMessage(WM_COMMAND, IDOK, 0);
                      }));
        }
        EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
        const std::vector<std::map<int, std::string>> applied = shown();
        EXPECT_EQ(high ? "3600" : "1", applied[0].at(CConnectionDlg::IDC_INTERVAL));
        EXPECT_EQ(high ? "2147483647" : "0", applied[1].at(CSaveFileDlg::IDC_RUN));
        ConnectionOpts connection;
        connection.load();
        SaveFileOpts files;
        files.load();
        RemoteDbgOpts debugLog;
        debugLog.load();
        std::vector<std::string> held;
        for (const Persistent* p_record :
             {static_cast<const Persistent*>(&connection), static_cast<const Persistent*>(&files),
              static_cast<const Persistent*>(&debugLog)})
            for (const OutOfRange& found : p_record->getOutOfRange())
                held.push_back(outOfRangeNotice(found));
        EXPECT_EQ(std::vector<std::string>{}, held);
        EXPECT_EQ(applied, shown());
        EXPECT_EQ("", saveAndRecall());
        EXPECT_EQ(applied, shown());
        EXPECT_EQ(std::vector<std::string>{}, told());
    }
}

// The multi-level states at the frequency selection page's ends: four states in a pulse period of 1000 ms, and
// as many frames as keep the display data rate they need within the free run page's 600000 ms (150 frames of
// four 1 s periods); one frame more is refused. Typed, applied, started again and the setup recalled.
TEST_F(PageEndsRecallTest, TheMultiLevelStatesComeBackAtTheirEnds)
{
    using namespace pageends;
    {
        StdCfgObj cfg;
        StdFundamental fund;
        fund.Freq = 13560000;
        fund.MeasMode = 2;
        for (uint32_t& s : fund.StateFreq)
            s = fund.Freq;
        cfg.addFundamental(fund);
        Persistent store;
        cfg.toProps(store.getProperties());
        ASSERT_TRUE(store.saveProperties(STD_CFG_SECTION));
    }
    const std::initializer_list<int> stateControls = {1309, 1310, 1311, 1312, 1313, 1314, 1315, 1316,
                                                      1317, 1318, 1319, 1320, 1321, 1322, 1323, 1324,
                                                      1325, 1326, 1327, 1328, 1329, 1337, 1338};
    const auto shownAndSent = [&](TrackingSheet& sheet) {
        std::vector<std::map<int, std::string>> all;
        sheet.run([&] {
            all.push_back(shownOn(sheet.show(CScanPropertySheet::e_pageFreq), stateControls));
            all.push_back(shownOn(sheet.show(CScanPropertySheet::e_pageFreeRun), {1244}));
        });
        StdCfgObj cfg;
        sheet.sheet.getStdCfg(cfg);
        Properties props;
        cfg.toProps(&props);
        all.push_back({{0, propsText(props)}});
        return all;
    };
    std::vector<std::map<int, std::string>> applied;
    std::vector<std::string> refusals;
    {
        TrackingSheet first(&owner);
        first.run([&] {
            CMyPropPage* p_freq = first.show(CScanPropertySheet::e_pageFreq);
            choose(p_freq, 1309, lastEntryOf(p_freq, 1309));
            choose(p_freq, 1338, 1);
            typeInto(p_freq, 1337, "1000");
            for (int s = 0; s < 4; ++s) {
                for (int unit : {1311 + 2 * s, 1319 + 2 * s})
                    choose(p_freq, unit, 1);
                typeInto(p_freq, 1310 + 2 * s, std::to_string(1 + 201 * s));
                typeInto(p_freq, 1318 + 2 * s, "200");
                typeInto(p_freq, 1326 + s, largestOf(p_freq, 1326 + s));
            }
            first.sheet.PressButton(PSBTN_OK);
            refusals = boxes.texts();
            boxes.requests.clear();
            for (int s = 0; s < 4; ++s)
                typeInto(p_freq, 1326 + s, "150");
            first.sheet.PressButton(PSBTN_OK);
        });
        applied = shownAndSent(first);
    }
    EXPECT_EQ(
        std::vector<std::string>{"The multi-level states need a 'Display Data Rate' of 3996000 milliseconds, "
                                 "more than the maximum of 600000 milliseconds.\nPlease reduce the number of "
                                 "frames or the pulse period."},
        refusals);
    EXPECT_EQ(
        std::vector<std::string>{"The minimum Multi-Level 'Display Data Rate' is 600000 milliseconds.\nThe "
                                 "'Display Data Rate' will be set to 600000 millisenconds."},
        boxes.texts());
    EXPECT_EQ("150", applied[0].at(1329));
    EXPECT_EQ("600000", applied[1].at(1244));
    EXPECT_EQ(std::vector<std::string>{}, heldAtStart());
    {
        TrackingSheet restarted(&owner);
        EXPECT_EQ(applied, shownAndSent(restarted));
    }
    EXPECT_EQ("", saveAndRecall());
    {
        TrackingSheet recalled(&owner);
        EXPECT_EQ(applied, shownAndSent(recalled));
    }
    EXPECT_EQ(std::vector<std::string>{}, told());
}

// With detection off the transient detection page stores its times as entered: the largest sample period and
// arc length its edits take, in milliseconds, come back after a start and a recall.
TEST_F(PageEndsRecallTest, TheTransientPageTakesBackTheLargestTimesWithDetectionOff)
{
    using namespace pageends;
    const std::initializer_list<int> controls = {1134, 1215, 1245, 1216, 1246, 1247};
    const auto shownAndSent = [&](CArcDetectPage& page) {
        std::map<int, std::string> shown;
        runPages({&page}, [&](PageSheet&) { shown = shownOn(&page, controls); });
        Properties props;
        page.getArcCfg()->toProps(&props);
        shown[0] = propsText(props);
        return shown;
    };
    std::map<int, std::string> applied;
    {
        CArcDetectPage page;
        runPages({&page}, [&](PageSheet& sheet) {
            setChecked(&page, 1134, false);
            for (const auto& [edit, unit] : {std::pair{1215, 1245}, std::pair{1216, 1246}}) {
                choose(&page, unit, lastEntryOf(&page, unit));
                typeInto(&page, edit, largestOf(&page, edit));
            }
            sheet.PressButton(PSBTN_OK);
        });
        EXPECT_EQ(std::vector<std::string>{}, boxes.texts());
        applied = shownAndSent(page);
    }
    EXPECT_EQ(std::vector<std::string>{}, heldAtStart());
    {
        CArcDetectPage restarted;
        restarted.loadArcCfg();
        EXPECT_EQ(applied, shownAndSent(restarted));
    }
    EXPECT_EQ("", saveAndRecall());
    {
        CArcDetectPage recalled;
        recalled.loadArcCfg();
        EXPECT_EQ(applied, shownAndSent(recalled));
    }
    EXPECT_EQ(std::vector<std::string>{}, told());
}
