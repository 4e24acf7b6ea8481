// What the tracking and time-domain pages show is what the receiver runs: the display data rate the Free Run
// page shows once applied reaches the stand-in host with the tracking configuration; every field of the
// averaging, de-embedding, trigger and transient detection pages at its limits is refused with its page's
// warning or shown and sent as shown; and a stored pre-trigger delay or expire time outside the trigger
// page's range is shown as its nearest bound, the value the host then holds.

#include <functional>
#include <string>
#include <vector>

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
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcDetectPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CAvgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimeDomainTrigPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CTriggerPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/CommPeer.h"
#include "support/DialogPeer.h"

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
                              CommPeer::transactionLock(*QTXMngr::getInstance()));
        sheet_->getStdCfg(client.getCfg());
        ASSERT_NO_THROW(client.setObjCopy());
        EXPECT_EQ(std::stoi(shown), hostRate());
    }
}

// Stored options that disagree (a setup edited by hand): the tracking configuration stored with a rate of its
// own, the free-run options with another, out of the page's range or not. The sheet loads the rate the Free Run
// page shows, and that is the rate the receiver gets.
TEST_F(FreeRunHostTest, TheStoredConfigurationRunsAtTheRateTheFreeRunPageShows)
{
    struct Case {
        int storedRate;  // the free-run options' display data rate
        int storedCfgRate;  // the tracking configuration's own copy
        const char* shown;
    };
    const Case cases[] = {{0, 100, "2"}, {50, 100, "50"}, {700000, 2, "600000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedRate) + " / " + std::to_string(c.storedCfgRate));
        StdCfgObj stored = oneFundamental(13560000);
        stored.setDataUpdateRate(c.storedCfgRate);
        makeSheet().setStdCfg(stored);
        ASSERT_TRUE(sheet_->save());
        putInt(section("FreeRunOpts"), "DisplayDataRate", c.storedRate);
        makeSheet();
        std::string shown;
        run([&] {
            shown = show(CScanPropertySheet::e_pageFreeRun)->GetDlgItemText(CFreeRunPage::IDC_DISPLAY_RATE);
        });
        EXPECT_EQ(c.shown, shown);
        CCStdTrkConfig client(QTXMngr::getInstance()->getClient(),
                              CommPeer::transactionLock(*QTXMngr::getInstance()));
        sheet_->getStdCfg(client.getCfg());
        ASSERT_NO_THROW(client.setObjCopy());
        EXPECT_EQ(std::stoi(c.shown), hostRate());
    }
}

// The tracking sheet with the transient detection page, over the stand-in host.
class TrackingFieldsHostTest : public FreeRunHostTest {
protected:
    // The host's configuration of class `cls`, read under its lock.
    template <class Cfg, class Value>
    Value held(int cls, Value (*get)(Cfg& cfg))
    {
        CriticalSectionGuard hold(link_.host().state().lock());
        return get(hostCfg<Cfg>(link_, cls));
    }
    // Sends the configuration as the document sends it when a capture starts.
    template <class Client, class Cfg>
    void send(const Cfg& cfg)
    {
        Client client(QTXMngr::getInstance()->getClient(),
                      CommPeer::transactionLock(*QTXMngr::getInstance()));
        client.getCfg() = cfg;
        ASSERT_NO_THROW(client.setObjCopy());
    }

    CArcDetectPage arcPage_;
};

enum : int {
    IDC_AVG_ENABLE = 1109,
    IDC_AVG_MODE = 1277,
    IDC_AVG_FIXED_SIZE = 1266,
    IDC_DEE_ENABLE = 1075,
    IDC_DEE_Z_ENTRY = 1152,
    IDC_DEE_LENGTH = 1073,
    IDC_DEE_A = 1072,
    IDC_DEE_VELOCITY = 1076,
    IDC_DEE_ADD = 1068,
    IDC_DEE_LIST = 1070
};

// A de-embedding segment added in Z0 entry, with the length, impedance and velocity factor typed.
std::function<void(CMyPropPage*)> addSegment(const char* length, const char* z0, const char* vp)
{
    return [=](CMyPropPage* p) {
        pagectl::click(p, IDC_DEE_ENABLE);
        pagectl::select(p, IDC_DEE_Z_ENTRY, 1);
        pagectl::type(p, IDC_DEE_LENGTH, length);
        pagectl::type(p, IDC_DEE_A, z0);
        pagectl::type(p, IDC_DEE_VELOCITY, vp);
        pagectl::click(p, IDC_DEE_ADD);
    };
}

// A value of the configuration's first de-embedding segment (the user's first); -1 without one.
double firstSegValue(StdCfgObj& cfg, float StdDeembedSeg::*value)
{
    StdDeembedSeg seg;
    cfg.getDeembedSeg(seg, 0);
    return cfg.getNumDeembedSegs() > 0 ? static_cast<double>(seg.*value) : -1.0;
}

// The last segment's field (the user's added last, after the probe's) as the page shows it once the segment
// is picked in the list.
std::function<std::string(CMyPropPage*)> lastSegment(int id)
{
    return [id](CMyPropPage* p) {
        pagectl::pick(p, IDC_DEE_LIST, static_cast<int>(pagectl::lines(p, IDC_DEE_LIST).size()) - 1);
        return pagectl::text(p, id);
    };
}

// Each page field at its limit, one past it, 0 and the largest int: typed, applied with the sheet's Apply;
// either the page refuses it with its warning, or it shows the value and the configuration the sheet then
// holds, sent as the document sends it, gives the host that value (the trigger's time to collect stays in the
// program, in its options).
TEST_F(TrackingFieldsHostTest, EveryFieldAtItsLimitsIsRefusedOrRunsAsShown)
{
    const std::string periodWarning = "The sample rate must be between 800 ns  and 500 us .";
    const std::string windowWarning = "The arc length must be between 10 us  and 1 ms .";
    const std::string adcWarning =
        "The minimum ADC level defines the noise threshold for transient detection.\r\nIt must be between 2% "
        "and 12% for transient detection to work properly.";
    const std::string avgWarning = "The maximum window size is limited to 16.";
    const std::string autoResetWarning = "Require minimum 2 sec under reset continuous trigger time!";
    const auto arcTime = [](int editId, int unitId, int unit, const char* text) {
        return [=](CMyPropPage* p) {
            pagectl::select(p, unitId, unit);
            pagectl::type(p, editId, text);
        };
    };
    const auto period = [&](int unit, const char* text) {
        return arcTime(CArcDetectPage::IDC_PERIOD, CArcDetectPage::IDC_PERIOD_UNIT, unit, text);
    };
    const auto window = [&](int unit, const char* text) {
        return arcTime(CArcDetectPage::IDC_WINDOW, CArcDetectPage::IDC_WINDOW_UNIT, unit, text);
    };
    const auto adc = [](const char* text) {
        return [=](CMyPropPage* p) { pagectl::type(p, CArcDetectPage::IDC_MIN_ADC, text); };
    };
    const auto fixedWindow = [](const char* text) {
        return [=](CMyPropPage* p) {
            pagectl::click(p, IDC_AVG_ENABLE);
            pagectl::select(p, IDC_AVG_MODE, 1);
            pagectl::type(p, IDC_AVG_FIXED_SIZE, text);
        };
    };
    const auto timeToCollect = [](const char* text) {
        return [=](CMyPropPage* p) { pagectl::type(p, CTriggerPage::IDC_ABOVE_SEC, text); };
    };
    const auto shownIn = [](int id) { return [id](CMyPropPage* p) { return pagectl::text(p, id); }; };
    const auto lastLine = [](CMyPropPage* p) { return pagectl::lines(p, IDC_DEE_LIST).back(); };
    // What the host holds (or the options, for the time to collect), after the sheet's configuration is sent.
    const auto arcHeld = [this](double (*get)(ArcCfgObj&)) {
        return std::function<double()>([this, get] {
            send<CCArcConfig>(*arcPage_.getArcCfg());
            return held<ArcCfgObj, double>(e_qtxclsArcCfg, get);
        });
    };
    const auto peakSample = arcHeld([](ArcCfgObj& c) { return static_cast<double>(c.getPeakSample()); });
    const auto arcWindow = arcHeld([](ArcCfgObj& c) { return static_cast<double>(c.getWindow()); });
    const auto minAdc = arcHeld([](ArcCfgObj& c) { return static_cast<double>(c.getMinADCLevel()); });
    const auto avgWindow = std::function<double()>([this] {
        send<CCAvgExConfig>(static_cast<CAvgPage*>(page(CScanPropertySheet::e_pageAvg))->getAvgEx());
        return held<AvgExObj, double>(e_qtxclsAvgExCfg, [](AvgExObj& c) {
            return c.getMode() == 1 ? static_cast<double>(c.getWinSize()) : -1.0;
        });
    });
    const auto segHeld = [this](double (*get)(StdCfgObj&)) {
        return std::function<double()>([this, get] {
            StdCfgObj cfg;
            sheet_->getStdCfg(cfg);
            send<CCStdTrkConfig>(cfg);
            return held<StdCfgObj, double>(e_qtxclsStdCfg, get);
        });
    };
    const auto segLen = segHeld([](StdCfgObj& c) { return firstSegValue(c, &StdDeembedSeg::Len); });
    const auto segZ0 = segHeld([](StdCfgObj& c) { return firstSegValue(c, &StdDeembedSeg::Z0); });
    const auto segVp = segHeld([](StdCfgObj& c) { return firstSegValue(c, &StdDeembedSeg::Vp); });
    const auto segCount = segHeld([](StdCfgObj& c) { return static_cast<double>(c.getNumDeembedSegs()); });
    const auto collectTime = std::function<double()>([this] {
        return static_cast<CTriggerPage*>(page(CScanPropertySheet::e_pageTrigger))
            ->getTriggerOpts()
            ->getAboveThreshSec();
    });
    // The user's segments the list holds before the row.
    const auto storedSegments = [](int count) {
        return [count] {
            DeeSegmentList list;
            for (int i = 1; i <= count; ++i) {
                DeeSegParams params;
                params.Len = static_cast<float>(i);
                list.add(DeeSegment(params, "Cable " + std::to_string(i), false));
            }
            ASSERT_TRUE(list.save());
        };
    };
    using arcpage::e_ms;
    using arcpage::e_ns;
    using arcpage::e_us;
    struct Field {
        const char* name;
        int slot;
        std::function<void()> stored;  // what the store holds before the sheet loads
        std::function<void(CMyPropPage*)> enter;
        std::string refusal;  // the page's warning; empty: taken
        std::function<std::string(CMyPropPage*)> shown;
        std::string shownText;
        std::function<double()> held;
        double heldValue;
    };
    const int arc = CScanPropertySheet::e_pageSystem;
    const int avg = CScanPropertySheet::e_pageAvg;
    const int dee = CScanPropertySheet::e_pageDeembed;
    const int trig = CScanPropertySheet::e_pageTrigger;
    const auto none = [] {};
    const auto noShow = [](CMyPropPage*) { return std::string(); };
    const auto notHeld = [] { return 0.0; };
    const Field fields[] = {
        // The transient detection page at 1 MHz, with a 1 us period: 800 ns to 500 us, a length of 10 us to 1 ms.
        {"period 800 ns", arc, none, period(e_ns, "800"), "", shownIn(CArcDetectPage::IDC_PERIOD), "800",
         peakSample, 800},
        {"period 799 ns", arc, none, period(e_ns, "799"), periodWarning, noShow, "", notHeld, 0},
        {"period 500 us", arc, none,
         [&](CMyPropPage* p) {
             window(e_ms, "5")(p);
             period(e_us, "500")(p);
         },
         "", shownIn(CArcDetectPage::IDC_PERIOD), "500", peakSample, 500000},
        {"period 500.01 us", arc, none, period(e_us, "500.01"), periodWarning, noShow, "", notHeld, 0},
        {"period 0", arc, none, period(e_ns, "0"), periodWarning, noShow, "", notHeld, 0},
        // A field keeps the digits it has room for: four whole ones here.
        {"period 2147483647 ns", arc, none, period(e_ns, "2147483647"), "",
         shownIn(CArcDetectPage::IDC_PERIOD), "2147", peakSample, 2147},
        {"length 10 us", arc, none, window(e_us, "10"), "", shownIn(CArcDetectPage::IDC_WINDOW), "10",
         arcWindow, 10000},
        {"length 9.99 us", arc, none, window(e_us, "9.99"), windowWarning, noShow, "", notHeld, 0},
        {"length 1 ms", arc, none, window(e_ms, "1"), "", shownIn(CArcDetectPage::IDC_WINDOW), "1", arcWindow,
         1000000},
        {"length 1.01 ms", arc, none, window(e_ms, "1.01"), windowWarning, noShow, "", notHeld, 0},
        {"length 0", arc, none, window(e_us, "0"), windowWarning, noShow, "", notHeld, 0},
        {"length 2147483647 us", arc, none, window(e_us, "2147483647"), windowWarning, noShow, "", notHeld,
         0},
        {"ADC level 2", arc, none, adc("2"), "", shownIn(CArcDetectPage::IDC_MIN_ADC), "2", minAdc, 2},
        {"ADC level 1.999", arc, none, adc("1.999"), adcWarning, noShow, "", notHeld, 0},
        {"ADC level 12", arc, none, adc("12"), "", shownIn(CArcDetectPage::IDC_MIN_ADC), "12", minAdc, 12},
        {"ADC level 12.001", arc, none, adc("12.001"), adcWarning, noShow, "", notHeld, 0},
        {"ADC level 0", arc, none, adc("0"), adcWarning, noShow, "", notHeld, 0},
        {"ADC level 2147483647", arc, none, adc("2147483647"), adcWarning, noShow, "", notHeld, 0},
        // The averaging page's fixed window: at most 16, no lower bound of its own.
        {"fixed window 16", avg, none, fixedWindow("16"), "", shownIn(IDC_AVG_FIXED_SIZE), "16", avgWindow,
         16},
        {"fixed window 17", avg, none, fixedWindow("17"), avgWarning, noShow, "", notHeld, 0},
        {"fixed window 0", avg, none, fixedWindow("0"), "", shownIn(IDC_AVG_FIXED_SIZE), "0", avgWindow, 0},
        {"fixed window 2147483647", avg, none, fixedWindow("2147483647"), avgWarning, noShow, "", notHeld, 0},
        // The de-embedding page: a length, impedance and velocity factor of at least 0.000001, no upper
        // bound but the three whole digits of the fields; ten segments of the user's. The connected probe's
        // segment is listed first.
        {"length 0.000001 cm", dee, none, addSegment("0.000001", "50", "1"), "", lastLine,
         "Seg 1: 0.000001 cm", segLen, static_cast<double>(1e-6f)},
        {"length 0 cm", dee, none, addSegment("0", "50", "1"), "Invalid segment length.", noShow, "", notHeld,
         0},
        {"length 2147483647 cm", dee, none, addSegment("2147483647", "50", "1"), "", lastLine,
         "Seg 1: 214 cm", segLen, 214},
        {"impedance 0.000001", dee, none, addSegment("1", "0.000001", "1"), "", lastSegment(IDC_DEE_A),
         "0.000001", segZ0, static_cast<double>(1e-6f)},
        {"impedance 0", dee, none, addSegment("1", "0", "1"), "Invalid segment impedance.", noShow, "",
         notHeld, 0},
        {"impedance 2147483647", dee, none, addSegment("1", "2147483647", "1"), "", lastSegment(IDC_DEE_A),
         "214.000000", segZ0, 214},
        {"velocity 0.000001", dee, none, addSegment("1", "50", "0.000001"), "", lastSegment(IDC_DEE_VELOCITY),
         "0.000001", segVp, static_cast<double>(1e-6f)},
        {"velocity 0", dee, none, addSegment("1", "50", "0"), "Invalid segment velocity.", noShow, "",
         notHeld, 0},
        {"velocity 2147483647", dee, none, addSegment("1", "50", "2147483647"), "",
         lastSegment(IDC_DEE_VELOCITY), "214.000000", segVp, 214},
        {"the tenth segment", dee, storedSegments(9), addSegment("1", "50", "1"), "", lastLine, "Seg 1: 1 cm",
         segCount, 10},
        {"an eleventh segment", dee, storedSegments(10), addSegment("1", "50", "1"),
         "Segment list full. You can add up to 10 user-defined segments.", noShow, "", notHeld, 0},
        // The trigger page's maximum time to collect under auto-reset: at least 2 seconds, at most what the
        // scanner counts in milliseconds.
        {"time to collect 2 s", trig, none, timeToCollect("2"), "", shownIn(CTriggerPage::IDC_ABOVE_SEC), "2",
         collectTime, 2},
        {"time to collect 1 s", trig, none, timeToCollect("1"), autoResetWarning, noShow, "", notHeld, 0},
        {"time to collect 0 s", trig, none, timeToCollect("0"), autoResetWarning, noShow, "", notHeld, 0},
        {"time to collect 2147483 s", trig, none, timeToCollect("2147483"), "",
         shownIn(CTriggerPage::IDC_ABOVE_SEC), "2147483", collectTime, 2147483.0},
        {"time to collect 2147484 s", trig, none, timeToCollect("2147484"),
         "The maximum time to collect in seconds must be at most 2147483 (24 days).", noShow, "", notHeld, 0},
        {"time to collect 2147483647 s", trig, none, timeToCollect("2147483647"),
         "The maximum time to collect in seconds must be at most 2147483 (24 days).", noShow, "", notHeld, 0},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        boxes_.requests.clear();
        {
            // Detection on at 1 MHz, a period of 1 us and a length of 50 us; no segment; an auto-reset
            // trigger.
            storeArcCfg(true, 1, 1000, 50000);
            ASSERT_TRUE(DeeSegmentList().save());
            TriggerOpts trigger;
            trigger.setContinuousScan(true);
            trigger.setAutoResetTrigger(true);
            ASSERT_TRUE(trigger.save());
        }
        f.stored();
        sheet_ = std::make_unique<CScanPropertySheet>("Standard Tracking Mode Configuration", &owner_);
        sheet_->addPages(&arcPage_);
        sheet_->load();
        sheet_->setStdCfg(oneFundamental(13560000));
        page(trig)->reload();
        std::string shown;
        run([&] {
            CMyPropPage* p = show(f.slot);
            f.enter(p);
            pumpEvents();
            sheet_->PressButton(PSBTN_APPLYNOW);
            pumpEvents();
            shown = f.shown(p);
        });
        if (!f.refusal.empty()) {
            EXPECT_EQ(std::vector<std::string>{f.refusal}, boxTexts());
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{}, boxTexts());
        EXPECT_EQ(f.shownText, shown);
        EXPECT_FLOAT_EQ(static_cast<float>(f.heldValue), static_cast<float>(f.held()));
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
        CCTdConfig client(QTXMngr::getInstance()->getClient(),
                          CommPeer::transactionLock(*QTXMngr::getInstance()));
        client.getCfg() = DialogPeer::workingCfg(page);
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
