// The resource ids of the I/O point editor: its dialogs, its menu and the menu's commands.
#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

inline constexpr UINT IDD_IOPT_LIST_MNGR = 178;
inline constexpr UINT IDD_IOPT_LIST_EDITOR = 179;
inline constexpr UINT IDR_IOPT_EDITOR_MENU = 181;

inline constexpr UINT ID_IOPT_FILE_NEW = 32829;
inline constexpr UINT ID_IOPT_FILE_OPEN = 32830;
inline constexpr UINT ID_IOPT_FILE_SAVE_AS = 32832;
inline constexpr UINT ID_IOPT_FILE_EXIT = 32833;

// The main frame's connection commands, which the editor's menu carries and the list manager posts.
inline constexpr UINT ID_CONNECTION_NEW = 32771;
inline constexpr UINT ID_CONNECTION_CLOSE = 32772;
inline constexpr UINT ID_CONNECTION_OPEN = 32821;

// Registers menu 181 and the prompts of its commands (idempotent).
void registerIOPtEditorResources();
