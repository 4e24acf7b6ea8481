// Every configuration page rendered at the default font as the user sees it: each label and each check box or
// radio button shows its whole text, inside the page, and no two of them overlap; each sheet's tabs show whole.

#include "gui/pagesdialogs/LayoutChecks.h"
#include "gui/pagesdialogs/PageControls.h"
#include "gui/pagesdialogs/PagesTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CLineSecPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSmithChartPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainMeasPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerToolPage.h"
#include "qtx2gui/source/ui/pagesdialogs/StdTrackingStrings.h"

namespace {

// Control numbers for the one block that switches de-embedding on; pagectl looks controls up by
// these numbers, so they have to match the ids the page gives its controls.
enum : int {
    IDC_DEEMBED_ENABLE = 1075,
    IDC_DEEMBED_Z_ENTRY = 1152,
    IDC_DEEMBED_LENGTH = 1073,
    IDC_DEEMBED_Z0 = 1072,
    IDC_DEEMBED_VELOCITY = 1076,
    IDC_DEEMBED_ADD = 1068,
};

// Faults are gathered over the whole run and asserted once at the end, so one bad label does not
// hide the faults of the pages after it.
class PageLayoutTest : public PagesTest {
protected:
    PageLayoutTest() { registerStdTrackingStrings(); }
    // The limits belong to the QTXMngr instance, which outlives the test, and the test overwrites
    // its lowest display rate. Copying the whole record back here also covers a test that ends
    // early on a failure.
    ~PageLayoutTest() override { *QTXMngr::getInstance()->getReceiverLimits() = savedLimits_; }

