/*
 * Holds the views of one document and ties its life to theirs. Adding or removing a view ends in
 * OnChangedViewList, which either renumbers the frames or, with no view left, starts
 * OnCloseDocument. Closing destroys the frames, which removes their views and so calls back into
 * the same methods; closing_ stops that circle. Deletion waits until the running handlers have
 * returned.
 */
#include "qtx2gui/platform/window/CDocument.h"

#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include <algorithm>

CDocument::CDocument()
{
    // The lambda uses the document, which stays valid here because OnCloseDocument defers its
    // deletion.
    onCommand(ID_FILE_CLOSE, [this] {
        if (SaveModified())
            OnCloseDocument();
    });
}

CDocument::~CDocument()
{
    if (template_ != nullptr)
        template_->RemoveDocument(this);
}

void CDocument::SetTitle(const std::string& title)
{
    title_ = title;
    UpdateFrameCounts();
}

// With the extension ".doc", "dir/plan.doc" gives the title "plan". The match is case-sensitive,
// and a file named just ".doc" keeps its name because something must remain.
void CDocument::SetPathName(const std::string& path, BOOL addToMRU)
{
    path_ = path;
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string ext;
    if (template_ != nullptr && template_->GetDocString(ext, CDocTemplate::filterExt) && !ext.empty() &&
        name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    SetTitle(name);
    if (addToMRU && AfxGetApp() != nullptr)
        AfxGetApp()->AddToRecentFileList(path);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const std::string&)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    if (closing_)
        return;
    closing_ = true;
    HandlerScope scope;  // the document goes after the running handler
    // Works on a copy, since each DestroyWindow can shorten views_. One frame may take several
    // views with it, so a view is looked up again before it is touched.
    const std::vector<CView*> views = views_;
    for (CView* view : views) {
        if (std::find(views_.begin(), views_.end(), view) == views_.end())
            continue;
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->DestroyWindow();
    }
    DeleteContents();
    if (template_ != nullptr) {
        template_->RemoveDocument(this);
        // Cleared so that the destructor does not go back to the template, which may be gone by
        // then.
        template_ = nullptr;
    }
    if (m_bAutoDelete)
        deleteAfterHandlers([this] { delete this; });
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    switch (AfxMessageBox("Save changes to " + title_ + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    // No: the document stays marked as modified.
    default:
        return TRUE;
    }
}

BOOL CDocument::DoFileSave()
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Asks only for the last frame. With views in frames A and B, closing A passes without a question.
BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    for (CView* view : views_)
        if (view->GetParentFrame() != frame)
            return TRUE;  // another window still shows the document
    return SaveModified();
}

// A null sender updates every view.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    HandlerScope scope;
    const std::vector<CView*> views = views_;
    for (CView* view : views) {
        // A view closed by an earlier view's update gets nothing more.
        if (view == sender || std::find(views_.begin(), views_.end(), view) == views_.end())
            continue;
        view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::AddView(CView* view)
{
    if (std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.push_back(view);
    view->document_ = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    // Cleared before the notification, which may close the document and schedule its deletion.
    view->document_ = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    if (views_.empty() && m_bAutoDelete && !closing_) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// Collects each frame once, in view order: views in A, A, B give A number 1 and B number 2. A
// single frame gets 0. The number is set before the title is refreshed, so that the caption can
// use it.
void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    for (CView* view : views_)
        if (CFrameWnd* f = view->GetParentFrame();
            f != nullptr && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (auto* child = dynamic_cast<CMDIChildWnd*>(frames[i]))
            child->setWindowNumber(frames.size() > 1 ? static_cast<int>(i + 1) : 0);
        frames[i]->OnUpdateFrameTitle(TRUE);
    }
    if (AfxGetApp() != nullptr)
        if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetApp()->m_pMainWnd))
            main->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnCmdMsg(UINT id, CmdRequest& request)
{
    return handleHere(id, request);
}
