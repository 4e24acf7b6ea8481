// What the free run and time-domain trigger pages show is what the receiver runs: the display data rate the
// Free Run page shows once applied reaches the stand-in host with the tracking configuration, and a stored
// pre-trigger delay or expire time outside the trigger page's range is shown as its nearest bound, the
// value the host then holds.

#include <string>

#include "common/sys/CriticalSection.h"
#include "gui/pagesdialogs/PageControls.h"
#include "gui/pagesdialogs/PageHost.h"
#include "gui/pagesdialogs/PagesTestSupport.h"
#include "gui/pagesdialogs/TrackingSheetFixture.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx2gui/qtxcomm/CCConfig.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"

namespace {

// The configuration of class `cls` the host holds in force.
template <class Cfg>
Cfg& hostCfg(PageHost& link, int cls)
{
    HostState& state = link.host().state();
    return *static_cast<Cfg*>(state.instrument().config(cls)->current.get());
}

class FreeRunHostTest : public TrackingSheetTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(link_.start());
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }
    void TearDown() override { link_.stop(); }

    int32_t hostRate()
    {
        CriticalSectionGuard hold(link_.host().state().lock());
        return hostCfg<StdCfgObj>(link_, e_qtxclsStdCfg).getDataUpdateRate();
    }

    PageHost link_;
};

// The rate typed on the Free Run page, applied with the sheet, and the tracking configuration the sheet then
// holds sent as the document sends it.
TEST_F(FreeRunHostTest, TheDisplayDataRateShownIsTheRateTheReceiverRuns)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"2", "2"}, {"1499", "1000"}, {"150", "200"}, {"600000", "600000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        makeSheet().setStdCfg(oneFundamental(13560000));
        std::string shown;
        run([&] {
            CMyPropPage* page = show(CScanPropertySheet::e_pageFreeRun);
            pagectl::type(page, CFreeRunPage::IDC_DISPLAY_RATE, c.typed);
            sheet_->PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            shown = page->GetDlgItemText(CFreeRunPage::IDC_DISPLAY_RATE);
        });
        EXPECT_EQ(c.shown, shown);
        CCStdTrkConfig client(QTXMngr::getInstance()->getClient(),
                              QTXMngr::getInstance()->getTransactionLock());
        sheet_->getStdCfg(client.getCfg());
        ASSERT_NO_THROW(client.setObjCopy());
        EXPECT_EQ(std::stoi(shown), hostRate());
    }
}

class TdTriggerHostTest : public PagesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(link_.start());
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }
    void TearDown() override { link_.stop(); }

    PageHost link_;
};

// Each row stores one delay and one expire time, opens the trigger page and sends the configuration it
// shows as the time-domain view sends it.
TEST_F(TdTriggerHostTest, AStoredValueIsShownAndSentAsItsNearestBound)
{
    struct Case {
        float delay;
        uint32_t expireUs;
        const char* shownDelay;
        const char* shownExpire;  // in ms
    };
    const Case cases[] = {
        {99.0f, 2000000, "95", "1000"},
        {4.0f, 1000000, "5", "1000"},
        {50.0f, 250000, "50", "250"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        {
            TdCfgOpts opts;
            opts.load();
            TdCfgObj& cfg = opts.getTdCfgObj();
            cfg.setTriggerDelay(c.delay);
            TdFundamental fund;
            cfg.getFundamental(fund, 0);
            fund.expireTime = c.expireUs;
            cfg.setFundamental(fund, 0);
            ASSERT_TRUE(opts.save());
        }
        CTimeDomainTrigPage page;
        std::string delay;
        std::string expire;
        runPages({&page}, [&](PageSheet&) {
            delay = page.GetDlgItemText(1343);  // the pre-trigger delay
            expire = page.GetDlgItemText(1345);  // the expire time
        });
        EXPECT_EQ(c.shownDelay, delay);
        EXPECT_EQ(c.shownExpire, expire);
        CCTdConfig client(QTXMngr::getInstance()->getClient(), QTXMngr::getInstance()->getTransactionLock());
        client.getCfg() = page.getWorkingCfg();
        ASSERT_NO_THROW(client.setObjCopy());
        CriticalSectionGuard hold(link_.host().state().lock());
        TdCfgObj& held = hostCfg<TdCfgObj>(link_, e_qtxclsTdCfg);
        TdFundamental fund;
        ASSERT_TRUE(held.getFundamental(fund, 0));
        EXPECT_EQ(std::stof(delay), held.getTriggerDelay());
        EXPECT_EQ(std::stoul(expire) * 1000, fund.expireTime);
    }
}

}  // namespace
