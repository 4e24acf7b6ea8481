#pragma once

#include <string>

#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CPropertySheet.h"

class CMyPropPage;

// The command the tracking sheet posts to its owner after a successful apply.
inline constexpr UINT ID_SCAN_SHEET_APPLIED = 32800;

// The modal sheet "Standard Tracking Mode Configuration". It holds the working tracking configuration
// that pages 0 to 2 edit and the saved one (section "StdCfg") that the document reads, and applies the
// pages in two passes: every other page's apply is followed by the frequency page's, which checks the
// whole configuration again.
class CScanPropertySheet : public CPropertySheet {
public:
    enum Slot {
        e_slotFreq = 0,
        e_slotAvg = 1,
        e_slotDeembed = 2,
        e_slotFreeRun = 3,
        e_slotTrigger = 4,
        e_slotArcDetect = 5,
        NUM_SLOTS = 6
    };
    static constexpr const char* SECTION = "StdCfg";

    CScanPropertySheet();
    explicit CScanPropertySheet(const std::string& caption, CWnd* parent = nullptr, UINT selectPage = 0);
    CScanPropertySheet(UINT captionId, CWnd* parent, UINT selectPage = 0);
    ~CScanPropertySheet() override;

    // Creates the own pages (slots 0 to 4) and adds them with the system page in slot order. A slot
    // whose page is not there (no system page given) stays empty and is skipped everywhere.
    void addPages(CMyPropPage* systemPage);
    // The page of slot 0 to 5; null for any other index or an empty slot.
    CMyPropPage* getPage(int index) const;
    // Shows the page of a slot (when there is one).
    void activateSlot(int slot);

    // Stores the saved configuration under "StdCfg"; false when the store refused.
    virtual bool save();
    // Reads "StdCfg" into the saved and working configurations; the averaging and de-embedding pages reload
    // their records.
    virtual void load();
    void getStdCfg(StdCfgObj& out) { out = savedCfg_; }
    void setStdCfg(const StdCfgObj& cfg) { savedCfg_ = cfg; }
    StdCfgObj& workingCfg() { return workCfg_; }

    INT_PTR DoModal() override;
    // Applies the modified pages (the OK and Apply buttons); TRUE when everything applied.
    BOOL apply();
    BOOL isModified();
    // After a new connection: the de-embedding page's probe segments follow the connected probe.
    void update();

protected:
    BOOL OnInitDialog() override;

private:
    void registerHandlers();
    BOOL applyPage(CMyPropPage* page);
    // Makes the page of an own slot; slots without a page class yet give null.
    CMyPropPage* createOwnPage(int slot);

    CMyPropPage* p_propPages_[NUM_SLOTS] = {};
    StdCfgObj workCfg_;
    StdCfgObj savedCfg_;
    int firstPage_ = 0;
};
