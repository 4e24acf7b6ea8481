/*
 * Holds the state that a sheet and its pages share: the modified, editable, initialised and
 * applied flags and the apply command. The defaults accept every value and store nothing, so a
 * derived page overrides just the steps it needs. Both constructors register the handler that
 * receives a posted modified state.
 */
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

#include "qtx2gui/source/ui/UserMessages.h"

CMyPropPage::CMyPropPage()
{
    registerHandlers();
}

CMyPropPage::CMyPropPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId)
{
    registerHandlers();
}

void CMyPropPage::registerHandlers()
{
    onMessage(UWM_PAGE_SET_MODIFIED, [this](WPARAM wParam, LPARAM) -> LRESULT {
        setModified(wParam != 0 ? TRUE : FALSE);
        // Either modified state, set or cleared, also withdraws the applied flag.
        applied_ = FALSE;
        return 0;
    });
}

void CMyPropPage::setModified(BOOL modified)
{
    modified_ = modified;
    SetModified(modified);
}

BOOL CMyPropPage::isModified()
{
    return modified_;
}

CWnd* CMyPropPage::validate()
{
    return nullptr;
}

BOOL CMyPropPage::apply()
{
    return TRUE;
}

BOOL CMyPropPage::checkApply()
{
    return TRUE;
}

void CMyPropPage::setEditable(BOOL editable)
{
    editable_ = editable;
}

BOOL CMyPropPage::isEditable()
{
    return editable_;
}

void CMyPropPage::setLimits(const ReceiverLimits&) {}

void CMyPropPage::setApplied(BOOL applied)
{
    applied_ = applied;
}

void CMyPropPage::reload() {}

void CMyPropPage::postApplyCommand()
{
    if (applyCmdId_ == 0)
        return;
    // The command goes two levels up, past the sheet to its owner, and is dropped when either is
    // absent.
    CWnd* sheet = GetParent();
    CWnd* owner = sheet != nullptr ? sheet->GetParent() : nullptr;
    if (owner != nullptr)
        owner->PostMessage(WM_COMMAND, applyCmdId_, 0);
}

void CMyPropPage::initialize(BOOL initialized)
{
    initialized_ = initialized;
    applied_ = FALSE;
}

void CMyPropPage::postSetModified(BOOL modified)
{
    PostMessage(UWM_PAGE_SET_MODIFIED, modified != FALSE ? 1 : 0, 0);
}

BOOL CMyPropPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    applied_ = FALSE;
    modified_ = FALSE;
    return TRUE;
}

void CMyPropPage::OnDestroy()
{
    CPropertyPage::OnDestroy();
    // Clearing the initialised flag tells later calls that the controls are gone.
    initialize(FALSE);
}
