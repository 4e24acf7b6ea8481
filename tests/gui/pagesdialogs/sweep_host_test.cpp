// What the sweep page shows is what the receiver runs: each count the page takes reaches the stand-in host
// as the count the page shows, and a count that makes no sweep is refused on the page, before anything is
// sent.

#include <algorithm>
#include <string>

#include "common/sys/CriticalSection.h"
#include "gui/pagesdialogs/PageHost.h"
#include "gui/pagesdialogs/PagesTestSupport.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/CommPeer.h"

namespace {

class SweepHostTest : public PagesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(link_.start());
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }
    void TearDown() override { link_.stop(); }

    // The sweep the receiver holds in force: the points it measures, those of its 300-point segments (a last
    // point alone in a segment is not measured).
    uint32_t hostPoints()
    {
        HostState& state = link_.host().state();
        CriticalSectionGuard hold(state.lock());
        auto* p_cfg = static_cast<SweepCfgObj*>(state.instrument().config(e_qtxclsSweepCfg)->current.get());
        return std::min<uint32_t>(p_cfg->getNumSweepPts(),
                                  static_cast<uint32_t>(p_cfg->getNumSegments()) * SWEEP_SEGMENT_POINTS);
    }

    PageHost link_;
};

// Each row is typed into the page as the user types it and applied; a taken sweep is sent to the receiver
// as the document sends it (the configuration's object copy). With the count fixed, the step is cut to whole
// hertz: over some spans no whole step runs the count typed, and the page then shows, once applied, the count
// its step runs (1 to 2 MHz in 2000 points: a step of 500 Hz, 2001 points).
TEST_F(SweepHostTest, TheCountShownIsTheCountTheReceiverRuns)
{
    struct Case {
        const char* name;
        bool log;
        const char *start, *stop;  // MHz typed; empty: Default Settings' 1 to 100 MHz
        const char* count;  // typed; empty: Default Settings
        const char* step;  // MHz typed into the step once the count is in; empty: none
        const char* shown;  // the count edit once applied
        const char* refusal;  // empty: taken
        bool notFixed = false;  // Fixed cleared after Default Settings
    };
    const char* const ONE_POINT = "The number of points (1) must be greater than or equal to 2.";
    const Case cases[] = {
        {"the default sweep", false, "", "", "", "", "2100", ""},
        {"logarithmic, the least count", true, "", "", "2", "", "2", ""},
        {"logarithmic, one point", true, "", "", "1", "", "1", ONE_POINT},
        {"logarithmic, no point", true, "", "", "0", "", "0",
         "The number of points (0) must be greater than or equal to 2."},
        {"logarithmic, the largest count", true, "", "", "65535", "", "65535", ""},
        {"logarithmic, one more", true, "", "", "65536", "", "65536",
         "The number of points (65536) must be less than or equal to 65535."},
        {"linear fixed, the least count", false, "", "", "2", "", "2", ""},
        {"linear fixed, one point", false, "", "", "1", "", "1", ONE_POINT},
        // The count is fixed: a step typed over it does not make another count run.
        {"linear fixed, a step typed", false, "", "", "", "1", "2100", ""},
        // Spans and counts whose whole-hertz step runs the count exactly, and ones where it runs more.
        {"1 to 2 MHz, 3 points: 500 kHz", false, "1", "2", "3", "", "3", ""},
        {"1 to 2 MHz, 1001 points: 1 kHz", false, "1", "2", "1001", "", "1001", ""},
        {"1 to 2 MHz, 2000 points: 500 Hz", false, "1", "2", "2000", "", "2001", ""},
        {"1 to 2 MHz, 1800 points: 555 Hz", false, "1", "2", "1800", "", "1802", ""},
        {"1 to 2 MHz, 1999 points: 500 Hz", false, "1", "2", "1999", "", "2001", ""},
        // 476 Hz would run 2101 points, the last alone in its segment and not measured.
        {"1 to 2 MHz, 2101 points: 475 Hz", false, "1", "2", "2101", "", "2106", ""},
        {"1 to 1.3 MHz, 301 points: 996 Hz", false, "1", "1.3", "301", "", "302", ""},
        {"1 to 100 MHz, 2099 points: 47187 Hz", false, "1", "100", "2099", "", "2099", ""},
        {"0.3 to 253 MHz, the largest count: 3856 Hz", false, "0.3", "253", "65535", "", "65535", ""},
        // A count the record takes whose step runs more points than the record holds.
        {"1 to 4.997573 MHz, 65535 points: 60 Hz", false, "1", "4.997573", "65535", "", "65535",
         "The number of points (66627) must be less than or equal to 65535."},
        // Logarithmic, the count is the receiver's count of points whatever the span: Fixed changes nothing.
        {"logarithmic, 1 to 2 MHz, 2000 points", true, "1", "2", "2000", "", "2000", ""},
        // A last point alone in its segment is not measured: the count shown is the count measured.
        {"logarithmic, 301 points: 300 measured", true, "", "", "301", "", "300", ""},
        {"logarithmic, 65401 points: 65400 measured", true, "", "", "65401", "", "65400", ""},
        {"linear not fixed, 1 to 2 MHz in 476 Hz: 2101 points, 2100 measured", false, "1", "2", "",
         "0.000476", "2100", "", true},
        {"linear not fixed, 1 to 2 MHz in 1 kHz: 1001 points", false, "1", "2", "", "0.001", "1001", "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.requests.clear();
        CSweepScanPage page;
        std::string shown;
        runPages({&page}, [&](PageSheet& sheet) {
            clickButton(&page, CSweepScanPage::IDC_DEFAULTS);
            if (c.log)
                choose(&page, CSweepScanPage::IDC_STEP_MODE, 1);
            if (c.notFixed)
                clickButton(&page, CSweepScanPage::IDC_FIXED);
            if (*c.start != '\0') {
                typeInto(&page, CSweepScanPage::IDC_START, c.start);
                typeInto(&page, CSweepScanPage::IDC_STOP, c.stop);
            }
            if (*c.count != '\0') {
                typeInto(&page, CSweepScanPage::IDC_NUM_PTS, c.count);
                tabThrough(&page, CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_START);
            }
            if (*c.step != '\0') {
                choose(&page, CSweepScanPage::IDC_STEP_UNIT, 0);
                typeInto(&page, CSweepScanPage::IDC_STEP, c.step);
                tabThrough(&page, CSweepScanPage::IDC_STEP, CSweepScanPage::IDC_START);
            }
            sheet.PressButton(PSBTN_APPLYNOW);
            shown = textOf(&page, CSweepScanPage::IDC_NUM_PTS);
        });
        EXPECT_EQ(c.shown, shown);
        if (*c.refusal != '\0') {
            ASSERT_EQ(1u, boxes.requests.size());
            EXPECT_EQ(c.refusal, boxes.requests[0].text);
            continue;
        }
        EXPECT_TRUE(boxes.requests.empty()) << ::testing::PrintToString(boxes.texts());
        CCSweepConfig client(QTXMngr::getInstance()->getClient(),
                             CommPeer::transactionLock(*QTXMngr::getInstance()));
        client.getCfg() = page.getSweepCfgOpts()->getSweepCfg();
        ASSERT_NO_THROW(client.setObjCopy());
        EXPECT_EQ(std::stoul(shown), hostPoints());
    }
}

}  // namespace
