#pragma once

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/CFolderView.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/source/xfolderdlg/CHistoryCombo.h"
#include "qtx2gui/source/xfolderdlg/CXFileOpenListView.h"

#include <string>
#include <vector>

// The folder picker: a modal dialog that browses folders (the subfolders of the folder shown, a
// places list with Home, Documents and "/", an Up button) with a history combo "Folder &name:"
// below. The chosen folder comes back absolute and clean, without a trailing "/"; the last 50
// chosen folders are kept in the profile (section "FolderHistory", values "Folder0000"... and the
// last one under "Folder").
//
// A text typed into the combo is a folder: "/..." absolute, "~" or "~/..." below the home folder,
// anything else relative to the folder shown. The initial folder opens the view; an empty or
// relative one opens the home folder, a missing one its nearest existing parent.
//
// DoModal asks for the folder as every file dialog is answered (answerFileDialog, a request with the folder
// flag whose own dialog is this one). An answer that does not come from this dialog is taken as typed text
// confirmed with OK (same checks and history; a refused answer asks again); no answer is Cancel.
class CXFolderDialog : public CDialog {
public:
    static constexpr UINT IDD = 30100;
    static constexpr int IDC_FOLDER_LABEL = 1001;
    static constexpr int IDC_FOLDER_COMBO = 1002;
    static constexpr int IDC_FOLDER_VIEW = 1121;
    static constexpr int IDC_PLACES = 1184;
    static constexpr int IDC_LOOK_IN = 1187;
    static constexpr int IDC_UP = 1188;
    static constexpr int MAX_HISTORY = 50;

    // The flags of the folder browser's callers change nothing here; kept for the callers.
    CXFolderDialog(const std::string& initialFolder = std::string(), DWORD flags = 0, CWnd* parent = nullptr);
    ~CXFolderDialog() override;

    // The layout is the same whatever the style; kept for the callers.
    void setStyle(int style) { style_ = style; }
    int getStyle() const { return style_; }
    // An empty title shows "Select Folder".
    void setTitle(const std::string& title) { title_ = title; }
    INT_PTR DoModal() override;
    // The chosen folder after IDOK; empty after Cancel.
    std::string getPath() const { return path_; }

    // The option of remembering the list's view mode between runs: -1 (the default) leaves it off;
    // any other mode switches it on and is applied at each folder change (0 with loadSaved: the
    // mode saved in "XFolderDialog"/"ViewMode" at the first one). The destructor saves the mode
    // when the option is on.
    void setViewMode(int mode, bool loadSaved = false);

    // The folder that a typed text names, seen from `shown`; absolute and clean.
    static std::string resolveFolder(const std::string& text, const std::string& shown);
    // Where the view opens for an initial folder.
    static std::string startFolder(const std::string& initial);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    void buildWindow(QWidget* dialog) override;

private:
    void onSelectionChanged();
    void onFolderChanged();
    void onComboSelEndOk();
    void onComboKillFocus();
    void onPlace();
    bool navigateTo(const std::string& folder);

    std::string initialFolder_;
    int style_ = 0;
    std::string title_;
    std::string path_;
    CHistoryCombo combo_;
    CFolderView view_;
    CListBox places_;
    std::vector<std::string> placePaths_;
    CXFileOpenListView listView_;
    int viewMode_ = -1;
    bool loadSavedMode_ = false;
    bool comboEdited_ = false;
    bool accepted_ = false;
};
