// What the sweep page shows is what the receiver runs: each count the page takes reaches the stand-in host
// as the count the page shows, and a count that makes no sweep is refused on the page, before anything is
// sent.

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

namespace {

class SweepHostTest : public PagesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(link_.start());
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }
    void TearDown() override { link_.stop(); }

    // The sweep the receiver holds in force: its point count.
    uint32_t hostPoints()
    {
        HostState& state = link_.host().state();
        CriticalSectionGuard hold(state.lock());
        auto* p_cfg = static_cast<SweepCfgObj*>(state.instrument().config(e_qtxclsSweepCfg)->current.get());
        return p_cfg->getNumSweepPts();
    }

    PageHost link_;
};

// Each row is typed into the page as the user types it and applied; a taken sweep is sent to the receiver
// as the document sends it (the configuration's object copy).
TEST_F(SweepHostTest, TheCountShownIsTheCountTheReceiverRuns)
{
    struct Case {
        const char* name;
        bool log;
        const char* count;  // typed; empty: Default Settings
        const char* step;  // MHz typed into the step once the count is in; empty: none
        const char* shown;  // the count edit once applied
        const char* refusal;  // empty: taken
    };
    const char* const ONE_POINT = "The number of points (1) must be greater than or equal to 2.";
    const Case cases[] = {
        {"the default sweep", false, "", "", "2100", ""},
        {"logarithmic, the least count", true, "2", "", "2", ""},
        {"logarithmic, one point", true, "1", "", "1", ONE_POINT},
        {"logarithmic, no point", true, "0", "", "0",
         "The number of points (0) must be greater than or equal to 2."},
        {"logarithmic, the largest count", true, "65535", "", "65535", ""},
        {"logarithmic, one more", true, "65536", "", "65536",
         "The number of points (65536) must be less than or equal to 65535."},
        {"linear fixed, the least count", false, "2", "", "2", ""},
        {"linear fixed, one point", false, "1", "", "1", ONE_POINT},
        // The count is fixed: a step typed over it does not make another count run.
        {"linear fixed, a step typed", false, "", "1", "2100", ""},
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
            if (*c.count != '\0') {
                typeInto(&page, CSweepScanPage::IDC_NUM_PTS, c.count);
                tabThrough(&page, CSweepScanPage::IDC_NUM_PTS, CSweepScanPage::IDC_START);
            }
            if (*c.step != '\0') {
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
                             QTXMngr::getInstance()->getTransactionLock());
        client.getCfg() = page.getSweepCfgOpts()->getSweepCfg();
        ASSERT_NO_THROW(client.setObjCopy());
        EXPECT_EQ(std::stoul(shown), hostPoints());
    }
}

}  // namespace
