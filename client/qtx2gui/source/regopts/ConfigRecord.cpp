#include "qtx2gui/source/regopts/ConfigRecord.h"

#include <cstdlib>
#include <string>

#include "common/util/Properties.h"
#include "qtx/source/ArcCfgObj.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"

Properties* ConfigRecord::readBag(const char* section)
{
    clearOutOfRange();
    getProperties()->clear();
    loadProperties(section);
    return getProperties();
}

int64_t ConfigRecord::storedInt(const char* key, int64_t value)
{
    const std::string text = getProperties()->getProperty(key, "").c_str();
    return text.empty() ? value : std::strtoll(text.c_str(), nullptr, 10);
}

void ConfigRecord::load(AvgExObj& cfg)
{
    cfg.fromProps(readBag(AVG_EX_SECTION));
    if (cfg.getMode() == AVG_MODE_FIXED)
        cfg.setWinSize(static_cast<int32_t>(
            holdInRange("AvgEx.WinSize", storedInt("AvgEx.WinSize", cfg.getWinSize()), AVG_FIXED_WINDOW)));
}

void ConfigRecord::load(ArcCfgObj& cfg)
{
    using namespace arcpage;
    cfg.fromProps(readBag(ARC_CFG_SECTION));
    if (!cfg.isEnabled())
        return;
    const int64_t period = holdInRange("Arc.PeakSample", storedInt("Arc.PeakSample", cfg.getPeakSample()),
                                       periodRange(cfg.getRefFreqIndex()));
    cfg.setPeakSample(static_cast<int32_t>(period));
    cfg.setWindow(static_cast<int32_t>(
        holdInRange("Arc.Window", storedInt("Arc.Window", cfg.getWindow()), windowRange(period))));
    cfg.setMinADCLevel(static_cast<float>(
        holdInRange("Arc.MinADCLevel", static_cast<double>(cfg.getMinADCLevel()), MIN_ADC_LEVEL)));
}

void ConfigRecord::load(StdCfgObj& cfg)
{
    // The segment count is held as stored (the configuration would take a count beyond its 10 silently, and
    // one beyond the int range as it wraps), and the configuration reads the count held.
    Properties* p_bag = readBag(STD_CFG_SECTION);
    constexpr const char* COUNT_KEY = "Deembed.Segment.NumberOf";
    const int64_t count = holdInRange(COUNT_KEY, storedInt(COUNT_KEY, 0), DEEMBED_USER_SEGMENTS);
    if (!getOutOfRange().empty())
        p_bag->setProperty(COUNT_KEY, std::to_string(count).c_str(), true);
    cfg.fromProps(p_bag);
    // The receiver measures at the free-run options' display data rate (held to their page's range): the rate
    // the scanner polls at and the Free Run page shows, which the tracking sheet's apply copies here. A copy
    // stored apart from it (a setup edited by hand) never runs.
    cfg.setDataUpdateRate(FreeRunOpts().getDisplayDataRate());
    // The configuration would take a code beyond 7 as 7 silently.
    constexpr const char* WINDOW_KEY = "StdCfg.AvgWindow";
    cfg.setAvgWindow(static_cast<int>(
        holdInRange(WINDOW_KEY, storedInt(WINDOW_KEY, cfg.getAvgWindow()), AVG_MOVING_WINDOW)));
    for (int i = 0; i < cfg.getNumDeembedSegs(); ++i) {
        StdDeembedSeg seg;
        cfg.getDeembedSeg(seg, i);
        const std::string key = "Deembed.Segment" + std::to_string(i + 1);
        const struct {
            float* value;
            const char* suffix;
            const RealRange& range;
        } values[] = {
            {&seg.Len, ".Len", DEEMBED_LENGTH}, {&seg.Z0, ".Z0", DEEMBED_Z0}, {&seg.Vp, ".Vp", DEEMBED_VP}};
        for (const auto& v : values)
            *v.value = static_cast<float>(
                holdInRange((key + v.suffix).c_str(), static_cast<double>(*v.value), v.range));
        cfg.setDeembedSeg(seg, i);
    }
}
