#pragma once

#include "qtx2gui/platform/window/CWnd.h"

class CFolderView;

// Reads and sets the view mode of the folder picker's folder list (control 1121), so that the
// picker can keep the user's choice between runs. Modes are the command ids the picker stores:
// list 28753 and details 28747; 0, 28715 (list) and 28716 (details) name the same two, and any
// other id means the list.
class CXFileOpenListView : public CWnd {
public:
    static constexpr int VIEW_LIST = 28753;
    static constexpr int VIEW_DETAILS = 28747;
    static constexpr int VIEW_LIST_OLD = 28715;
    static constexpr int VIEW_DETAILS_OLD = 28716;

    explicit CXFileOpenListView(int owner = 0);

    // Follows the folder list; null lets it go (its mode is remembered first).
    void attachView(CFolderView* view);
    bool isAttached() const { return view_ != nullptr; }
    // The list's mode as a command id; 0 when not attached.
    int getViewMode() const;
    // False when not attached.
    bool setViewMode(int command);
    // The mode read when the list was last let go.
    int getRememberedMode() const { return mode_; }
    int getOwner() const { return owner_; }

    // The view a command id means: CFolderView::e_fvList or e_fvDetails.
    static int viewOfCommand(int command);

private:
    int owner_;
    int mode_ = 0;
    CFolderView* view_ = nullptr;
};
