/*
 * Edits the options for naming and automatically saving measurement files, in the record obtained
 * from the connection manager. OnInitDialog loads the record into the controls, and the box
 * handlers then enable whatever depends on each box. The output columns have no control here: they
 * live in columns_, which the custom output dialog edits. OK and Apply share apply, which checks
 * the folder, asks the optional applyCheck_, saves, and posts a command to the parent or main
 * window.
 */
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "qtx2gui/source/ui/pagesdialogs/CCustomOutputDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/DialogSupport.h"
#include "qtx2gui/source/xfolderdlg/CXFolderDialog.h"

#include "ui_SaveFileDlg.h"

#include <climits>
#include <string>

QTX_DIALOG_TEMPLATE(CSaveFileDlg::IDD, Ui::SaveFileDlg)

namespace {

// The run number: the leading digits of the text (0 when there are none), at most INT_MAX.
int parseRun(const std::string& text)
{
    // The wider type holds one step past the limit: the value is at most INT_MAX before each
    // multiplication, so it cannot overflow. "12a3" gives 12 and "3000000000" gives INT_MAX.
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// A cleaned folder name; "." and ".." would name the folder above, so they count as no name.
std::string folderName(const std::string& typed)
{
    // The dots are tested after cleaning, so a name that cleaning reduces to "." or ".." is caught
    // too.
    std::string name = removeInvalidFileChars(typed);
    if (name == "." || name == "..")
        name.clear();
    return name;
}

// A clause as a sentence of its own: its first letter in upper case.
std::string asSentence(std::string clause)
{
    // Only the letters a to z are changed; an empty clause or another first character passes
    // through as it is.
    if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z')
        clause[0] = static_cast<char>(clause[0] - 'a' + 'A');
    return clause;
}

}  // namespace

CSaveFileDlg::CSaveFileDlg(CWnd* parent)
    : CDialog(IDD, parent), p_opts_(QTXMngr::getInstance()->getSaveFileOpts())
{
    onCommand(IDC_ENABLE_NAMING, [this] { OnEnableNaming(); });
    onCommand(IDC_ENABLE_AUTO_SAVE, [this] { OnEnableAutoSave(); });
    onCommand(IDC_CUSTOM_OUTPUT, [this] { OnCustomOutput(); });
    onCommand(IDC_BROWSE, [this] { OnBrowse(); });
    onCommand(IDC_OPTIONS, [this] { OnOptions(); });
    onCommand(IDC_OK, [this] { OnOK(); });
    onCommand(IDC_APPLY, [this] { apply(); });
    onCommand(IDC_CANCEL, [this] { OnCancel(); });
}

void CSaveFileDlg::enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

BOOL CSaveFileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    setDigitsOnly(this, IDC_RUN);
    // Without a record the controls stay unfilled, and apply answers false.
    if (p_opts_ == nullptr)
        return TRUE;
    p_opts_->load();
    for (int i = 0; i < SaveFileOpts::NUM_FOLDER_NAMES; ++i)
        SetDlgItemText(NAMING_EDITS[i], p_opts_->getFolderName(i));
    SetDlgItemText(IDC_RUN, std::to_string(p_opts_->getRun()));
    SetDlgItemText(IDC_FOLDER, p_opts_->getRootDir());
    const bool naming = p_opts_->isHeaderEnabled();
    CheckDlgButton(IDC_ENABLE_NAMING, naming ? BST_CHECKED : BST_UNCHECKED);
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(IDC_FILE_TYPE))) {
        type->ResetContent();
        type->AddString("CSV Files (*.csv)");
        type->SetCurSel(0);
    }
    // Auto-save depends on naming, so a stored auto-save without naming shows as unchecked.
    CheckDlgButton(IDC_ENABLE_AUTO_SAVE,
                   naming && p_opts_->isAutoSaveEnabled() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SEPARATE_FILES, p_opts_->isTriggersToSeparateFiles() ? BST_CHECKED : BST_UNCHECKED);
    enable(IDC_CUSTOM_OUTPUT, true);
    CheckDlgButton(IDC_CUSTOM_OUTPUT, p_opts_->isCustomTrackingOutputEnabled() ? BST_CHECKED : BST_UNCHECKED);

    int columns[SaveFileOpts::MAX_OUTPUT_OPTIONS] = {};
    const int n = p_opts_->getCustomOutputOptions(columns, SaveFileOpts::MAX_OUTPUT_OPTIONS);
    // A record without stored columns starts from the default quantities.
    if (n > 0)
        columns_.assign(columns, columns + n);
    else
        columns_.assign(DEFAULT_MEAS_QUANTITIES, DEFAULT_MEAS_QUANTITIES + NUM_DEFAULT_MEAS_QUANTITIES);

    // The controls start as their boxes say; the folder is chosen with Browse only.
    OnEnableNaming();
    // Called directly so that the Options button matches the custom output box from the start.
    OnCustomOutput();
    enable(IDC_FOLDER, false);
    enable(IDC_FILE_TYPE, false);
    return TRUE;
}

void CSaveFileDlg::OnEnableNaming()
{
    const bool naming = IsDlgButtonChecked(IDC_ENABLE_NAMING) == BST_CHECKED;
    for (int id : NAMING_EDITS)
        enable(id, naming);
    enable(IDC_RUN, naming);
    // Switching naming off also clears auto-save, and the handler is called directly so that the
    // folder and Browse controls follow the cleared box. Switching naming on does not bring
    // auto-save back.
    if (!naming) {
        CheckDlgButton(IDC_ENABLE_AUTO_SAVE, BST_UNCHECKED);
        OnEnableAutoSave();
    } else {
        enable(IDC_BROWSE, IsDlgButtonChecked(IDC_ENABLE_AUTO_SAVE) == BST_CHECKED);
    }
    enable(IDC_ENABLE_AUTO_SAVE, naming);
}

