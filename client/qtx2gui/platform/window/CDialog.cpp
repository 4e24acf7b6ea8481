/*
 * Builds a dialog from a template and runs it modally, in a nested event loop inside DoModal, or
 * modeless through Create. Both use createWindow, which sends WM_INITDIALOG once the controls
 * exist; the default handler then calls UpdateData(FALSE). OK and Cancel clicks reach EndDialog,
 * which records the result, hides the window and stops the loop, after which DoModal destroys the
 * window.
 */
#include "qtx2gui/platform/window/CDialog.h"

#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/LayerDialog.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog()
{
    if (loop_ != nullptr)
        loop_->exit();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

LayerDialog* CDialog::dialogWidget() const
{
    return dynamic_cast<LayerDialog*>(widget());
}

void CDialog::buildWindow(QWidget* dialog)
{
    BuildDialogTemplate(templateId_, dialog);
}

// The order matters: the controls are built, attached and wrapped before WM_INITDIALOG, whose
// handler may already use them. A child cannot shrink below its template size and has no title. A
// second window is refused while one exists.
BOOL CDialog::createWindow(QWidget* parentWidget, bool child)
{
    if (GetSafeHwnd() != nullptr)
        return FALSE;
    auto* dialog = new LayerDialog(this, parentWidget, child);
    buildWindow(dialog);
    if (child) {
        dialog->setMinimumSize(dialog->size());
        dialog->setWindowTitle(QString());
    }
    attach(dialog);
    wrapItems();
    SendMessage(WM_INITDIALOG, 0, 0);
    return TRUE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    if (GetSafeHwnd() == nullptr)
        return FALSE;
    CDataExchange dx(this, saveAndValidate != FALSE);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control == nullptr || control->widget() == nullptr)
        return;
    control->SetFocus();
    // Selects the whole text, so typing replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(control->widget()))
        edit->selectAll();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base class goes first; when it handles the command, the OK and Cancel defaults are
    // skipped.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::OnOK()
{
    // When the exchange fails, the dialog stays open.
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

INT_PTR CDialog::DoModal()
{
    CWnd* owner = parent_ != nullptr ? parent_ : AfxGetMainWnd();
    QWidget* ownerWidget = owner != nullptr ? owner->widget() : nullptr;
    modal_ = true;
    ended_ = false;
    // The answer if the loop ends without EndDialog.
    result_ = IDCANCEL;
    if (!createWindow(ownerWidget, false)) {
        modal_ = false;
        return -1;
    }
    // OnInitDialog may already have called EndDialog; the dialog is then never shown.
    if (!ended_ && GetSafeHwnd() != nullptr) {
        QPointer<QWidget> w = widget();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->activateWindow();
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    // Copied before DestroyWindow, so handlers running there cannot change the answer.
    const int result = result_;
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    modal_ = false;
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    templateId_ = templateId;
    parent_ = parent;
    // Not modal, so EndDialog merely hides the window; it exists until destroyed.
    modal_ = false;
    // Without a parent the main window owns the dialog, so that its posts reach the main route.
    CWnd* owner = parent != nullptr ? parent : AfxGetMainWnd();
    return createWindow(owner != nullptr ? owner->widget() : nullptr, false);
}

void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    if (widget() != nullptr)
        widget()->hide();
    if (modal_ && loop_ != nullptr)
        loop_->exit();
}
