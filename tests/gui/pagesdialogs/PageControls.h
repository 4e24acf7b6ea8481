// Working a page's or dialog's controls by id as the user would: typing sends the edit's change, a click
// the button's, and a selection the combo's or list's selection change.
#pragma once

#include <QAbstractButton>
#include <QListWidget>

#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CWnd.h"

namespace pagectl {

inline void type(CWnd* wnd, int id, const std::string& text)
{
    wnd->GetDlgItem(id)->SetWindowText(text);
}
inline void click(CWnd* wnd, int id)
{
    static_cast<QAbstractButton*>(wnd->GetDlgItem(id)->widget())->click();
    pumpEvents();
}
inline void select(CWnd* wnd, int id, int index)
{
    static_cast<CComboBox*>(wnd->GetDlgItem(id))->SetCurSel(index);
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), CBN_SELCHANGE), 0);
    pumpEvents();
}
inline void pick(CWnd* wnd, int id, int index)
{
    auto* list = static_cast<CListBox*>(wnd->GetDlgItem(id));
    if (static_cast<QListWidget*>(list->widget())->selectionMode() == QAbstractItemView::SingleSelection)
        list->SetCurSel(index);
    else
        list->SetSel(index, TRUE);
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), LBN_SELCHANGE), 0);
    pumpEvents();
}
inline std::vector<std::string> lines(CWnd* wnd, int id)
{
    auto* list = static_cast<CListBox*>(wnd->GetDlgItem(id));
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetText(i));
    return out;
}
inline std::string text(CWnd* wnd, int id)
{
    return wnd->GetDlgItemText(id);
}

}  // namespace pagectl
