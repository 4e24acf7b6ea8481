#pragma once

#include "qtx2gui/platform/window/CWnd.h"

class CDataExchange;
class LayerDialog;
class QEventLoop;

// A dialog from a layout template (DialogTemplate.h).
//
// Modal: DoModal creates the window, runs OnInitDialog, shows it and runs a nested event loop
// (posted messages keep arriving) until EndDialog; then destroys the window and returns the
// result. Modeless: Create makes the window hidden and runs OnInitDialog; ShowWindow shows it;
// EndDialog hides it.
//
// Buttons IDOK and IDCANCEL (and Escape, Enter on the default button, the close box) reach
// OnOK and OnCancel unless a handler is registered for them.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);
    bool isModal() const { return modal_; }
    UINT templateId() const { return templateId_; }

    // Data exchange between the controls and the dialog's members; FALSE when a value was
    // refused (its message shown and its control focused).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Gives a control the focus (and selects an edit's text).
    void GotoDlgCtrl(CWnd* control);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Runs after the controls exist; TRUE lets the dialog give the first control the focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();  // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Makes the window: the layout in a LayerDialog under `parentWidget`; a child window (a
    // property page) when `child` is set. Sends WM_INITDIALOG.
    BOOL createWindow(QWidget* parentWidget, bool child);
    // Fills a new window; the base builds the template's layout.
    virtual void buildWindow(QWidget* dialog);
    LayerDialog* dialogWidget() const;
    CWnd* parentWnd() const { return parent_; }
    void setParentWnd(CWnd* parent) { parent_ = parent; }
    void setTemplateId(UINT id) { templateId_ = id; }

private:
    UINT templateId_;
    CWnd* parent_;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = IDCANCEL;
    QEventLoop* loop_ = nullptr;
};
