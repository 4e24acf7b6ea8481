#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWnd;
class QAction;
class QMenu;

inline constexpr UINT WM_INITMENUPOPUP = 0x0117;  // wParam: CMenu* of the popup, lParam: its index

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MENU_NOT_FOUND = 0xFFFFFFFFu;

inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_VERTICAL = 0x0040;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// One entry of a tracked popup, as its request shows it.
struct PopupItem {
    UINT id = 0;  // 0 for separators and submenus
    std::string text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::vector<PopupItem> items;  // a submenu's entries
};
// A popup about to be tracked: its owner, the screen point, the flags, the rectangle it must
// leave uncovered (when `hasExclude`), and its entries after the owner's update.
struct PopupRequest {
    CWnd* owner = nullptr;
    int x = 0;
    int y = 0;
    UINT flags = 0;
    bool hasExclude = false;
    RECT exclude;
    std::vector<PopupItem> items;
};
// Every tracked popup of the program chooses its command here (0: none): the user chooses in the Qt popup
// (showPopupMenu). It is defined in a file of its own (PopupMenuAnswer.cpp): a program that links a definition
// of its own has its popups answered as that does. Only an enabled entry of the popup counts.
UINT answerPopupMenu(const PopupRequest& request, QMenu* popup);
// The Qt popup at the request's point: the command chosen, 0 for none.
UINT showPopupMenu(const PopupRequest& request, QMenu* popup);

// A menu: a menu bar's popups (LoadMenu of a menu resource) or a popup. Commands chosen from a
// menu bar go to the window that holds it; a popup's entries are updated by its owner
// (WM_INITMENUPOPUP, frames route CCmdUI updates) just before it opens.
class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // The popups of menu resource `id` (Resources.h); FALSE when there is none.
    BOOL LoadMenu(UINT id);
    BOOL CreatePopupMenu();
    BOOL AppendMenu(UINT flags, UINT id = 0, const std::string& text = std::string());
    BOOL DestroyMenu();

    // The submenu at `pos`, owned by this menu; null when the entry is no popup.
    CMenu* GetSubMenu(int pos) const;
    int GetMenuItemCount() const;
    // The command at `pos`; 0 for a separator, MENU_NOT_FOUND for a popup or a bad position.
    UINT GetMenuItemID(int pos) const;
    std::string GetMenuString(UINT item, UINT flags) const;
    // MF_BYCOMMAND finds the command in this menu and its submenus.
    BOOL DeleteMenu(UINT item, UINT flags);
    // The previous state (MF_GRAYED | MF_DISABLED when disabled, MF_CHECKED when checked), or
    // MENU_NOT_FOUND.
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;

    // Shows this popup at the screen point (x, y) for `owner`, which first gets WM_INITMENUPOPUP.
    // With TPM_RETURNCMD the chosen command is returned (0: none); otherwise it is posted as
    // WM_COMMAND to the owner and the result is TRUE when one was chosen. `exclude` is a screen
    // rectangle the popup leaves uncovered.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude = nullptr);

    // Layer: the Qt menu (the popups of a bar as submenus), wrapping an existing one, the
    // window that receives the commands and updates, and the popup's entries.
    explicit CMenu(QMenu* menu);
    QMenu* menu() const { return menu_; }
    void setOwner(CWnd* owner);
    // Layer: the entries of a menu shown as a menu bar send their commands to the owner
    // (dispatchMenuCommand) when chosen.
    void connectCommands();
    std::vector<PopupItem> items() const;

private:
    QMenu* find(UINT item, UINT flags, int* index) const;

    QMenu* menu_ = nullptr;
    bool owned_ = false;
    mutable std::map<const QMenu*, std::unique_ptr<CMenu>> subMenus_;
};

// Layer: the command id of a menu entry (0: none).
UINT commandIdOf(const QAction* action);
// Layer: sends WM_INITMENUPOPUP for `popup` to its owner window (set by CMenu::setOwner).
void initMenuPopup(QMenu* popup);
// Layer: a command chosen from a menu bar held by `owner`: to the owner when it handles the
// command, else (dialogs) along the main frame's route. Posted, so it runs after the menu closed.
void dispatchMenuCommand(CWnd* owner, UINT id);
