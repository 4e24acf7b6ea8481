/*
 * Translates between view command ids and the two modes of an attached folder list, and keeps the
 * last mode read so that it outlives the list.
 */
#include "qtx2gui/source/xfolderdlg/CXFileOpenListView.h"

#include "qtx2gui/platform/window/CFolderView.h"

CXFileOpenListView::CXFileOpenListView(int owner) : owner_(owner) {}

int CXFileOpenListView::viewOfCommand(int command)
{
    return command == VIEW_DETAILS || command == VIEW_DETAILS_OLD ? CFolderView::e_fvDetails
                                                                  : CFolderView::e_fvList;
}

void CXFileOpenListView::attachView(CFolderView* view)
{
    // Read before the pointer is cleared, and while the list still has its window; otherwise
    // getViewMode would give 0.
    if (view_ != nullptr && view == nullptr)
        mode_ = getViewMode();
    view_ = view;
}

int CXFileOpenListView::getViewMode() const
{
    if (view_ == nullptr || view_->GetSafeHwnd() == nullptr)
        return 0;
    return view_->getViewMode() == CFolderView::e_fvDetails ? VIEW_DETAILS : VIEW_LIST;
}

bool CXFileOpenListView::setViewMode(int command)
{
    if (view_ == nullptr || view_->GetSafeHwnd() == nullptr)
        return false;
    view_->setViewMode(viewOfCommand(command));
    mode_ = getViewMode();
    return true;
}
