// Drives the program's dialogs as the user does: clicks, check boxes and typing into their controls, and
// steps run on the modal dialog that opens next.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gui/GuiTestSupport.h"
#include "gui/pagesdialogs/PageControls.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CSweepScanPage.h"
#include "support/DialogPeer.h"

namespace shelltest {

inline QWidget* control(CWnd& dlg, int id)
{
    CWnd* w = dlg.GetDlgItem(id);
    return w != nullptr ? w->widget() : nullptr;
}

inline void click(CWnd& dlg, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(control(dlg, id));
    ASSERT_NE(nullptr, button) << "button " << id;
    button->click();
}

inline void check(CWnd& dlg, int id, bool on)
{
    if ((dlg.IsDlgButtonChecked(id) == BST_CHECKED) != on)
        click(dlg, id);
}

inline void sendKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Replaces the edit's text key by key, as the user types it.
inline void typeText(CWnd& dlg, int id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(control(dlg, id));
    ASSERT_NE(nullptr, edit) << "edit " << id;
    edit->selectAll();
    sendKey(edit, Qt::Key_Delete);
    for (QChar c : QString::fromStdString(text))
        sendKey(edit, 0, QString(c));
}

// Runs `steps` on the modal dialog that opens next (the one the command or click about to run shows);
// a dialog the steps leave open is cancelled, so a failing test never hangs.
inline void inNextModal(const std::function<void(CDialog&)>& steps)
{
    QTimer::singleShot(0, [steps] {
        pumpEvents();
        auto* dlg =
            dynamic_cast<CDialog*>(WindowRegistry::instance().find(QApplication::activeModalWidget()));
        ASSERT_NE(nullptr, dlg) << "no modal dialog";
        steps(*dlg);
        if (dlg->GetSafeHwnd() != nullptr && dlg->IsWindowVisible())
            dlg->EndDialog(IDCANCEL);
    });
}

// On the tracking sheet's Trigger page: a voltage threshold, "Voltage > " the given volts.
inline void setVoltageThreshold(CScanPropertySheet* sheet, const std::string& volts)
{
    sheet->activateSlot(CScanPropertySheet::e_pageTrigger);
    pumpEvents();
    CMyPropPage* trigger = sheet->getPage(CScanPropertySheet::e_pageTrigger);
    pagectl::click(trigger, 1103);
    pagectl::select(trigger, 1090, 0);
    pagectl::type(trigger, 1091, volts);
}

// On the sweep sheet that opens next (Mode > Options in sweep mode): the sweep's start changed, then OK;
// `afterOk` runs once OK has been pressed; a sheet still open then (the question cancelled, a page refused) is
// cancelled.
inline void changeSweepStartInNextSheet(CSweepPropertySheet* sheet, const std::function<void()>& afterOk = {})
{
    QTimer::singleShot(0, [sheet, afterOk] {
        pumpEvents();
        CMyPropPage* page = sheet->getPage(CSweepPropertySheet::e_pageSweep);
        const std::string start = page->GetDlgItemText(CSweepScanPage::IDC_START);
        pagectl::type(page, CSweepScanPage::IDC_START, start + "1");
        sheet->PressButton(PSBTN_OK);
        if (afterOk)
            afterOk();
        if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
            sheet->PressButton(PSBTN_CANCEL);
    });
}

// The tracking sheet that opens next: the fundamental moved to 27.12 MHz (harmonics 1 to 3), OK (and Cancel
// when a page kept the sheet open).
inline void moveFundamentalInNextSheet(CScanPropertySheet* sheet)
{
    QTimer::singleShot(0, [sheet] {
        pumpEvents();
        StdFundamental fund{};
        fund.Freq = 27120000;
        fund.StateFreq[0] = 27120000;
        fund.HarmSel = 0x07;
        fund.DetFilter = 1;
        DialogPeer::workingCfg(*sheet).setFundamentals(&fund, 1);
        sheet->getPage(CScanPropertySheet::e_pageFreq)->setModified(TRUE);
        sheet->PressButton(PSBTN_OK);
        if (sheet->GetSafeHwnd() != nullptr && sheet->widget()->isVisible())
            sheet->PressButton(PSBTN_CANCEL);
    });
}

}  // namespace shelltest
