#pragma once

#include "qtx2gui/platform/window/CPropertyPage.h"

struct ReceiverLimits;

// The base of every property page of the program: a modified flag mirrored into the sheet's
// Apply button, an editable flag, validation that names the offending control, an apply with a
// result, an applied flag, the receiver limits handed in before the sheet opens, and a modified
// state that can be set after the current message (postSetModified).
//
// Sheets drive it so: before opening, setModified(FALSE), setApplied(FALSE), setLimits and
// (when they post one) setApplyCommand for every page; applying a page: not modified counts as
// applied; else a control named by validate is focused on its activated page and the apply
// fails; else apply, and on TRUE setModified(FALSE) and setApplied(TRUE). A sheet that asks a question
// before it applies (whether to save the data the apply clears) first runs validate and checkApply for every
// page its apply will apply, and asks only when none refuses. Pages test isInitialized before touching their
// controls.
class CMyPropPage : public CPropertyPage {
public:
    CMyPropPage();
    CMyPropPage(UINT templateId, UINT captionId);
    static CMyPropPage* CreateObject() { return new CMyPropPage; }

    virtual void setModified(BOOL modified);
    virtual BOOL isModified();
    // The control that holds an invalid value, or null when the page is valid.
    virtual CWnd* validate();
    // Stores the page's values; TRUE on success.
    virtual BOOL apply();
    // Every check for which apply would refuse the page's values as they stand, each shown as apply shows it
    // (its message, the control it corrects and focuses); stores nothing. FALSE when apply would refuse. A
    // refusal that only a failing store brings (the registry cannot be written) is not foreseen here. A value
    // that apply would leave untaken while it stores the rest is told here too; a page that held no other change
    // then clears its modified flag, and nothing is left to apply or ask about.
    virtual BOOL checkApply();
    virtual void setEditable(BOOL editable);
    virtual BOOL isEditable();
    virtual void setLimits(const ReceiverLimits& limits);
    virtual void setApplied(BOOL applied);
    virtual void reload();
    // Posts WM_COMMAND with the apply command (when not 0) to the window that owns the sheet.
    virtual void postApplyCommand();
    // Stores the initialised flag and clears the applied flag.
    virtual void initialize(BOOL initialized);

    BOOL isApplied() const { return applied_; }
    BOOL isInitialized() const { return initialized_; }
    void setApplyCommand(UINT id) { applyCmdId_ = id; }
    UINT getApplyCommand() const { return applyCmdId_; }
    // Posts UWM_PAGE_SET_MODIFIED with the flag to the page itself.
    void postSetModified(BOOL modified);

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;

private:
    void registerHandlers();

    BOOL modified_ = FALSE;
    BOOL editable_ = TRUE;
    UINT applyCmdId_ = 0;
    BOOL initialized_ = FALSE;
    BOOL applied_ = FALSE;
};
