#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>
#include <vector>

// The menus, toolbars and frames that the program declares as data, by resource id. Each
// subsystem registers its own at start-up; a later registration of an id replaces the earlier.

// A menu entry: a command (id and text, "&" marking the mnemonic and "\t" the accelerator
// text), a separator, or a popup with its entries.
struct MenuItemDef {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    UINT id = 0;
    std::string text;
    std::vector<MenuItemDef> items;

    static MenuItemDef command(UINT id, std::string text) { return {Command, id, std::move(text), {}}; }
    static MenuItemDef separator() { return {Separator, 0, {}, {}}; }
    static MenuItemDef popup(std::string text, std::vector<MenuItemDef> items)
    {
        return {Popup, 0, std::move(text), std::move(items)};
    }
};
// A menu resource: the popups of a menu bar (a context menu resource: its first popup is used).
void RegisterMenuResource(UINT id, std::vector<MenuItemDef> popups);
const std::vector<MenuItemDef>* FindMenuResource(UINT id);

// A toolbar resource: the button command ids in order (0: a separator) and an image file
// holding the 16 x 15 button images side by side, one per button (empty: the buttons show
// their tooltip text).
struct ToolBarDef {
    std::vector<UINT> buttons;
    std::string bitmap;
};
void RegisterToolBarResource(UINT id, ToolBarDef def);
const ToolBarDef* FindToolBarResource(UINT id);

// Accelerator modifiers.
inline constexpr UINT FSHIFT = 0x04;
inline constexpr UINT FCONTROL = 0x08;
inline constexpr UINT FALT = 0x10;
struct AccelDef {
    UINT modifiers = 0;  // FCONTROL | FSHIFT | FALT
    UINT key = 0;  // 'A'..'Z', '0'..'9' or a VK_ key
    UINT id = 0;  // the command
};
// A frame resource: title (empty: the string of the same id), icon file and accelerators. Its
// menu is the menu resource of the same id.
struct FrameDef {
    std::string title;
    std::string icon;
    std::vector<AccelDef> accelerators;
};
void RegisterFrameResource(UINT id, FrameDef def);
const FrameDef* FindFrameResource(UINT id);
