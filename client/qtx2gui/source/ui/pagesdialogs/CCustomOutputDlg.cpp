/*
 * Lets the user pick measurement quantities by moving table indexes from an available list to a
 * chosen one. The vectors hold the truth, and the list boxes are refilled from them by fillList
 * after a change. Each handler finds its quantity through the index stored with the selected row,
 * not through the row number. changed_ starts false when the dialog opens and is set by the
 * editing handlers.
 */
#include "qtx2gui/source/ui/pagesdialogs/CCustomOutputDlg.h"

#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"

#include "ui_CustomOutputDlg.h"

#include <algorithm>
#include <cassert>
#include <string>

QTX_DIALOG_TEMPLATE(CCustomOutputDlg::IDD, Ui::CustomOutputDlg)

CCustomOutputDlg::CCustomOutputDlg(CWnd* parent) : CDialog(IDD, parent)
{
    onControl(IDC_AVAILABLE, LBN_SELCHANGE, [this] { OnAvailableSelChange(); });
    onCommand(IDC_ADD, [this] { OnAdd(); });
    onCommand(IDC_REMOVE, [this] { OnRemove(); });
    onCommand(IDC_ADD_ALL, [this] { OnAddAll(); });
    onCommand(IDC_REMOVE_ALL, [this] { OnRemoveAll(); });
    onCommand(IDC_DEFAULTS, [this] { OnDefaults(); });
}

void CCustomOutputDlg::setList(std::vector<int>& list, const int* p_list, int count)
{
    // A null list stops a debug build; with asserts off it leaves the list empty.
    assert(p_list != nullptr);
    list.clear();
    if (p_list == nullptr)
        return;
    // A count of 30 becomes 21 and -5 becomes 0. Indexes missing from the table are dropped below,
    // while repeated ones are kept.
    count = std::clamp(count, 0, MAX_ENTRIES);
    for (int i = 0; i < count; ++i)
        if (getMeasQuantity(p_list[i]) != nullptr)
            list.push_back(p_list[i]);
}

int CCustomOutputDlg::getChosen(int* p_buffer, int capacity) const
{
    // A negative capacity makes n negative: the loop does not run and 0 is returned.
    const int n = std::min({static_cast<int>(chosen_.size()), MAX_ENTRIES, capacity});
    for (int i = 0; i < n; ++i)
        p_buffer[i] = chosen_[static_cast<std::size_t>(i)];
    return std::max(n, 0);
}

void CCustomOutputDlg::fillList(int id, const std::vector<int>& list)
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(id));
    if (box == nullptr)
        return;
    box->ResetContent();
    for (int index : list) {
        const MeasQuantity* q = getMeasQuantity(index);
        // Skipping untitled quantities lets row numbers drift from list positions, which is why
        // the index is stored as item data.
        if (q == nullptr || q->title == nullptr || *q->title == '\0')
            continue;
        const int item = box->AddString(q->title);
        box->SetItemData(item, static_cast<std::uintptr_t>(index));
    }
}

BOOL CCustomOutputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    fillList(IDC_AVAILABLE, available_);
    fillList(IDC_CHOSEN, chosen_);
    SetDlgItemText(IDC_DESCRIPTION, "");
    changed_ = false;
    return TRUE;
}

void CCustomOutputDlg::OnAvailableSelChange()
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_AVAILABLE));
    const int sel = box != nullptr ? box->GetCurSel() : LB_ERR;
    // Covers a missing list box too, since sel is then LB_ERR, which is negative. The box can be
    // used from here on.
    if (sel < 0)
        return;
    const MeasQuantity* q = getMeasQuantity(static_cast<int>(box->GetItemData(sel)));
    if (q == nullptr)
        return;
    SetDlgItemText(IDC_DESCRIPTION, std::string(q->description != nullptr ? q->description : "") +
                                        " Column header: " + (q->shortName != nullptr ? q->shortName : ""));
}

void CCustomOutputDlg::OnAdd()
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_AVAILABLE));
    const int sel = box != nullptr ? box->GetCurSel() : LB_ERR;
    if (static_cast<int>(chosen_.size()) >= MAX_ENTRIES || sel < 0)
        return;
    const int index = static_cast<int>(box->GetItemData(sel));
    // A quantity can be added only once.
    if (std::find(chosen_.begin(), chosen_.end(), index) != chosen_.end())
        return;
    chosen_.push_back(index);
    // Keeps the chosen list in table order, whatever the order of clicks: adding 2 to 1 and 5
    // gives 1, 2, 5.
    std::sort(chosen_.begin(), chosen_.end());
    fillList(IDC_CHOSEN, chosen_);
    changed_ = true;
}

void CCustomOutputDlg::OnRemove()
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_CHOSEN));
    const int sel = box != nullptr ? box->GetCurSel() : LB_ERR;
    if (sel < 0)
        return;
    const int index = static_cast<int>(box->GetItemData(sel));
    const auto it = std::find(chosen_.begin(), chosen_.end(), index);
    if (it != chosen_.end())
        chosen_.erase(it);
    fillList(IDC_CHOSEN, chosen_);
    changed_ = true;
}

void CCustomOutputDlg::OnAddAll()
{
    // Replaces the chosen list rather than merging, so the order is that of the available list.
    chosen_ = available_;
    fillList(IDC_CHOSEN, chosen_);
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_CHOSEN));
    if (box != nullptr && box->GetCount() > 0)
        changed_ = true;
}

void CCustomOutputDlg::OnRemoveAll()
{
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_CHOSEN));
    // Must be asked before the list is cleared, while the box still shows the old entries.
    // Clearing an empty list is no change.
    if (box != nullptr && box->GetCount() > 0)
        changed_ = true;
    chosen_.clear();
    fillList(IDC_CHOSEN, chosen_);
}

void CCustomOutputDlg::OnDefaults()
{
    // Replaces the whole choice; the available list is not consulted.
    chosen_ = defaults_;
    fillList(IDC_CHOSEN, chosen_);
    auto* box = dynamic_cast<CListBox*>(GetDlgItem(IDC_CHOSEN));
    if (box != nullptr && box->GetCount() > 0)
        changed_ = true;
}
