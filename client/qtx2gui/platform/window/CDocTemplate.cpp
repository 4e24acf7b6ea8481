/*
 * Opens documents in child frames of their own and keeps the list of the open ones.
 * OpenDocumentFile makes the document, lists it, has CreateNewFrame build the frame, lets the
 * document start empty or load its file, and only then runs the frame's first update. The list
 * does not own its documents: each one points back to the template, so list entry and back pointer
 * have to be undone together.
 */
#include "qtx2gui/platform/window/CDocTemplate.h"

#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CMenu.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <algorithm>

CDocTemplate::CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId),
      document_(std::move(document)),
      frame_(std::move(frame)),
      view_(std::move(view))
{}

// Documents may outlive the template. Clearing their back pointers keeps ~CDocument from calling
// RemoveDocument on a destroyed object.
CDocTemplate::~CDocTemplate()
{
    for (CDocument* d : documents_)
        d->template_ = nullptr;
}

// Steps over one newline per field. For the lines Main, Note, New and docName (1), start moves to
// 5 and the text is "Note". An empty field still gives TRUE; too few fields give FALSE and an
// empty text.
BOOL CDocTemplate::GetDocString(std::string& text, DocStringIndex index) const
{
    text.clear();
    std::string all;
    if (!LoadString(resourceId_, all))
        return FALSE;
    int field = 0;
    std::size_t start = 0;
    while (field < index) {
        const std::size_t nl = all.find('\n', start);
        if (nl == std::string::npos)
            return FALSE;
        start = nl + 1;
        ++field;
    }
    const std::size_t end = all.find('\n', start);
    text = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return TRUE;
}

void CDocTemplate::AddDocument(CDocument* document)
{
    if (std::find(documents_.begin(), documents_.end(), document) == documents_.end())
        documents_.push_back(document);
    document->template_ = this;
}

// Leaves template_ of the document as it is; a caller that keeps the document alive for a while
// clears it too.
void CDocTemplate::RemoveDocument(CDocument* document)
{
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

void CDocTemplate::SetDefaultTitle(CDocument* document)
{
    std::string name;
    if (!GetDocString(name, docName) || name.empty())
        name = "Untitled";
    // Counts before use, so the first titles are "Note1", "Note2". A number is spent even if the
    // document then refuses to start.
    document->SetTitle(name + std::to_string(++untitled_));
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd* other)
{
    // Loaded with the first frame. A failed load leaves menu_ null, so the next frame tries again.
    if (!menu_) {
        menu_ = std::make_unique<CMenu>();
        if (!menu_->LoadMenu(resourceId_))
            menu_.reset();
    }
    CMDIChildWnd* frame = frame_ ? frame_() : nullptr;
    if (frame == nullptr)
        return nullptr;
    CCreateContext context;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = other;
    CWnd* main = AfxGetMainWnd();
    if (!frame->LoadFrame(resourceId_, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, main, &context)) {
        if (frame->GetSafeHwnd() == nullptr)
            deleteAfterHandlers([frame] { delete frame; });
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    frame->InitialUpdateFrame(document, makeVisible);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path, BOOL makeVisible)
{
    HandlerScope scope;  // whatever fails below goes after this call
    CDocument* document = document_ ? document_() : nullptr;
    if (document == nullptr)
        return nullptr;
    AddDocument(document);
    // A frame that fails to come up must not close the document under this call.
    const bool autoDelete = document->m_bAutoDelete;
    // With the flag off, OnChangedViewList does not call OnCloseDocument when the last view goes.
    document->m_bAutoDelete = false;
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (frame == nullptr) {
        RemoveDocument(document);
        document->template_ = nullptr;
        deleteAfterHandlers([document] { delete document; });
        return nullptr;
    }
    auto fail = [&] {
        // The frame's going closes the document as its last view goes.
        const bool hasViews = !document->GetViews().empty();
        // Views must be counted before this call, which empties the list. Without views nothing
        // would trigger the close, so it is done by hand.
        frame->DestroyWindow();
        if (!hasViews)
            document->OnCloseDocument();
        return nullptr;
    };
    if (path.empty()) {
        SetDefaultTitle(document);
        if (!document->OnNewDocument())
            return fail();
    } else {
        CWaitCursor wait;
        if (!document->OnOpenDocument(path))
            return fail();
        // Set only after a successful load, so a refused file never enters the recent-file list.
        document->SetPathName(path, TRUE);
    }
    InitialUpdateFrame(frame, document, makeVisible);
    return document;
}
