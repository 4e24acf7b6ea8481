#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <string>

class QTreeWidget;

// A view of the subfolders of one folder (a QTreeWidget), for choosing folders. The folders are
// read when the view moves to a folder (synchronously; hidden ones, whose names start with ".",
// are left out), sorted by name. Double-click or Enter on a subfolder opens it.
//
// Notifications (WM_COMMAND to the parent): FVN_SELCHANGE when the selected subfolder changes,
// FVN_FOLDERCHANGE when the view has moved to another folder.
class CFolderView : public CWnd {
public:
    static constexpr UINT FVN_SELCHANGE = 1;
    static constexpr UINT FVN_FOLDERCHANGE = 2;
    // View modes: names only, or names with their modification times under a header.
    static constexpr int e_fvList = 0;
    static constexpr int e_fvDetails = 1;

    CFolderView();

    // Moves to the folder (made absolute and clean); false, nothing changed, when it is not a
    // folder.
    bool setFolder(const std::string& path);
    std::string getFolder() const { return folder_; }
    // The full path of the selected subfolder; empty when none is selected.
    std::string getSelectedPath() const;
    // Opens the selected subfolder; false when none is selected.
    bool openSelected();
    // Moves to the parent folder; false at "/".
    bool goUp();
    // Reads the folder again.
    void refresh();

    void setViewMode(int mode);
    int getViewMode() const { return viewMode_; }

protected:
    void attached() override;
    QTreeWidget* tree() const;

private:
    void fill();

    std::string folder_;
    int viewMode_ = e_fvList;
};
