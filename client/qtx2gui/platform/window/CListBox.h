#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

// A list box over a QListWidget. Single selection, or multiple selection when the widget's
// selection mode is MultiSelection or ExtendedSelection. Item texts may hold tabs, which
// advance to the tab stops (every 32 dialog units unless SetTabStops says otherwise). A widget
// with the dynamic property "sorted" true keeps its items sorted as AddString inserts them.
//
// Notifications: LBN_SELCHANGE when the user changes the selection (selecting from code sends
// nothing), LBN_DBLCLK, LBN_SETFOCUS, LBN_KILLFOCUS.
class CListBox : public CWnd {
public:
    CListBox();

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);  // -1: at the end
    int DeleteString(int index);  // remaining count, LB_ERR for a bad index
    void ResetContent();
    int GetCount() const;
    int GetText(int index, std::string& text) const;  // length, LB_ERR for a bad index
    std::string GetText(int index) const;
    int GetTextLen(int index) const;
    // Single selection: the selected item; multiple selection: the item with the caret.
    int GetCurSel() const;
    int SetCurSel(int index);  // single selection; -1 clears
    int GetSel(int index) const;  // > 0 when selected, LB_ERR for a bad index
    int SetSel(int index, BOOL select = TRUE);  // multiple selection; -1: every item
    int GetSelCount() const;
    int GetSelItems(int maxItems, int* indexes) const;
    std::vector<int> GetSelItems() const;
    int FindString(int startAfter, const std::string& text) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& text);
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    // Tab stops in dialog units: every `eachStop`, or at the given positions.
    BOOL SetTabStops(int eachStop = 32);
    BOOL SetTabStops(int count, const int* stops);

protected:
    void attached() override;
    UINT focusNotification(bool gained) const override;
    QListWidget* list() const;

private:
    int find(int startAfter, const std::string& text, bool exact) const;
    bool multiple() const;
};

// The dialog base units of the program's dialog font: low word the average character width,
// high word the character height, in pixels (a dialog unit is a quarter of the width and an
// eighth of the height).
LONG GetDialogBaseUnits();
// The width in pixels of a text in a window's font.
int GetTextWidth(const CWnd* wnd, const std::string& text);
