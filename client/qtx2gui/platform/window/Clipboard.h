#pragma once

#include <string>

// The system clipboard's text (UTF-8); empty when it holds none.
std::string GetClipboardText();
void SetClipboardText(const std::string& text);