void CSaveFileDlg::OnEnableAutoSave()
{
    const bool autoSave = IsDlgButtonChecked(IDC_ENABLE_AUTO_SAVE) == BST_CHECKED;
    enable(IDC_FOLDER, autoSave);
    enable(IDC_BROWSE, autoSave);
    enable(IDC_FILE_TYPE, false);
}

void CSaveFileDlg::OnCustomOutput()
{
    enable(IDC_OPTIONS, IsDlgButtonChecked(IDC_CUSTOM_OUTPUT) == BST_CHECKED);
}

void CSaveFileDlg::OnBrowse()
{
    // The picker starts from the folder now shown, and Cancel keeps that folder.
    CXFolderDialog picker(GetDlgItemText(IDC_FOLDER), 0, nullptr);
    picker.setStyle(0);
    picker.setTitle("Select Auto-Save Folder");
    if (picker.DoModal() == IDOK)
        SetDlgItemText(IDC_FOLDER, picker.getPath());
}

void CSaveFileDlg::OnOptions()
{
    CCustomOutputDlg dlg(this);
    dlg.setAvailable(ALL_MEAS_QUANTITIES, NUM_MEAS_QUANTITIES);
    // For an empty list the pointer is a mere placeholder: the count passed is still 0, so no
    // quantity is chosen.
    dlg.setChosen(columns_.empty() ? ALL_MEAS_QUANTITIES : columns_.data(),
                  static_cast<int>(columns_.size()));
    dlg.setDefaults(DEFAULT_MEAS_QUANTITIES, NUM_DEFAULT_MEAS_QUANTITIES);
    // The new columns stay in this dialog until apply stores them, so leaving with Cancel drops
    // them.
    if (dlg.DoModal() == IDOK && dlg.isChanged()) {
        int chosen[CCustomOutputDlg::MAX_ENTRIES] = {};
        const int n = dlg.getChosen(chosen, CCustomOutputDlg::MAX_ENTRIES);
        columns_.assign(chosen, chosen + n);
    }
}

bool CSaveFileDlg::apply()
{
    if (p_opts_ == nullptr)
        return false;
    for (int i = 0; i < SaveFileOpts::NUM_FOLDER_NAMES; ++i)
        p_opts_->setFolderName(i, folderName(GetDlgItemText(NAMING_EDITS[i])));
    p_opts_->setRun(parseRun(GetDlgItemText(IDC_RUN)));
    const bool autoSave = IsDlgButtonChecked(IDC_ENABLE_AUTO_SAVE) == BST_CHECKED;
    const std::string folder = GetDlgItemText(IDC_FOLDER);
    // A folder was chosen and is refused for what it holds: the refusal names it, as a save that meets it does.
    std::string refusal;
    // With auto-save on, a folder is required. A folder text is also checked by isUsableRootDir
    // while auto-save is off, since it is stored in either case.
    if (autoSave && folder.empty())
        refusal = SaveFileOpts::ROOT_DIR_REFUSED;
    else if (!SaveFileOpts::isUsableRootDir(folder))
        refusal = asSentence(SaveFileOpts::rootDirRefusal(folder));
    if (!refusal.empty()) {
        MessageBox(refusal, std::string(), MB_OK | MB_ICONWARNING);
        // The focus goes to Browse, the control for choosing another folder.
        GotoDlgCtrl(GetDlgItem(IDC_BROWSE));
        return false;
    }
    // Nothing is stored before the question: a Cancel leaves the stored options as they were.
    if (applyCheck_ && !applyCheck_())
        return false;
    p_opts_->setRootDir(folder);
    p_opts_->setHeaderEnabled(IsDlgButtonChecked(IDC_ENABLE_NAMING) == BST_CHECKED);
    p_opts_->setAutoSaveEnabled(autoSave);
    p_opts_->setTriggersToSeparateFiles(IsDlgButtonChecked(IDC_SEPARATE_FILES) == BST_CHECKED);
    // Format 0 matches the single CSV entry of the file type list.
    p_opts_->setFileFmt(0);
    p_opts_->setCustomTrackingOutputEnabled(IsDlgButtonChecked(IDC_CUSTOM_OUTPUT) == BST_CHECKED);
    p_opts_->setCustomOutputOptions(columns_.empty() ? DEFAULT_MEAS_QUANTITIES : columns_.data(),
                                    static_cast<int>(columns_.size()));
    // A failed save ends here, so no window is told of an apply that did not happen.
    if (!p_opts_->save()) {
        showSaveRefused(this, p_opts_->getSection());
        return false;
    }
    // The parent is told when there is one, otherwise the main window. The message is posted, so
    // the receiver handles it after apply has moved on.
    CWnd* target = parentWnd() != nullptr ? parentWnd() : AfxGetMainWnd();
    if (target != nullptr)
        target->PostMessage(WM_COMMAND, ID_SCAN_SHEET_APPLIED, 0);
    return true;
}

void CSaveFileDlg::OnOK()
{
    // A refused apply leaves the dialog open with what the user typed.
    if (apply())
        EndDialog(IDOK);
}

void CSaveFileDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}
