/*
 * Helpers that restrict an edit to digits and report a refused save, both coping with a null
 * window.
 */
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"

#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void setDigitsOnly(CWnd* dialog, int id)
{
    // A missing control or one that is not a QLineEdit is silently left alone. The edit is the
    // validator's parent, so Qt deletes both together.
    CWnd* item = dialog != nullptr ? dialog->GetDlgItem(id) : nullptr;
    if (auto* edit = item != nullptr ? qobject_cast<QLineEdit*>(item->widget()) : nullptr)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void showSaveRefused(CWnd* owner, const std::string& section)
{
    const std::string text = "Unable to save the settings (section " + section + ").";
    if (owner != nullptr)
        owner->MessageBox(text, std::string(), MB_OK | MB_ICONWARNING);
    else
        MessageBox(nullptr, text, AfxGetAppName(), MB_OK | MB_ICONWARNING);
}
