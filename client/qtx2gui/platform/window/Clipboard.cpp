/*
 * Passes UTF-8 text to and from Qt's clipboard; without a clipboard object, reading gives an empty
 * string and writing does nothing.
 */
#include "qtx2gui/platform/window/Clipboard.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QClipboard>
#include <QGuiApplication>

std::string GetClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? fromQ(clipboard->text()) : std::string();
}

void SetClipboardText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(toQ(text));
}
