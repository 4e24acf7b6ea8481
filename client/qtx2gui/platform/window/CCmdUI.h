#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>

class CWnd;

// The object an update handler gets to set the state of a user-interface item (a menu item, a
// tool button, a status-bar pane) for a command id. The item's owner supplies the behaviour.
class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE) { (void)on; }
    virtual void SetCheck(int check = 1) { (void)check; }
    // A radio mark (menu items) or a pressed look (tool buttons).
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const std::string& text) { (void)text; }

    UINT m_nID = 0;  // the command id
    bool m_bEnableChanged = false;  // set by Enable of menu items and buttons
    UINT m_nIndex = 0;  // the item's index in its owner
    CWnd* m_pOther = nullptr;  // the owner (the status bar for panes, the bar for buttons)
};
