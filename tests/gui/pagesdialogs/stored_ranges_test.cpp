#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gui/pagesdialogs/PagesTestSupport.h"
#include "qtx/source/StdCfgObj.h"
#include "common/util/Properties.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "support/DialogPeer.h"
#include "support/WarningTexts.h"

namespace {

class StoredRangesPagesTest : public PagesTest {
protected:
    StoredRangesPagesTest() { warnings(); }

    void storeInt(const char* section, const char* key, int value)
    {
        store_.setValue(profile_.sectionKey(Persistent::instanceSection(section)), key,
                        RegValue::fromDword(static_cast<uint32_t>(value)));
    }
    // Lines of a section's property bag, the others as they were.
    static void storeBag(const char* section,
                         std::initializer_list<std::pair<const char*, const char*>> lines)
    {
        Persistent bag;
        bag.loadProperties(section);
        for (const auto& [key, text] : lines)
            bag.getProperties()->setProperty(key, text, true);
        ASSERT_TRUE(bag.saveProperties(section));
    }

    // The warnings told since the last call.
    static std::vector<std::string> warnings()
    {
        std::vector<std::string> out;
        std::string text;
        while (takeWarningText(*QTXMngr::getInstance(), text))
            out.push_back(text);
        return out;
    }
};

}  // namespace

// The view's pages read their records at start: a point count beyond what the page accepts comes in as the
// page's maximum, told once however often the records are read again (each recall, each new window).
TEST_F(StoredRangesPagesTest, TheGraphPagesTakeAStoredCountBeyondTheirRangeAsTheBoundAndSayItOnce)
{
    storeInt(TIME_GRAPH_OPTS_SECTION, "NumPts", INT_MAX);
    storeInt(SMITH_CHART_OPTS_SECTION, "NumPts", INT_MAX - 1);
    CTimePage timePage;
    CSmithChartPage smithPage;
    timePage.loadRecords();
    smithPage.loadRecords();
    EXPECT_EQ(20000, timePage.getGraphOptsPtr()->getNumPts());
    EXPECT_EQ(20000, smithPage.getGraphOptsPtr()->getNumPts());
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"number of points\" of the Time Plot page (2147483647) is outside the "
            "range the page accepts (2 to 20000); 20000 is used.",
            "The stored setting \"number of points\" of the Smith Chart page (2147483646) is outside the "
            "range the page accepts (1 to 20000); 20000 is used."}),
        warnings());
    CTimePage secondWindowsPage;
    secondWindowsPage.loadRecords();
    timePage.loadRecords();
    EXPECT_EQ(20000, secondWindowsPage.getGraphOptsPtr()->getNumPts());
    EXPECT_TRUE(warnings().empty());
}

// The sweep sheet reads its records when the document opens: a smoothing pass count beyond the page's five
// comes in as 5, told once.
TEST_F(StoredRangesPagesTest, TheSweepSheetTakesAStoredCountBeyondItsRangeAsTheBoundAndSaysItOnce)
{
    storeInt("SmoothingOpts", "NumPasses", 1000000007);
    CArcDetectPage arcPage;
    CSweepPropertySheet sheet("Spectral Search (Sweep) Mode Configuration", &owner);
    sheet.addPages(&arcPage);
    sheet.loadAllOpts();
    auto* p_page = static_cast<CSmoothingPage*>(sheet.getPage(CSweepPropertySheet::e_pageSmoothing));
    ASSERT_NE(nullptr, p_page);
    EXPECT_EQ(5, p_page->getSmoothingOpts()->getNumPasses());
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"number of smoothing passes\" of the Smoothing page (1000000007) is outside "
            "the range the page accepts (1 to 5); 5 is used."}),
        warnings());
    sheet.loadAllOpts();
    EXPECT_TRUE(warnings().empty());
}

// A setup edited by hand and restarted with: the free run page takes the stored rate of 0 ms and the count
// of dword ffffffff as the nearest bounds, shows them and says so once.
TEST_F(StoredRangesPagesTest, TheFreeRunPageTakesStoredValuesOutsideItsRangeAsTheBoundsAndSaysItOnce)
{
    storeInt("FreeRunOpts", "DisplayDataRate", 0);
    storeInt("FreeRunOpts", "NumSamples", -1);
    CFreeRunPage page;
    page.reload();
    EXPECT_EQ(2, page.getOptsPtr()->getDisplayDataRate());
    EXPECT_EQ(1, page.getOptsPtr()->getNumSamples());
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"number of datasets\" of the Free Run page (-1) is outside the range the "
            "page accepts (1 to 999999999); 1 is used.",
            "The stored setting \"display data rate in ms\" of the Free Run page (0) is outside the range "
            "the page accepts (2 to 600000); 2 is used."}),
        warnings());
    std::string rate;
    std::string runTime;
    runPages({&page}, [&](PageSheet&) {
        rate = textOf(&page, CFreeRunPage::IDC_DISPLAY_RATE);
        runTime = textOf(&page, CFreeRunPage::IDC_RUN_TIME);
    });
    EXPECT_EQ("2", rate);
    EXPECT_EQ("2 milliseconds", runTime);
    EXPECT_TRUE(warnings().empty());
}

