/*
 * Supplies the default replies a page gives its sheet: controls are exchanged through UpdateData
 * on activation and on leaving, and apply and reset pass to the page's own OnOK and OnCancel.
 */
#include "qtx2gui/platform/window/CPropertyPage.h"

#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/StringTable.h"

CPropertyPage::CPropertyPage() : CDialog(0, nullptr) {}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId, nullptr), captionId_(captionId)
{}

void CPropertyPage::SetModified(BOOL changed)
{
    changed_ = changed != FALSE;
    if (sheet_ != nullptr)
        sheet_->updateApplyButton();
}

BOOL CPropertyPage::OnSetActive()
{
    // Skipped on the first activation of each window; createPageWindow clears the flag, so a page
    // object reused by another sheet starts over.
    if (activated_)
        UpdateData(FALSE);
    activated_ = true;
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

std::string CPropertyPage::caption() const
{
    std::string text;
    if (captionId_ != 0 && LoadString(captionId_, text))
        return text;
    return GetDialogTemplateInfo(templateId()).caption;
}

BOOL CPropertyPage::createPageWindow(QWidget* container)
{
    activated_ = false;
    return createWindow(container, true);
}
