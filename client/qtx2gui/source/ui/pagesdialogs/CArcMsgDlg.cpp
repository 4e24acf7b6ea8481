#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"

#include <algorithm>

#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/pagesdialogs/PageMessages.h"

#include "ui_ArcMsgDlg.h"

#include <QLabel>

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

void CArcMsgDlg::setText(const char* text)
{
    CMsgBoxDlg::setText(text);
    fitText();
}

void CArcMsgDlg::fitText()
{
    CWnd* p_text = GetDlgItem(IDC_MESSAGE);
    auto* p_label = p_text != nullptr ? qobject_cast<QLabel*>(p_text->widget()) : nullptr;
    if (p_label == nullptr || widget() == nullptr)
        return;
    if (textHeight_ == 0)
        textHeight_ = p_label->height();
    const int wanted = std::max(textHeight_, p_label->heightForWidth(p_label->width()));
    const int delta = wanted - p_label->height();
    if (delta == 0)
        return;
    p_label->resize(p_label->width(), wanted);
    for (int id : {IDC_DONT_SHOW, IDOK}) {
        if (CWnd* p_item = GetDlgItem(id); p_item != nullptr && p_item->widget() != nullptr)
            p_item->widget()->move(p_item->widget()->x(), p_item->widget()->y() + delta);
    }
    QWidget* p_window = widget();
    p_window->resize(p_window->width(), p_window->height() + delta);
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
