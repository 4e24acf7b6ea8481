#pragma once

#include "qtx2gui/platform/window/CCmdTarget.h"

#include <string>
#include <vector>

class CDocTemplate;
class CFrameWnd;
class CView;

// The object an update hint may carry.
class CObject {
public:
    virtual ~CObject() = default;
};

inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_CLOSE = 57602;
inline constexpr UINT ID_FILE_SAVE = 57603;
inline constexpr UINT ID_FILE_SAVE_AS = 57604;
inline constexpr UINT ID_APP_EXIT = 57665;

// A document: the data shown by one or more views. It handles commands on the route after its
// active view (File > Close, 57602, by default). Created by its template; it deletes itself
// when it is closed (the last of its views closing closes it), after the handler that closed
// it has returned.
class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title);
    const std::string& GetPathName() const { return path_; }
    // The path and, from it, the title (the file name without the template's extension); with
    // `addToMRU` the path also goes to the application's recent-file list.
    virtual void SetPathName(const std::string& path, BOOL addToMRU = TRUE);
    BOOL IsModified() const { return modified_ ? TRUE : FALSE; }
    void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified != FALSE; }
    CDocTemplate* GetDocTemplate() const { return template_; }

    // File > New: DeleteContents, not modified. TRUE to go on.
    virtual BOOL OnNewDocument();
    // Opening a file: DeleteContents, not modified; the base reads nothing. FALSE refuses.
    virtual BOOL OnOpenDocument(const std::string& path);
    // Closes every frame showing the document, DeleteContents, and deletes the document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks "Save changes to <title>?" (Yes, No, Cancel) when modified: Yes runs DoFileSave,
    // No goes on without saving, Cancel stops. TRUE to go on with closing.
    virtual BOOL SaveModified();
    // What Yes does: the base saves nothing (it holds no data) and clears the modified flag.
    virtual BOOL DoFileSave();
    // TRUE when the frame may close: another frame still shows the document, or SaveModified.
    virtual BOOL CanCloseFrame(CFrameWnd* frame);

    // OnUpdate(sender, hint, object) of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    const std::vector<CView*>& GetViews() const { return views_; }
    void AddView(CView* view);
    void RemoveView(CView* view);
    // A view was added or removed: the base closes the document when no view is left, and
    // renumbers the frames' captions.
    virtual void OnChangedViewList();
    // Sets the captions of the frames showing the document.
    void UpdateFrameCounts();

    BOOL OnCmdMsg(UINT id, CmdRequest& request) override;

    bool m_bAutoDelete = true;

private:
    friend class CDocTemplate;
    std::string title_;
    std::string path_;
    bool modified_ = false;
    bool closing_ = false;
    CDocTemplate* template_ = nullptr;
    std::vector<CView*> views_;
};
