#pragma once

#include "qtx/source/AvgExObj.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"

// The "Averaging" page: a moving average (window code in the tracking configuration) or a fixed average
// of up to 16 samples (the extended averaging record, section "AvgEx"), and the V/I noise threshold.
class CAvgPage : public CStdCfgPage {
public:
    static constexpr UINT IDD = 163;
    static constexpr int MAX_FIXED_WINDOW = AVG_MAX_FIXED_WINDOW;

    explicit CAvgPage(StdCfgObj* cfg = nullptr);

    void reload() override;
    CWnd* validate() override;
    // FALSE, with a warning naming the section, when the store refuses "AvgEx".
    BOOL apply() override;
    void setEditable(BOOL editable) override;

    // The extended averaging record (the document gives it to the scanner, or fills it from the receiver).
    AvgExObj& getAvgEx() { return avgEx_; }
    void setAvgEx(const AvgExObj& avgEx) { avgEx_ = avgEx; }

protected:
    BOOL OnInitDialog() override;

private:
    void showMode(int mode);
    void enableSizeControls(BOOL enable);
    int modeSelection() const;

    AvgExObj avgEx_;
    CNumericEdit fixedSize_{-3, 0};
    CNumericEdit threshold_{-AVG_CHANGE_WHOLE_DIGITS, AVG_CHANGE_DECIMALS};
};
