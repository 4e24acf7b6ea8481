/*
 * Ties the list manager page and the point editor page into one sheet over a shared
 * IOPtEditorData, which the sheet owns and both pages reach through a plain pointer. The
 * constructors create data, pages and command handlers; OnInitDialog() later adds the menu and
 * loads the standard configuration. Menu commands go to the manager page, and OK and Apply both
 * run applyChanges(), which sends pending changes before the sheet may close.
 */
#include "qtx2gui/source/pnpconfig/CIOPtEditorPropertySheet.h"

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/source/pnpconfig/CIOPtListEditorPage.h"
#include "qtx2gui/source/pnpconfig/CIOPtListMngrPage.h"
#include "qtx2gui/source/pnpconfig/IOPtEditorIds.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include "libpnp/source/QTXIOPtList.h"

CIOPtEditorPropertySheet::CIOPtEditorPropertySheet()
    : CIOPtEditorPropertySheet(std::string(CAPTION), nullptr, 0)
{}

CIOPtEditorPropertySheet::CIOPtEditorPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    addPages();
}

CIOPtEditorPropertySheet::CIOPtEditorPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    addPages();
}

CIOPtEditorPropertySheet::~CIOPtEditorPropertySheet()
{
    // The window is taken down first, while the pages it shows still exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    // The pages go before the base sheet, which must not reach them any more.
    RemovePage(p_editorPage_.get());
    RemovePage(p_mngrPage_.get());
}

void CIOPtEditorPropertySheet::addPages()
{
    registerIOPtEditorResources();
    // The data must exist before the pages that point to it. It is also declared before them, so
    // it is destroyed after them.
    p_data_ = std::make_unique<IOPtEditorData>();
    p_mngrPage_ = std::make_unique<CIOPtListMngrPage>(p_data_.get());
    p_editorPage_ = std::make_unique<CIOPtListEditorPage>(p_data_.get());
    AddPage(p_mngrPage_.get());
    AddPage(p_editorPage_.get());
    registerHandlers();
}

void CIOPtEditorPropertySheet::registerHandlers()
{
    onCommand(ID_IOPT_FILE_NEW, [this] { p_mngrPage_->newList(); });
    onCommand(ID_IOPT_FILE_OPEN, [this] { onFileOpen(); });
    onCommand(ID_IOPT_FILE_SAVE_AS, [this] { onFileSaveAs(); });
    // Exit posts the cancel command, so the sheet closes by the same route as Cancel, after this
    // handler has returned.
    onCommand(ID_IOPT_FILE_EXIT, [this] { PostMessage(WM_COMMAND, IDCANCEL, 0); });
    onCommand(IDOK, [this] { applyChanges(true); });
    onCommand(ID_APPLY_NOW, [this] { applyChanges(false); });
}

BOOL CIOPtEditorPropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    DrawMenuBar();
    // A menu that already has items is used again; if loading fails, the sheet opens without a
    // menu bar.
    if (menu_.GetMenuItemCount() > 0 || menu_.LoadMenu(IDR_IOPT_EDITOR_MENU))
        SetMenu(&menu_);
    loadStdCfg();
    return result;
}

void CIOPtEditorPropertySheet::loadStdCfg()
{
    try {
        Persistent record;
        record.loadProperties("StdCfg");
        if (Properties* p_props = record.peekProperties(); p_props != nullptr)
            p_data_->stdCfg.fromProps(p_props);
    } catch (const std::exception&) {
        // A missing or unreadable section leaves the defaults.
    }
}

void CIOPtEditorPropertySheet::applyChanges(bool close)
{
    // Input still sitting in the controls of the visible page is fetched before the changes are
    // judged.
    if (CPropertyPage* p_page = GetActivePage(); p_page != nullptr)
        p_page->UpdateData(TRUE);
    if (p_mngrPage_->isModified()) {
        // A failed update returns before the flags are cleared and before the sheet can close, so
        // the user can try again.
        if (!p_mngrPage_->updateReceiver())
            return;
        p_mngrPage_->setModified(FALSE);
        p_editorPage_->setModified(FALSE);
    }
    if (close)
        EndDialog(IDOK);
}

void CIOPtEditorPropertySheet::onFileOpen()
{
    CFileDialog dialog(TRUE, "csv", std::string(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FILE_FILTER, this);
    if (dialog.DoModal() == IDOK)
        p_mngrPage_->importList(dialog.GetPathName());
}

void CIOPtEditorPropertySheet::onFileSaveAs()
{
    // Without a list there is nothing to write, and the dialog below takes its suggested file name
    // from it.
    if (p_data_->p_list == nullptr)
        return;
    CFileDialog dialog(FALSE, "csv", p_data_->p_list->getName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       FILE_FILTER, this);
    if (dialog.DoModal() == IDOK)
        p_mngrPage_->exportList(dialog.GetPathName());
}
