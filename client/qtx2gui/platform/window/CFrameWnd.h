#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <QRect>

#include <memory>
#include <string>
#include <vector>

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMDIChildWnd;
class CMenu;
class CStatusBar;
class CToolBar;
class CView;
class QMdiArea;

// What a frame's WM_CREATE carries (CREATESTRUCT::lpCreateParams) when it shows a document.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    DWORD style = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Bar alignment and styles (EnableDocking, CToolBar).
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81D;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;  // 59392

inline constexpr UINT ID_WINDOW_NEW = 57648;
inline constexpr UINT ID_WINDOW_CASCADE = 57650;
inline constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
inline constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;  // the Window menu's list of windows

// A frame window: a Qt main window with a menu bar, accelerators, docking toolbars and a status
// bar, loaded from a frame resource (Resources.h). Commands reaching the frame enter OnCommand,
// then the route (OnCmdMsg): the active view, its document, the frame, the application. The
// frame's bars are updated through that route when the event loop goes idle (about every
// 100 ms; AfxRunIdleUpdate runs the pass at once). A frame deletes itself after its window is
// destroyed (after the running handler), so frames are made with new.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the window: the menu, accelerators, icon and title of the resource, then WM_CREATE
    // (OnCreate; -1 fails and destroys the window). FALSE on failure.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL DestroyWindow() override;

    virtual void RecalcLayout(BOOL notify = TRUE);
    void EnableDocking(DWORD alignment);
    // Docks the bar at the top (or AFX_IDW_DOCKBAR_BOTTOM), after the bars docked before it.
    void DockControlBar(CToolBar* bar, UINT dockBarId = AFX_IDW_DOCKBAR_TOP);
    void ShowControlBar(CWnd* bar, BOOL show, BOOL delay = FALSE);
    // The toolbar or status bar with that control id, or null.
    CWnd* GetControlBar(UINT id) const;
    // The toolbars' layout (places, order, visibility) as one binary value of the profile
    // section; a missing or unreadable value keeps the current layout.
    void LoadBarState(const std::string& section);
    void SaveBarState(const std::string& section) const;

    virtual CView* GetActiveView() const { return activeView_; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument() const;
    // Text in the status bar's message pane (pane 0).
    void SetMessageText(const std::string& text);
    void SetMessageText(UINT stringId);
    CStatusBar* GetMessageBar() const;
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title);
    // Sets the caption: the title, with the active document's title added (FWS_ADDTOTITLE).
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    // Sends WM_INITIALUPDATE to the frame's views, shows and activates the frame.
    virtual void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    // The menu the frame shows.
    CMenu* GetFrameMenu() const { return menu_; }

    BOOL OnCmdMsg(UINT id, CmdRequest& request) override;
    // The update of `ui` along the route; without an update handler the item is enabled when a
    // command handler exists, else disabled when `disableIfNoHandler`.
    void updateRoute(CCmdUI* ui, bool disableIfNoHandler);
    // Updates this frame's toolbars and status bar (the idle pass).
    virtual void OnIdleUpdateCmdUI();
    // Layer: a toolbar button's fly-by prompt and its end.
    void showPrompt(UINT id);
    void endPrompt();

    // Layer: the frame's own part of the route (its handlers, bar and built-in commands).
    BOOL routeSelf(UINT id, CmdRequest& request);

protected:
    virtual int OnCreate(LPCREATESTRUCT cs);
    // Makes the view of the context (CCreateContext); the base does it for documents.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    virtual void OnClose();
    virtual void OnSize(UINT type, int cx, int cy) { (void)type, (void)cx, (void)cy; }
    // The base updates the popup's entries along the route (disabling those without handler).
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool widgetEvent(QObject* watched, QEvent* event) override;
    // Layer: makes the window widget (a QMainWindow).
    virtual QWidget* createFrameWidget(CWnd* parent);
    void setFrameMenu(CMenu* menu);
    CMenu* ownMenuOrNull() const { return ownMenu_.get(); }
    void setAutoDelete(bool on) { autoDelete_ = on; }
    bool destroying() const { return destroying_; }

private:
    friend class CDocTemplate;
    void buildAccelerators(UINT resourceId);
    std::string title_;
    DWORD style_ = 0;
    CView* activeView_ = nullptr;
    CMenu* menu_ = nullptr;  // shown
    std::unique_ptr<CMenu> ownMenu_;  // of the frame resource
    bool autoDelete_ = true;
    bool destroying_ = false;
    std::string savedMessage_;
    bool prompting_ = false;
};

// The MDI main window: a Qt main window around an MDI area. It shows its own menu while no
// document window is open and the active child's template menu while one is, handles
// Window > New Window (57648), Cascade (57650), Tile (57651) and the window list, and routes
// commands to the active child first.
class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    // Destroys the child windows first.
    BOOL DestroyWindow() override;
    CMDIChildWnd* MDIGetActive() const { return active_; }
    void MDIActivate(CMDIChildWnd* child);
    std::vector<CMDIChildWnd*> children() const { return children_; }
    void MDICascade();
    void MDITile();
    CDocument* GetActiveDocument() const override;
    CView* GetActiveView() const override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    BOOL OnCmdMsg(UINT id, CmdRequest& request) override;
    void OnIdleUpdateCmdUI() override;

    // Layer: the MDI area, and the children's lives.
    QMdiArea* mdiArea() const { return area_; }
    // The platform's MDI placement of the n-th cascaded window (from 0): three quarters of the client
    // area, moved down and right by one caption per window, starting again at the top left where the
    // window would leave the client area. Empty before the client area has a size.
    QRect cascadeGeometry(int n) const;
    void childCreated(CMDIChildWnd* child);
    void childGone(CMDIChildWnd* child);
    void childActivated(CMDIChildWnd* child);

protected:
    void OnClose() override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    QWidget* createFrameWidget(CWnd* parent) override;

private:
    void updateMenu();
    void onWindowNew();
    QMdiArea* area_ = nullptr;
    std::vector<CMDIChildWnd*> children_;
    CMDIChildWnd* active_ = nullptr;
};

// An MDI child window holding its view, with its own WM_CREATE and handlers and its own bars.
// Titled by its document (":1", ":2" while the document has several windows).
class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    BOOL DestroyWindow() override;
    CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    void MDIActivate();
    void OnUpdateFrameTitle(BOOL addToTitle) override;
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible) override;
    BOOL OnCmdMsg(UINT id, CmdRequest& request) override;
    // Layer: the view, document and frame part of the route (no main frame, no application).
    BOOL routeChild(UINT id, CmdRequest& request);
    // Layer: the caption's window number (0: none).
    void setWindowNumber(int number);
    QWidget* subWindow() const;

protected:
    QWidget* createFrameWidget(CWnd* parent) override;
    bool widgetEvent(QObject* watched, QEvent* event) override;

private:
    CMDIFrameWnd* mdiFrame_ = nullptr;
    int windowNumber_ = 0;
    struct Shell;
    std::unique_ptr<Shell> shell_;
};

// Runs the idle update of every frame now.
void AfxRunIdleUpdate();
