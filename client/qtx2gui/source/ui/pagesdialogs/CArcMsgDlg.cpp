#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"

#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_ArcMsgDlg.h"

QTX_DIALOG_TEMPLATE(CArcMsgDlg::IDD_ARC, Ui::ArcMsgDlg)

CArcMsgDlg::CArcMsgDlg(CWnd* parent) : CMsgBoxDlg(parent)
{
    setTemplateId(IDD_ARC);
    arcCfg_.setDefaults();
    onMessage(WM_SHOWWINDOW, [this](WPARAM wParam, LPARAM) -> LRESULT {
        if (wParam != 0)
            showDontShowBox();
        return 0;
    });
}

void CArcMsgDlg::loadArcCfg()
{
    Persistent store;
    store.loadProperties(GUIArcCfgObj::SECTION);
    arcCfg_.fromProps(store.getProperties());
}

void CArcMsgDlg::showDontShowBox()
{
    if (CWnd* p_box = GetDlgItem(IDC_DONT_SHOW)) {
        p_box->ShowWindow(allowDontShow_ != 0 ? SW_SHOW : SW_HIDE);
        p_box->EnableWindow(allowDontShow_ != 0);
    }
}

void CArcMsgDlg::resetDontShow()
{
    showEnabled_ = 1;
    allowDontShow_ = 1;
    if (GetSafeHwnd() != nullptr)
        CheckDlgButton(IDC_DONT_SHOW, BST_UNCHECKED);
}

void CArcMsgDlg::enableDontShow()
{
    allowDontShow_ = 1;
    if (IsWindowVisible())
        showDontShowBox();
}

BOOL CArcMsgDlg::OnInitDialog()
{
    CMsgBoxDlg::OnInitDialog();
    resetDontShow();
    loadArcCfg();
    return TRUE;
}

void CArcMsgDlg::OnOK()
{
    const bool dontShow = IsDlgButtonChecked(IDC_DONT_SHOW) == BST_CHECKED;
    showEnabled_ = allowDontShow_ != 0 && !dontShow ? 1 : 0;
    if (dontShow) {
        Persistent store;
        store.loadProperties(GUIArcCfgObj::SECTION);
        GUIArcCfgObj cfg;
        cfg.setDefaults();
        cfg.fromProps(store.getProperties());
        cfg.setPopUpWindowEn(false);
        cfg.toProps(store.getProperties());
        checkSaved(this, store.saveProperties(GUIArcCfgObj::SECTION), store.getSection());
        arcCfg_.setPopUpWindowEn(false);
    }
    CMsgBoxDlg::OnOK();
}
