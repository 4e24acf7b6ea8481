#pragma once

#include "qtx2gui/platform/window/CCmdTarget.h"
#include "qtx2gui/platform/window/WinTypes.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class CCmdUI;
class CFont;
class CMenu;
class QEvent;
class QObject;
class QWidget;
class WindowBridge;

// A window of the program. The C++ object and its window have separate lives: the object exists
// before its window is created and after it is destroyed (and may get a new one). Messages are
// numbered with two parameters; everything a window receives - commands, control notifications,
// timers, posted messages - passes through WindowProc on the GUI thread.
//
// Handlers are found in this order: a handler registered for the message number (onMessage),
// then the virtual handlers (OnCommand, OnNotify, OnTimer, OnDestroy, ...). OnCommand routes the
// command (OnCmdMsg): a plain window looks up the handlers registered with onCommand /
// onControl by control id and notification code; frames and views route further.
// Registering again for the same key replaces the earlier handler, so a derived class overrides
// what its base registered.
//
// Texts are UTF-8 std::string. Everything except PostMessage runs on the GUI thread.
class CWnd : public CCmdTarget {
public:
    CWnd();
    virtual ~CWnd();

    // Handle of the window; null without one. Safe to read from any thread.
    HWND GetSafeHwnd() const { return hwnd_.load(std::memory_order_acquire); }
    // The window object of a live handle, or null. GUI thread.
    static CWnd* FromHandle(HWND h);

    // Queues the message for the window; the GUI thread delivers posted messages in the order
    // they were posted, after the message it is handling. Any thread. FALSE without a window;
    // a message whose window is gone by the time it is delivered is dropped.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Runs the message through WindowProc now. From another thread the call waits for the GUI
    // thread. Returns 0 without a window.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Window text, enabling, visibility, focus.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL enable = TRUE);  // returns TRUE when the window was disabled before
    BOOL IsWindowEnabled() const;
    // Returns TRUE when the window was visible before. SW_SHOWNA and SW_SHOWNOACTIVATE show the
    // window, or bring a visible one to the front, without taking the activation from the window
    // that has it (an open menu stays open).
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    // Returns the window that had the focus. A window of style WS_EX_NOACTIVATE takes none.
    CWnd* SetFocus();
    // Extended styles of a top-level window: WS_EX_TOOLWINDOW makes it a tool window, which opens
    // over its owner without closing the owner's open menus; WS_EX_NOACTIVATE makes it show without
    // activation and never take the focus (a status window the user only reads). FALSE without a
    // top-level window.
    BOOL ModifyStyleEx(DWORD remove, DWORD add);
    DWORD GetExStyle() const { return exStyle_; }
    static CWnd* GetFocus();
    void SetForegroundWindow();
    // A message box owned by this window; an empty caption is the application's name.
    int MessageBox(const std::string& text, const std::string& caption = std::string(), UINT type = MB_OK);
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    // The window's font (owned by the window object; valid until the next call or the object's
    // end). Null without a window.
    CFont* GetFont() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE)
    {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
    }

    // Child controls by numeric id.
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // Makes this object the window object of the dialog item `id` of `parent`.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // The same for any widget (layer use: dialogs built from layouts, custom controls).
    BOOL SubclassWidget(QWidget* widget);

    // The window that receives this window's notifications: for a control the dialog, page or
    // frame that holds it; for a top-level window its owner. Null when there is none.
    CWnd* GetParent() const;
    CWnd* GetOwner() const { return GetParent(); }
    CWnd* GetTopLevelParent() const;

    // Timers: WM_TIMER with the id every `elapseMs` until killed. Returns the id, 0 without a
    // window. Setting an existing id restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // Destroys the window (WM_DESTROY to it and to every window object it contains first); the
    // object lives on. FALSE without a window.
    virtual BOOL DestroyWindow();

    // Message-map entries (commands and update handlers: CCmdTarget).
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    using NotifyHandler = std::function<void(NMHDR*, LRESULT*)>;
    void onMessage(UINT message, MessageHandler handler);
    void onNotify(UINT id, int code, NotifyHandler handler);
    // Runs the update handler for ui->m_nID along this window's route (OnCmdMsg); FALSE when
    // there is none.
    BOOL updateCommandUI(CCmdUI* ui);

    // Client and screen coordinates.
    void ClientToScreen(POINT* point) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;

    // A menu bar on this window (dialogs and sheets; frames have their own). Its commands go
    // to this window when it handles them, else along the main frame's route. The menu must
    // outlive the window or be replaced first; null removes the bar.
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const { return menu_; }
    void DrawMenuBar() {}

    // The layer's access to the widget; null without a window.
    QWidget* widget() const { return widget_; }
    // True for the controls (edits, buttons, lists...); their notifications go to GetParent.
    bool isControl() const { return control_; }

protected:
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnDestroy();
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);

    // Sends WM_COMMAND with MAKEWPARAM(id, code) to GetParent (controls only).
    void notifyParent(UINT code);
    // Sends WM_NOTIFY with this control's id to GetParent; the header's sender fields are filled.
    LRESULT notifyParent(NMHDR* header);

    // Makes `w` this object's window (registers a handle). The widget must not belong to another
    // object. Derived controls hook their widget's signals in attached().
    void attach(QWidget* w);
    // Forgets the window without destroying it (the widget is left to its owner).
    void detach();
    virtual void attached() {}
    virtual void detaching() {}
    // Events of the window's widget (and its focus proxy) before the widget sees them; true
    // eats the event. The base turns focus changes into WM_SETFOCUS / WM_KILLFOCUS.
    virtual bool widgetEvent(QObject* watched, QEvent* event);
    void setControl(bool isControl) { control_ = isControl; }
    // The context object of the window's signal connections (cut when the window goes).
    QObject* bridge() const;
    // Gives every widget with a control id inside this window (not inside a window of another
    // dialog or page) a window object, so that its notifications reach this window even when
    // no code asked for the item.
    void wrapItems();
    // The WM_COMMAND notification codes a control sends when it gains or loses the focus (0 =
    // none).
    virtual UINT focusNotification(bool gained) const;

private:
    friend class WindowBridge;
    friend class WindowRegistry;
    void destroyTree(bool deleteWidget);

    std::atomic<HWND> hwnd_{nullptr};
    QWidget* widget_ = nullptr;
    std::unique_ptr<WindowBridge> bridge_;
    bool control_ = false;
    std::map<UINT, MessageHandler> messages_;
    std::map<std::pair<UINT, int>, NotifyHandler> notifies_;
    CMenu* menu_ = nullptr;
    mutable std::map<const QWidget*, std::unique_ptr<CWnd>> items_;  // wrappers this window made
    bool focused_ = false;
    DWORD exStyle_ = 0;
    mutable std::unique_ptr<CFont> font_;
};

// Posts to a window by handle; any thread; FALSE when the handle names no live window.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
