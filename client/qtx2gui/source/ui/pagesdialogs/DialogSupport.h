#pragma once

#include <string>

class CWnd;

// Small steps the tool dialogs share.

// The edit `id` of `dialog` takes digits only.
void setDigitsOnly(CWnd* dialog, int id);
// "Unable to save the settings (section %s)." with the warning icon: every dialog whose settings
// the store refuses tells so and stays open.
void showSaveRefused(CWnd* owner, const std::string& section);
