/*
 * Shows modal message boxes and keeps the application name and main window they default to. The
 * AfxMessageBox overloads fill in owner and caption and call MessageBox, which hands a request to
 * answerMessageBox; showModalBox is the Qt implementation behind it. Boxes inside exec() are
 * listed in openBoxes(), so that CloseMessageBoxes can end them from code running in the nested
 * event loop. The function-local statics behind this state have no lock.
 */
#include "qtx2gui/platform/window/MessageBox.h"

#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/platform/window/CWnd.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/platform/window/WindowRegistry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

std::string& appName()
{
    static std::string name = "QTX2_GUI";
    return name;
}
CWnd*& mainWnd()
{
    static CWnd* wnd = nullptr;
    return wnd;
}

// The Qt boxes on show, innermost last (GUI thread only).
std::vector<QMessageBox*>& openBoxes()
{
    static std::vector<QMessageBox*> boxes;
    return boxes;
}

}  // namespace

int showModalBox(const MessageBoxRequest& r)
{
    QWidget* parent = r.owner != nullptr ? r.owner->widget() : nullptr;
    QMessageBox box(parent);
    box.setWindowTitle(toQ(r.caption));
    box.setText(toQ(r.text));
    // Markup in the text is shown literally instead of being guessed to be rich text.
    box.setTextFormat(Qt::PlainText);
    switch (r.type & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        const char* label;
        QMessageBox::ButtonRole role;
        int result;
    };
    // Choices and buttons are parallel: buttons[i] gives choices[i].result, so both keep the same
    // order.
    std::vector<Choice> choices;
    switch (r.type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{"OK", QMessageBox::AcceptRole, IDOK}, {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{"&Abort", QMessageBox::RejectRole, IDABORT},
                   {"&Retry", QMessageBox::AcceptRole, IDRETRY},
                   {"&Ignore", QMessageBox::AcceptRole, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{"&Yes", QMessageBox::YesRole, IDYES},
                   {"&No", QMessageBox::NoRole, IDNO},
                   {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{"&Yes", QMessageBox::YesRole, IDYES}, {"&No", QMessageBox::NoRole, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{"&Retry", QMessageBox::AcceptRole, IDRETRY},
                   {"Cancel", QMessageBox::RejectRole, IDCANCEL}};
        break;
    // Any type value not listed above, as well as MB_OK, gets a single OK button.
    default:
        choices = {{"OK", QMessageBox::AcceptRole, IDOK}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : choices)
        buttons.push_back(box.addButton(QString::fromLatin1(c.label), c.role));
    const std::size_t def = (r.type & MB_DEFMASK) == MB_DEFBUTTON2   ? 1
                            : (r.type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2
                                                                     : 0;
    // The default is clamped to the buttons there are: MB_YESNO | MB_DEFBUTTON3 gives def 2, and
    // min(2, 1) picks button 1, No.
    box.setDefaultButton(buttons[std::min(def, buttons.size() - 1)]);
    // Closing the box: Cancel where there is one, else the only button.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].result == IDCANCEL || choices.size() == 1)
            box.setEscapeButton(buttons[i]);
    // The box lives on this stack frame, so its pointer may stay listed only while exec() runs.
    openBoxes().push_back(&box);
    box.exec();
    // Looked up by address, since the list also holds the boxes this one was opened over.
    openBoxes().erase(std::find(openBoxes().begin(), openBoxes().end(), &box));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return choices[i].result;
    // No button matches when the box ended without a click, as after reject(); Cancel is the
    // answer where it was offered.
    for (const Choice& c : choices)
        if (c.result == IDCANCEL)
            return IDCANCEL;
    return choices.front().result;
}

void AfxSetAppName(const std::string& name)
{
    appName() = name;
}
std::string AfxGetAppName()
{
    return appName();
}

void AfxSetMainWnd(CWnd* wnd)
{
    mainWnd() = wnd;
}
CWnd* AfxGetMainWnd()
{
    // A window set explicitly wins over the application object's m_pMainWnd; setting null brings
    // that fallback back.
    if (mainWnd() != nullptr)
        return mainWnd();
    const CWinApp* app = AfxGetApp();
    return app != nullptr ? app->m_pMainWnd : nullptr;
}

CWnd* AfxGetModalWnd()
{
    // The active modal widget may be a plain Qt box that the registry does not know, so the search
    // climbs its parents to the nearest registered window.
    for (QWidget* w = QApplication::activeModalWidget(); w != nullptr; w = w->parentWidget())
        if (CWnd* wnd = WindowRegistry::instance().find(w))
            return wnd;
    return nullptr;
}

int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type)
{
    return answerMessageBox(MessageBoxRequest{owner, text, caption, type});
}

int AfxMessageBox(const std::string& text, UINT type)
{
    CWnd* owner = AfxGetMainWnd();
    // A main window object without a handle has no window to own the box, so the box is shown
    // ownerless.
    if (owner != nullptr && owner->GetSafeHwnd() == nullptr)
        owner = nullptr;
    return MessageBox(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT stringId, UINT type)
{
    std::string text;
    // An unregistered id leaves the text empty, and the box is still shown.
    LoadString(stringId, text);
    return AfxMessageBox(text, type);
}

int CloseMessageBoxes(const std::string& text)
{
    const QString wanted = toQ(text);
    int closed = 0;
    // A copy is walked because a click can run handlers that change the list.
    const std::vector<QMessageBox*> boxes = openBoxes();
    for (QMessageBox* box : boxes) {
        // A box already closed stays listed until its exec() returns; the visibility test keeps it
        // from being closed and counted twice.
        if (box->text() != wanted || !box->isVisible())
            continue;
        // Clicking the escape button makes showModalBox find it as the clicked button and return
        // its result. The call returns once control is back in that box's event loop, not here.
        if (QAbstractButton* escape = box->escapeButton())
            escape->click();
        else
            box->reject();
        ++closed;
    }
    return closed;
}

BOOL MessageBeep(UINT type)
{
    soundMessageBeep(type);
    return TRUE;
}
