#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <string>

class QComboBox;

// A combo box over a QComboBox (drop-down list, or drop-down with an edit when the widget is
// editable). A widget with the dynamic property "sorted" true keeps its items sorted, ignoring
// case, as AddString inserts them.
//
// Notifications: CBN_SELCHANGE when the user changes the selection, followed by CBN_SELENDOK when
// the user picked the entry from the open list (selecting from code sends nothing),
// CBN_EDITUPDATE and CBN_EDITCHANGE when the user edits the text, CBN_SETFOCUS and CBN_KILLFOCUS.
class CComboBox : public CWnd {
public:
    CComboBox();

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);  // -1: at the end
    int DeleteString(int index);  // remaining count, CB_ERR for a bad index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears the selection; CB_ERR for a bad index
    void GetLBText(int index, std::string& text) const;
    std::string GetLBText(int index) const;
    int GetLBTextLen(int index) const;
    // First item from after `startAfter` (-1: from the top) whose text begins with / equals
    // `text`, ignoring case; CB_ERR when there is none.
    int FindString(int startAfter, const std::string& text) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& text);
    int SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    BOOL LimitText(int maxChars);

protected:
    void attached() override;
    UINT focusNotification(bool gained) const override;
    QComboBox* combo() const;

private:
    int find(int startAfter, const std::string& text, bool exact) const;
};
