#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <string>

class QTreeWidget;

using POSITION = std::uintptr_t;  // 0: no further position
// Sort comparison: (item data 1, item data 2, sort data) -> negative, 0 or positive.
using PFNLVCOMPARE = int (*)(LPARAM, LPARAM, LPARAM);

// A list view in report mode over a QTreeWidget: columns with headings, one row per item with
// sub-item texts, item data, selection, sorting by a comparison of item data.
//
// Notifications (WM_NOTIFY to the parent): LVN_ITEMCHANGED (NMLISTVIEW, uChanged LVIF_STATE,
// old and new LVIS_SELECTED) for every selection change, also from code; LVN_COLUMNCLICK
// (iSubItem the column) for a click on a heading; NM_CLICK and NM_DBLCLK (iItem, iSubItem).
class CListCtrl : public CWnd {
public:
    CListCtrl();

    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    DWORD SetExtendedStyle(DWORD style);  // returns the previous style
    DWORD GetExtendedStyle() const { return exStyle_; }

    int InsertItem(int index, const std::string& text);  // the new item's index, -1 on failure
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int index, int subItem, const std::string& text);
    std::string GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;

    // Next item after `start` (-1: from the first) with the flags (LVNI_SELECTED or LVNI_ALL).
    int GetNextItem(int start, int flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    UINT GetSelectedCount() const;
    BOOL SetItemState(int index, UINT state, UINT mask);  // LVIS_SELECTED, LVIS_FOCUSED
    UINT GetItemState(int index, UINT mask) const;
    BOOL EnsureVisible(int index, BOOL partialOK);

    // Reorders the rows by `compare` over their item data (stable).
    BOOL SortItems(PFNLVCOMPARE compare, LPARAM sortData);

protected:
    void attached() override;
    QTreeWidget* tree() const;

private:
    void notifyItem(int code, int item, int subItem, UINT oldState, UINT newState);

    DWORD exStyle_ = 0;
    int columns_ = 0;
    bool sorting_ = false;
};
