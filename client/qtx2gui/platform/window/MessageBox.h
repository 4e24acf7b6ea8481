#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <functional>
#include <string>

class CWnd;

struct MessageBoxRequest {
    CWnd* owner = nullptr;  // null: no owner window
    std::string text;
    std::string caption;
    UINT type = MB_OK;  // buttons | icon | default button
};

// Every message box of the program and every beep pass through these two: the modal Qt box (showModalBox) and
// the desktop's beep. They are defined in a file of their own (MessageBoxAnswer.cpp): a program that links
// definitions of its own has its boxes answered, and its beeps sounded, as those do.
// The button pressed: IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, IDABORT or IDIGNORE.
int answerMessageBox(const MessageBoxRequest& request);
void soundMessageBeep(UINT type);

// The modal Qt message box: the button pressed (closing the box counts as Cancel where there is
// one, else as the only button).
int showModalBox(const MessageBoxRequest& request);

// The application's name: the caption of AfxMessageBox and of the program's own boxes.
void AfxSetAppName(const std::string& name);
std::string AfxGetAppName();  // "QTX2_GUI" until set

// A modal message box; the result is the button pressed (closing the box counts as Cancel
// where there is one, else as the only button).
int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, UINT type = MB_OK);
// The same with the application's name as caption and the main window as owner.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
// The text of a string-table entry ("" when there is none).
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
BOOL MessageBeep(UINT type);
// Closes every open box that shows `text`, as its Cancel (or only) button would: the MessageBox
// call that shows it returns. For a message that something later made untrue. Returns how many
// boxes were closed. GUI thread.
int CloseMessageBoxes(const std::string& text);

// The window that owns boxes shown without an explicit owner (the main frame once it exists).
void AfxSetMainWnd(CWnd* wnd);
CWnd* AfxGetMainWnd();
// The innermost modal dialog or sheet on show (the owner of a modal box that is up), or null: the owner of a
// box that answers what the user did in it. GUI thread.
CWnd* AfxGetModalWnd();
