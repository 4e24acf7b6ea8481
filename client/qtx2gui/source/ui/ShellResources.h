#pragma once

// Registers the shell's menus, toolbars, frame resources and string-table entries with the window layer
// (once per process; later calls do nothing).
void registerShellResources();
