#pragma once

#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"

#include <cstdint>
#include <string>

// The time-domain measurement page (dialog 202, sections "TimeDomainMeasGraphOpts" and
// "TimeDomainMeasGraphSS"): the fundamental (typed or a preset, within the receiver's limits and
// 300 kHz..253 MHz), the time scale (10 us to 10 ms), continuous capture, averaging and the graph's
// series of that fundamental. The frequency that Add >> takes is kept as text in the hidden edit
// 1360, whose change notification keeps the tolerance display in step.
class CTimeDomainMeasPage : public CTdViewOptsPropPage {
public:
    static constexpr UINT IDD = 202;
    static constexpr int32_t MIN_FREQ = 300000;
    static constexpr int32_t MAX_FREQ = 253000000;

    CTimeDomainMeasPage();

    int unitsToIndex(int units) override;
    int indexToUnits(int index) override;
    bool isSubsetValid(PESubset* p_subset, TdCfgObj& cfg) override;
    void setLimits(const ReceiverLimits& limits) override;
    BOOL apply() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Tests read the state through a peer of their own.
    friend struct DialogPeer;

    void clearFundamental();
    void fillFundamentals();
    void showTolerance(uint32_t freqHz);
    void setPending(const std::string& text);
    std::string pending() const;
    std::string typed() const;
    void OnFundAdd();
    void OnPresetChange();
    void OnFundChange();
    void OnSeriesAdd();

    int32_t minTimeScale_ = 10;
    int32_t maxTimeScale_ = 10000;
    int32_t minFreq_ = MIN_FREQ;
    int32_t maxFreq_ = MAX_FREQ;
    PESubsetList working_;
    TdCfgObj workCfg_;
    CNumericEdit freqEdit_;
    CNumericEdit toleranceEdit_;
    CNumericEdit timeScaleEdit_;
    CNumericEdit avgEdit_;
};
