#pragma once

#include "qtx2gui/platform/window/CCmdTarget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CFrameWnd;
class CMDIChildWnd;
class CMenu;
class CView;

// A document type: resource id (its menu and its string), and how to make its document, child
// frame and view. The string of the resource id holds, separated by "\n": window title,
// document name, File New name, filter name, filter extension, file type id, file type name.
class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };
    using DocumentFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(UINT resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view);
    ~CDocTemplate() override;

    UINT GetResourceId() const { return resourceId_; }
    BOOL GetDocString(std::string& text, DocStringIndex index) const;
    // The template's menu (resource id), shared by its frames; null when there is none.
    CMenu* menu() const { return menu_.get(); }

    // A new document (path empty: File New, titled "<document name><n>" with a counter of this
    // template that is never reused) or the file opened as a document, in a new child frame.
    // Null when the document refuses (the frame and document are gone again).
    virtual CDocument* OpenDocumentFile(const std::string& path, BOOL makeVisible = TRUE);
    // A new child frame and view for `document` (Window > New Window); null on failure.
    CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    void SetDefaultTitle(CDocument* document);

    const std::vector<CDocument*>& GetDocuments() const { return documents_; }
    void AddDocument(CDocument* document);
    void RemoveDocument(CDocument* document);
    ViewFactory viewFactory() const { return view_; }

private:
    UINT resourceId_;
    DocumentFactory document_;
    FrameFactory frame_;
    ViewFactory view_;
    std::unique_ptr<CMenu> menu_;
    std::vector<CDocument*> documents_;
    unsigned untitled_ = 0;
};

// The template of MDI documents.
class CMultiDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    template <typename Doc, typename Frame, typename View>
    static CMultiDocTemplate* create(UINT resourceId)
    {
        return new CMultiDocTemplate(
            resourceId, [] { return new Doc; }, [] { return new Frame; }, [] { return new View; });
    }
};
