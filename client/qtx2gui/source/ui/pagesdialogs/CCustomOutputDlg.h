#pragma once

#include "qtx2gui/platform/window/CDialog.h"

#include <vector>

// "Custom Output Parameters" (template 200): which measurement quantities the custom tracking
// output writes, as indexes into the quantity table (0 to 20). The caller sets the available,
// chosen and default lists, runs the dialog, and after OK with isChanged takes the chosen list.
//
// Each list holds at most 21 entries (a larger count is taken as 21, a negative one as 0);
// indexes outside the table are left out.
class CCustomOutputDlg : public CDialog {
public:
    static constexpr UINT IDD = 200;
    static constexpr int IDC_CHOSEN = 1301;
    static constexpr int IDC_AVAILABLE = 1302;
    static constexpr int IDC_DESCRIPTION = 1303;
    static constexpr int IDC_ADD = 4;
    static constexpr int IDC_REMOVE = 5;
    static constexpr int IDC_ADD_ALL = 6;
    static constexpr int IDC_REMOVE_ALL = 7;
    static constexpr int IDC_DEFAULTS = 1304;
    static constexpr int MAX_ENTRIES = 21;

    explicit CCustomOutputDlg(CWnd* parent = nullptr);

    void setAvailable(const int* p_list, int count) { setList(available_, p_list, count); }
    void setChosen(const int* p_list, int count) { setList(chosen_, p_list, count); }
    void setDefaults(const int* p_list, int count) { setList(defaults_, p_list, count); }
    bool isChanged() const { return changed_; }
    // Copies min(count, 21, capacity) chosen entries; returns that number.
    int getChosen(int* p_buffer, int capacity) const;

protected:
    BOOL OnInitDialog() override;

private:
    static void setList(std::vector<int>& list, const int* p_list, int count);
    void fillList(int id, const std::vector<int>& list);
    void OnAvailableSelChange();
    void OnAdd();
    void OnRemove();
    void OnAddAll();
    void OnRemoveAll();
    void OnDefaults();

    std::vector<int> available_;
    std::vector<int> chosen_;
    std::vector<int> defaults_;
    bool changed_ = false;
};