    // The name goes into the fault texts and into the image file name, so two checks with one name
    // would leave a single image. The image is saved whether or not faults were found.
    void check(const std::string& name, CMyPropPage* page)
    {
        const std::vector<std::string> f = layoutcheck::pageFaults(name, page->widget());
        faults_.insert(faults_.end(), f.begin(), f.end());
        saveReview(page, "layout_" + name + ".png");
    }
    // The sheet's tabs as it opened, before any page is chosen.
    void checkTabs(const std::string& name, CPropertySheet& sheet)
    {
        const std::vector<std::string> f = layoutcheck::tabFaults(name, sheet.widget());
        faults_.insert(faults_.end(), f.begin(), f.end());
        sheet.widget()->grab().save(QString::fromStdString(reviewImagePath("layout_" + name + "_tabs.png")));
    }
    std::vector<std::string> faults_;
    // A copy, not a pointer: it is taken while the fixture is being constructed, before the test
    // body changes the limits.
    const ReceiverLimits savedLimits_ = *QTXMngr::getInstance()->getReceiverLimits();
};

// Each page under each kind of connection (a serial link raises the lowest display data rate, which the Free
// Run page states), the serial pass with the records' largest values (the longest run time); each sheet's
// tabs at the size it opens with, on whichever page it opens.
TEST_F(PageLayoutTest, EveryLabelShowsWholeAndNoneOverlaps)
{
    // Counts the pages really checked. Empty slots are skipped without a fault, so without this
    // count a sheet that lost its pages would still pass.
    int checked = 0;
    const struct {
        const char* name;
        int minRateMs;
        bool largest;
    } links[] = {{"tcp", ReceiverLimits::TCP_MIN_DISPLAY_RATE_MS, false},
                 {"serial", ReceiverLimits::SERIAL_MIN_DISPLAY_RATE_MS, true}};
    for (const auto& link : links) {
        // Set before this pass builds its sheets and pages, so whatever they read while loading or
        // opening is already this link's rate.
        QTXMngr::getInstance()->getReceiverLimits()->minDisplayDataRate = link.minRateMs;
        // The serial link comes last in the table because these records are not put back inside
        // the loop; a link added after it would run with the large values too.
        if (link.largest) {
            putInt(section("FreeRunOpts"), "NumSamples", 999999999);  // the most the edit takes
            putInt(section("FreeRunOpts"), "DisplayDataRate", 600000);
        }
        const std::string prefix = std::string(link.name) + "_";
        {
            CScanPropertySheet sheet("Standard Tracking Mode Configuration", &owner);
            CArcDetectPage arc;
            sheet.addPages(&arc);
            sheet.load();
            // DoModal blocks, so the work is queued first and runs from the modal loop's events.
            // The captured references stay valid because DoModal returns only after the sheet is
            // closed in here.
            QTimer::singleShot(0, [&] {
                pumpEvents();
                checkTabs(prefix + "tracking", sheet);
                // Indexed by slot, so the order must follow the sheet's slot numbers and there
                // must be a name for every slot below NUM_PAGES.
                const char* names[] = {"frequency", "averaging", "deembedding",
                                       "free_run",  "trigger",   "transient"};
                for (int slot = 0; slot < CScanPropertySheet::NUM_PAGES; ++slot) {
                    if (CMyPropPage* page = sheet.getPage(slot)) {
                        sheet.SetActivePage(page);
                        pumpEvents();
                        check(prefix + "tracking_" + names[slot], page);
                        ++checked;
                    }
                }
                // De-embedding on, with a segment whose length takes every digit the state line shows.
                if (CMyPropPage* page = sheet.getPage(CScanPropertySheet::e_pageDeembed)) {
                    sheet.SetActivePage(page);
                    pagectl::click(page, IDC_DEEMBED_ENABLE);
                    pagectl::select(page, IDC_DEEMBED_Z_ENTRY, 1);  // Z0
                    pagectl::type(page, IDC_DEEMBED_LENGTH, "999.123456");
                    pagectl::type(page, IDC_DEEMBED_Z0, "50");
                    pagectl::type(page, IDC_DEEMBED_VELOCITY, "1");
                    pagectl::click(page, IDC_DEEMBED_ADD);
                    // Add refuses with a message box, and the page would then be measured without
                    // its segment. The front() after << is evaluated only when the check fails,
                    // that is, when there is a box to read.
                    EXPECT_TRUE(boxes.requests.empty()) << boxes.requests.front().text;
                    check(prefix + "tracking_deembedding_on", page);
                    ++checked;
                }
                // The lambda has to close the sheet or DoModal would not return; Cancel keeps the
                // segment typed above from being applied.
                sheet.PressButton(PSBTN_CANCEL);
            });
            sheet.DoModal();
        }
        const char* sweepNames[] = {"sweep", "averaging", "smoothing", "peaks", "graph", "transient"};
        // The sheet is opened twice, on its first page and on the graph page, because the tabs are
        // checked as they stand at opening. The cast gives both list elements the type int.
        for (int first : {0, static_cast<int>(CSweepPropertySheet::e_pageGraph)}) {
            CSweepPropertySheet sheet("Spectral Search (Sweep) Mode Configuration", &owner);
            CArcDetectPage arc;
            sheet.addPages(&arc);
            sheet.SetActivePage(first);
            QTimer::singleShot(0, [&] {
                pumpEvents();
                checkTabs(prefix + "sweep_from_" + sweepNames[first], sheet);
                // The pages are walked only when the sheet opened on slot 0; the second opening
                // checks the tabs alone, so no page is counted twice.
                for (int slot = 0; first == 0 && slot < CSweepPropertySheet::NUM_PAGES; ++slot) {
                    if (CMyPropPage* page = sheet.getPage(slot)) {
                        sheet.SetActivePage(page);
                        pumpEvents();
                        check(prefix + "sweep_" + sweepNames[slot], page);
                        ++checked;
                    }
                }
                sheet.PressButton(PSBTN_CANCEL);
            });
            sheet.DoModal();
        }
        // Factories rather than finished pages, so each link gets fresh pages built after its rate
        // and records are set.
        const struct {
            const char* name;
            std::function<std::unique_ptr<CMyPropPage>()> make;
        } single[] = {
            {"trigger_tool", [] { return std::make_unique<CTriggerToolPage>(); }},
            {"line_section", [] { return std::make_unique<CLineSecPage>(); }},
            {"time_plot", [] { return std::make_unique<CTimePage>(); }},
            {"smith_chart", [] { return std::make_unique<CSmithChartPage>(); }},
            {"td_trigger", [] { return std::make_unique<CTimeDomainTrigPage>(); }},
            {"td_measurement", [] { return std::make_unique<CTimeDomainMeasPage>(); }},
        };
        for (const auto& s : single) {
            std::unique_ptr<CMyPropPage> page = s.make();
            runPages({page.get()}, [&](PageSheet&) {
                check(prefix + s.name, page.get());
                ++checked;
            });
        }
    }
    // 19 checks for each of the two links: 12 pages in the two sheets, the de-embedding page once
    // more with its segment, and the 6 single pages.
    EXPECT_EQ(38, checked);
    EXPECT_TRUE(faults_.empty()) << ::testing::PrintToString(faults_);
}

}  // namespace