// The document reloads the trigger page's options when it opens: a stored pre-trigger count beyond the page's
// 500 comes in as 500 and is said once, however often the options are read again.
TEST_F(StoredRangesPagesTest, TheTriggerPageTakesAStoredCountBeyondItsRangeAsTheBoundAndSaysItOnce)
{
    storeInt("TriggerOpts", "PreTrigWin", 2000000001);
    CTriggerPage page;
    page.reload();
    EXPECT_EQ(500, page.getTriggerOpts()->getPreTrigWin());
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"number of pre-trigger datasets\" of the Trigger page (2000000001) is outside "
            "the range the page accepts (0 to 500); 500 is used."}),
        warnings());
    page.reload();
    EXPECT_TRUE(warnings().empty());
}

// A setup edited by hand with one odd value per page of the tracking sheet, and the program started with it:
// the transient detection page (read when the main window opens), the sheet's configuration and its
// de-embedding and averaging pages (read when a document opens), and the trigger page take each value as its
// page's nearest bound and say so once.
TEST_F(StoredRangesPagesTest, TheTrackingPagesTakeStoredValuesOutsideTheirRangesAsTheBoundsAndSayItOnce)
{
    storeBag(ARC_CFG_SECTION, {{"Arc.IsEnabled", "1"},
                               {"Arc.RefFreqIndex", "1"},
                               {"Arc.PeakSample", "1000"},
                               {"Arc.Window", "50000"},
                               {"Arc.MinADCLevel", "51.5"}});
    storeBag(STD_CFG_SECTION, {{"Deembed.Segment.NumberOf", "1"},
                               {"Deembed.Segment1.Len", "12.5"},
                               {"Deembed.Segment1.Z0", "50"},
                               {"Deembed.Segment1.Vp", "-0.25"}});
    {
        DeeSegmentList list;
        DeeSegParams params;
        params.Len = -3.5f;
        list.add(DeeSegment(params, "Cable", false));
        ASSERT_TRUE(list.save());
    }
    storeBag(AVG_EX_SECTION, {{"AvgEx.IsEnabled", "true"}, {"AvgEx.Mode", "1"}, {"AvgEx.WinSize", "41"}});
    {
        TriggerOpts trigger;
        trigger.setContinuousScan(true);
        trigger.setAutoResetTrigger(true);
        trigger.setAboveThreshSec(1.25);
        ASSERT_TRUE(trigger.save());
    }
    CArcDetectPage arcPage;
    CScanPropertySheet sheet("Standard Tracking Mode Configuration", &owner);
    sheet.addPages(&arcPage);
    const auto loadAll = [&] {
        arcPage.loadArcCfg();
        sheet.load();
        sheet.getPage(CScanPropertySheet::e_pageTrigger)->reload();
    };
    loadAll();
    EXPECT_FLOAT_EQ(12.0f, arcPage.getArcCfg()->getMinADCLevel());
    StdCfgObj tracking;
    sheet.getStdCfg(tracking);
    StdDeembedSeg seg;
    ASSERT_TRUE(tracking.getDeembedSeg(seg, 0));
    EXPECT_FLOAT_EQ(1e-6f, seg.Vp);
    auto* p_deembed = static_cast<CDeembedPage*>(sheet.getPage(CScanPropertySheet::e_pageDeembed));
    ASSERT_EQ(1, DialogPeer::registryList(*p_deembed).getCount());
    EXPECT_FLOAT_EQ(1e-6f, DialogPeer::registryList(*p_deembed).get(0)->getParams()->Len);
    EXPECT_EQ(16,
              static_cast<CAvgPage*>(sheet.getPage(CScanPropertySheet::e_pageAvg))->getAvgEx().getWinSize());
    auto* p_trigger = static_cast<CTriggerPage*>(sheet.getPage(CScanPropertySheet::e_pageTrigger));
    EXPECT_EQ(2.0, p_trigger->getTriggerOpts()->getAboveThreshSec());
    EXPECT_EQ(
        (std::vector<std::string>{
            "The stored setting \"minimum ADC level in percent\" of the Transient Detection page (51.5) is "
            "outside the range the page accepts (2 to 12); 12 is used.",
            "The stored setting \"segment velocity factor\" of the De-embedding page (-0.25) is outside the "
            "range the page accepts (at least 1e-06); 1e-06 is used.",
            "The stored setting \"segment length in cm\" of the De-embedding page (-3.5) is outside the range "
            "the page accepts (at least 1e-06); 1e-06 is used.",
            "The stored setting \"fixed window size\" of the Averaging page (41) is outside the range the page "
            "accepts (at most 16); 16 is used.",
            "The stored setting \"maximum time to collect in seconds\" of the Trigger page (1.25) is outside "
            "the range the page accepts (2 to 2147483); 2 is used."}),
        warnings());
    loadAll();
    EXPECT_TRUE(warnings().empty());
}
