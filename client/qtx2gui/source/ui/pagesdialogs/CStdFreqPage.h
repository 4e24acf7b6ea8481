#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdCfgPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdTrackingConfigDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/StdFreqRules.h"

class CListBox;
class CComboBox;

// The "Frequency Selection" page of the standard tracking sheet: up to three fundamentals picked from
// the fixed groups or typed, their harmonics and intermodulation products, the detection filter, the
// per-fundamental tracking dialog, the multi-level states and pulse timing, and the check of the whole
// configuration against the receiver's limits. The rules live in StdFreqRules; this class binds them to
// the controls of dialog 167.
class CStdFreqPage : public CStdCfgPage {
public:
    static constexpr UINT IDD = 167;

    explicit CStdFreqPage(StdCfgObj* cfg = nullptr);
    ~CStdFreqPage() override;

    void setLimits(const ReceiverLimits& limits) override;
    void setEditable(BOOL editable) override;
    CWnd* validate() override;
    BOOL apply() override;
    // A fundamental selected and the states' times, which apply refuses.
    BOOL checkApply() override;

    const stdfreq::FreqLimits& limits() const { return limits_; }

    static int32_t getDataUpdateRate() { return dataUpdateRate_; }
    static void setDataUpdateRate(int32_t ms) { dataUpdateRate_ = ms; }
    static int getNumFundamentals() { return numFundamentals_; }
    static void setNumFundamentals(int n) { numFundamentals_ = n; }

protected:
    BOOL OnInitDialog() override;

private:
    CListBox* list(int id) const;
    CComboBox* combo(int id) const;
    uint32_t editFreq(int id) const;
    std::vector<std::string> lines() const;

    void rebuildList();
    void loadEditor(uint32_t hz);
    void fillF2(uint32_t hz);
    void rebuildIntermod();
    void selectGroup(int group);
    void pickGroupFreq();
    void removeAllFundamentals();
    void selectInFundamentalList();
    void onAdd();
    void onRemove();
    void onSelectionChange();
    void openTracking(int index);
    void enableFundButtons();
    void enableHarmonics(uint32_t hz);
    void showFilterDelay();
    void showTolerance(uint32_t hz);
    void enableStates(BOOL enable);
    void showTime(int editId, int unitId, uint32_t us);
    stdfreq::StateInputs readStates() const;
    CWnd* runValidation();
    void activateSlot(int slot);
    void warn(const std::string& text);

    stdfreq::FreqLimits limits_;
    int currentGroup_ = 0;
    unsigned selFundMask_ = 0;
    unsigned selIMMask_ = 0;
    std::unique_ptr<CStdTrackingConfigDlg> trkDlg_;
    StdTrackingRec trkRec_;
    CNumericEdit singleFreq_{-6, 6};
    CNumericEdit fundFreq_{-6, 6};
    CNumericEdit period_{-4, 3};
    CNumericEdit delay_[4] = {{-4, 3}, {-4, 3}, {-4, 3}, {-4, 3}};
    CNumericEdit duration_[4] = {{-4, 3}, {-4, 3}, {-4, 3}, {-4, 3}};
    CNumericEdit frames_[4] = {{-3, 0}, {-3, 0}, {-3, 0}, {-3, 0}};

    static inline int32_t dataUpdateRate_ = 2;
    static inline int numFundamentals_ = 0;
};
