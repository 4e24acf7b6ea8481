#pragma once

#include "qtx2gui/platform/window/CWnd.h"

class CDC;
class CDocument;
class CFrameWnd;
class CObject;
struct CCreateContext;

inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;  // the control id of a frame's view

// A view of a document inside a frame. Its window paints through OnDraw, turns the widget's
// events into WM_SIZE, WM_ERASEBKGND, WM_CONTEXTMENU, WM_KEYDOWN and WM_MOUSEWHEEL, and takes
// commands on the route before its document. Views are made by their template and delete
// themselves after their window is destroyed (after the running handler).
class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return document_; }
    CFrameWnd* GetParentFrame() const { return frame_; }

    // The first update (WM_INITIALUPDATE): the base delivers OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // A hint from the document; the base invalidates the view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc) { (void)dc; }
    // The frame activated (TRUE) or deactivated (FALSE) this view.
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    // Prepares the context for drawing (scroll views move its origin).
    virtual void OnPrepareDC(CDC* dc);

    BOOL OnCmdMsg(UINT id, CmdRequest& request) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Layer: makes the view's window in `parent` (its frame) for the context's document.
    virtual BOOL Create(CWnd* parent, UINT id, CCreateContext* context);
    // Layer: paints the view (a CPaintDC, WM_ERASEBKGND, OnPrepareDC, OnDraw).
    virtual void OnPaint();

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnSize(UINT type, int cx, int cy) { (void)type, (void)cx, (void)cy; }
    // The base fills the view with the window colour; TRUE: erased.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnContextMenu(CWnd* wnd, POINT screenPoint) { (void)wnd, (void)screenPoint; }
    // nFlags: bit 14 set for a repeated key.
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) { (void)key, (void)repeat, (void)flags; }
    // TRUE when the wheel was handled.
    virtual BOOL OnMouseWheel(UINT flags, short delta, POINT screenPoint);
    bool widgetEvent(QObject* watched, QEvent* event) override;

private:
    friend class CDocument;
    CDocument* document_ = nullptr;
    CFrameWnd* frame_ = nullptr;
    bool destroyed_ = false;
};

// A view with scroll bars over a total size, or scaled to fit its window.
class CScrollView : public CView {
public:
    CScrollView();
    ~CScrollView() override;

    // Mapping mode MM_TEXT only; page and line sizes 0 take a tenth of the total (page) and a
    // hundredth (line).
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{}, SIZE line = SIZE{});
    // Drawing of `size` logical units is scaled to the client area; no scroll bars.
    void SetScaleToFitSize(SIZE size);
    SIZE GetTotalSize() const { return total_; }
    POINT GetScrollPosition() const;
    void ScrollToPosition(POINT position);

    void OnPrepareDC(CDC* dc) override;
    BOOL Create(CWnd* parent, UINT id, CCreateContext* context) override;

protected:
    // Scrolls by three lines per wheel step (vertically; horizontally without a vertical bar).
    BOOL OnMouseWheel(UINT flags, short delta, POINT screenPoint) override;
    bool widgetEvent(QObject* watched, QEvent* event) override;

private:
    // Tests read the state through a peer of their own.
    friend struct PlatformPeer;

    void updateBars();
    SIZE total_;
    SIZE page_;
    SIZE line_;
    bool scaleToFit_ = false;
    struct Bars;
    Bars* bars_ = nullptr;
};
