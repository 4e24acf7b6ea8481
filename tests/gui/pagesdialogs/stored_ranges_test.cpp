#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui/pagesdialogs/PagesTestSupport.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmoothingPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"

namespace {

class StoredRangesPagesTest : public PagesTest {
protected:
    StoredRangesPagesTest() { warnings(); }

    void storeInt(const char* section, const char* key, int value)
    {
        store_.setValue(profile_.sectionKey(Persistent::instanceSection(section)), key,
                        RegValue::fromDword(static_cast<uint32_t>(value)));
    }

    // The warnings told since the last call.
    static std::vector<std::string> warnings()
    {
        std::vector<std::string> out;
        std::string text;
        while (QTXMngr::getInstance()->takeWarningText(text))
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
