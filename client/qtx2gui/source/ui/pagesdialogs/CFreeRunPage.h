#pragma once

#include <cstdint>
#include <string>

#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"

// "999 milliseconds", "1.5 seconds", "2 minutes", "166666666.5 hours" (at most 3 decimals, the user's
// decimal symbol). The product of rate and count is 64-bit, so no product wraps.
std::string formatRunTime(int64_t ms);
// The dataset count that fits into `availableMB` megabytes with records of `recordBytes` bytes, no more
// than `currentCount`, and above 1000 rounded down to whole thousands.
int fittingDatasetCount(uint64_t availableMB, int recordBytes, int currentCount);

// The "Free Run" page (template 132) of the tracking sheet: the free-run acquisition of FreeRunOpts.
class CFreeRunPage : public CMyPropPage {
public:
    static constexpr UINT IDD = 132;
    enum {
        IDC_NUM_DATASETS = 1011,
        IDC_AVG_POWER_TIME = 1015,
        IDC_DISPLAY_RATE = 1244,
        IDC_RATE_LIMITS = 1246,
        IDC_RUN_TIME = 1392,
        IDC_CONTINUOUS = 1080,
        IDC_RS232 = 1081,
        IDC_DEFAULTS = 1292
    };
    static constexpr int MAX_DISPLAY_RATE_MS = FREE_RUN_MAX_DISPLAY_RATE_MS;

    CFreeRunPage();

    FreeRunOpts getOpts() const { return FreeRunOpts(opts_); }
    FreeRunOpts* getOptsPtr() { return &opts_; }
    void setOpts(const FreeRunOpts& opts) { opts_.copy(opts); }

    void setLimits(const ReceiverLimits& limits) override;
    CWnd* validate() override;
    BOOL apply() override;
    // The room auto-save needs for the count and the display data rate's minimum, which apply refuses.
    BOOL checkApply() override;
    void setEditable(BOOL editable) override;
    void reload() override;

    int getMinDisplayRate() const { return minRateMs_; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void fillControls();
    // FALSE (count lowered or kept, warning shown by the check) when auto-save cannot hold n datasets.
    BOOL checkCaptureSpace(int& n);

    FreeRunOpts opts_;
    int minRateMs_ = 2;
    // Set while the page writes its own controls: a change it makes is not the user's.
    bool filling_ = false;
    int maxRateMs_ = MAX_DISPLAY_RATE_MS;
    CNumericEdit numDatasets_{-9, 0};
    CNumericEdit avgPowerTime_{-3, 0};
    CNumericEdit displayRate_{-6, 0};
};
