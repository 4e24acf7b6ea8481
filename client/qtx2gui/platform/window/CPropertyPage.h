#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <string>

class CPropertySheet;

// One page of a property sheet. The page object outlives its window: the sheet creates the
// window when the page is first shown and destroys it when the sheet closes; the same object
// can then serve another sheet.
//
// The sheet's protocol, in the platform's order: OnSetActive when the page is shown;
// OnKillActive when it is left (FALSE keeps it); on OK or Apply, OnKillActive of the active
// page, then OnApply of every page that has a window; on Cancel, OnQueryCancel of the active
// page, then OnReset of every page that has a window.
class CPropertyPage : public CDialog {
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);

    // Marks the page changed or unchanged; the sheet's Apply button is enabled while any of
    // its pages is changed. Works with or without a window.
    void SetModified(BOOL changed = TRUE);
    BOOL IsPageModified() const { return changed_ ? TRUE : FALSE; }

    virtual BOOL OnSetActive();  // base: UpdateData(FALSE) except on the first activation
    virtual BOOL OnKillActive();  // base: UpdateData(TRUE)
    virtual BOOL OnApply();  // base: OnOK(), TRUE
    virtual void OnReset();  // base: OnCancel()
    virtual BOOL OnQueryCancel();  // base: TRUE

    // The tab text: the caption string, else the layout's title.
    std::string caption() const;
    // The sheet showing the page now; null outside a sheet's run.
    CPropertySheet* sheet() const { return sheet_; }

protected:
    void OnOK() override {}
    void OnCancel() override {}

private:
    friend class CPropertySheet;
    BOOL createPageWindow(QWidget* container);

    UINT captionId_ = 0;
    bool changed_ = false;
    bool activated_ = false;  // shown since its window was created
    CPropertySheet* sheet_ = nullptr;
};
