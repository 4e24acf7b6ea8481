/*
 * Lets the user pick a folder by browsing, typing or choosing from a history, and checks the
 * answer before accepting it. Places and combo texts go through navigateTo to the view, whose
 * notifications bring path_ and the combo text into line. comboEdited_ marks a typed text that no
 * navigation has taken up yet, and OnOK decides by it whether the text or the selection counts.
 * DoModal gets its answer from answerFileDialog, either by running this window or by putting a
 * ready answer through OnOK in a hidden one.
 */
#include "qtx2gui/source/xfolderdlg/CXFolderDialog.h"

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DataExchange.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/ShellFolders.h"
#include "qtx2gui/source/regopts/Persistent.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const kHistorySection = "FolderHistory";
const char* const kHistoryPrefix = "Folder";
const char* const kViewSection = "XFolderDialog";
const char* const kViewValue = "ViewMode";

// Works on the text alone, without looking at the disk: "/a/b/../c/" becomes "/a/c". The size test
// keeps "/" itself.
std::string cleanPath(const fs::path& p)
{
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

bool isFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

QWidget* withId(QWidget* w, int id)
{
    w->setProperty(kCtrlIdProperty, id);
    return w;
}

}  // namespace

CXFolderDialog::CXFolderDialog(const std::string& initialFolder, DWORD, CWnd* parent)
    : CDialog(IDD, parent), initialFolder_(initialFolder)
{
    onControl(IDC_FOLDER_VIEW, CFolderView::FVN_SELCHANGE, [this] { onSelectionChanged(); });
    onControl(IDC_FOLDER_VIEW, CFolderView::FVN_FOLDERCHANGE, [this] { onFolderChanged(); });
    onControl(IDC_FOLDER_COMBO, CBN_SELENDOK, [this] { onComboSelEndOk(); });
    onControl(IDC_FOLDER_COMBO, CBN_KILLFOCUS, [this] { onComboKillFocus(); });
    onControl(IDC_FOLDER_COMBO, CBN_EDITCHANGE, [this] { comboEdited_ = true; });
    onControl(IDC_PLACES, LBN_SELCHANGE, [this] { onPlace(); });
    onControl(IDC_UP, BN_CLICKED, [this] { view_.goUp(); });
}

CXFolderDialog::~CXFolderDialog()
{
    // Saves the command id that listView_ remembered when OnDestroy let the list go.
    if (viewMode_ != -1) {
        Persistent record;
        record.setPlainSection(kViewSection);
        record.writeProfileInt(kViewValue, listView_.getRememberedMode());
    }
}

void CXFolderDialog::setViewMode(int mode, bool loadSaved)
{
    viewMode_ = mode;
    loadSavedMode_ = loadSaved;
}

// Doesn't check that the folder exists. "../x" seen from "/srv/data" gives "/srv/x", and "~x" is
// an ordinary name below the folder shown. An empty text stays empty so that OnOK can ask for a
// folder.
std::string CXFolderDialog::resolveFolder(const std::string& text, const std::string& shown)
{
    if (text.empty())
        return {};
    if (text[0] == '/')
        return cleanPath(text);
    // "~" alone drops one character, because substr(2) on a one-character text would throw.
    if (text == "~" || text.rfind("~/", 0) == 0)
        return cleanPath(fs::path(GetHomeFolder()) / text.substr(text.size() > 1 ? 2 : 1));
    return cleanPath(fs::path(shown.empty() ? GetHomeFolder() : shown) / text);
}

std::string CXFolderDialog::startFolder(const std::string& initial)
{
    if (initial.empty() || initial[0] != '/')
        return GetHomeFolder();
    fs::path p = fs::path(cleanPath(initial));
    // Climbs until a folder exists: "/srv/gone/sub" ends at "/srv" when "/srv/gone" is missing.
    // The root is its own parent, which ends the loop.
    while (!isFolder(p.string()) && p.has_parent_path() && p != p.parent_path())
        p = p.parent_path();
    return isFolder(p.string()) ? cleanPath(p) : GetHomeFolder();
}

void CXFolderDialog::buildWindow(QWidget* dialog)
{
    dialog->resize(640, 400);
    auto* lookIn = new QLabel(QStringLiteral("Look in:"), dialog);
    lookIn->setGeometry(10, 10, 60, 22);
    auto* current = new QLabel(dialog);
    current->setGeometry(72, 10, 480, 22);
    withId(current, IDC_LOOK_IN);
    auto* up = new QPushButton(QStringLiteral("Up"), dialog);
    up->setGeometry(560, 8, 70, 26);
    // A focused auto-default button would take Enter away from OK, so Up and Cancel have that
    // switched off.
    up->setAutoDefault(false);
    withId(up, IDC_UP);
    auto* places = new QListWidget(dialog);
    places->setGeometry(10, 42, 110, 290);
    withId(places, IDC_PLACES);
    auto* view = new QTreeWidget(dialog);
    view->setGeometry(130, 42, 500, 290);
    withId(view, IDC_FOLDER_VIEW);
    auto* label = new QLabel(QStringLiteral("Folder &name:"), dialog);
    label->setGeometry(130, 346, 85, 24);
    withId(label, IDC_FOLDER_LABEL);
    auto* combo = new QComboBox(dialog);
    combo->setEditable(true);
    combo->setGeometry(218, 346, 262, 24);
    withId(combo, IDC_FOLDER_COMBO);
    label->setBuddy(combo);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setGeometry(490, 345, 66, 26);
    ok->setDefault(true);
    withId(ok, IDOK);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setGeometry(564, 345, 66, 26);
    cancel->setAutoDefault(false);
    withId(cancel, IDCANCEL);
}

BOOL CXFolderDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    combo_.SubclassDlgItem(IDC_FOLDER_COMBO, this);
    view_.SubclassDlgItem(IDC_FOLDER_VIEW, this);
    places_.SubclassDlgItem(IDC_PLACES, this);
    accepted_ = false;
    comboEdited_ = false;
    path_.clear();

    // loadHistory reads the letter case, the limit and the access check, so they are set before
    // it.
    combo_.setCaseSensitive(true);
    combo_.setMaxHistoryItems(MAX_HISTORY);
    combo_.setDropSize(20);
    combo_.setCheckAccess(true);
    combo_.loadHistory(kHistorySection, kHistoryPrefix, true);
    if (combo_.GetCount() > 0)
        combo_.setText(combo_.GetLBText(0));

    SetWindowText(title_.empty() ? std::string("Select Folder") : title_);

    places_.ResetContent();
    placePaths_.clear();
    const std::pair<const char*, std::string> places[] = {
        {"Home", GetHomeFolder()}, {"Documents", GetDocumentsFolder()}, {"/", "/"}};
    for (const auto& [name, path] : places) {
        const int index = places_.AddString(name);
        placePaths_.push_back(path);
        places_.SetItemData(index, placePaths_.size() - 1);
    }
    if (viewMode_ != -1) {
        listView_.attachView(&view_);
        int mode = viewMode_;
        // Mode 0 asks for the saved mode when loading is switched on; with nothing saved it stays
        // 0, which setViewMode takes as the list.
        if (mode == 0 && loadSavedMode_) {
            Persistent record;
            record.setPlainSection(kViewSection);
            mode = record.getProfileInt(kViewValue, 0);
        }
        listView_.setViewMode(mode);
    }
    view_.setFolder(startFolder(initialFolder_));
    // Texts put into the combo during the setup don't count as typed.
    comboEdited_ = false;
    return TRUE;
}

void CXFolderDialog::OnDestroy()
{
    // The mode can't be read once the list has lost its window, so the list is let go before the
    // base class takes over.
    listView_.attachView(nullptr);
    CDialog::OnDestroy();
}

bool CXFolderDialog::navigateTo(const std::string& folder)
{
    // A refused folder leaves the view and path_ as they were; the folder already shown counts as
    // success without being loaded again.
    if (!isFolder(folder))
        return false;
    if (folder != view_.getFolder())
        view_.setFolder(folder);
    return true;
}

void CXFolderDialog::onSelectionChanged()
{
    const std::string selected = view_.getSelectedPath();
    if (!selected.empty()) {
        path_ = selected;
        combo_.setText(path_);
        comboEdited_ = false;
    }
}

void CXFolderDialog::onFolderChanged()
{
    SetDlgItemText(IDC_LOOK_IN, view_.getFolder());
    // Opening a folder makes it the choice until a subfolder is selected.
    path_ = view_.getFolder();
    if (!path_.empty()) {
        combo_.setText(path_);
        comboEdited_ = false;
    }
}

void CXFolderDialog::onComboSelEndOk()
{
    const int index = combo_.GetCurSel();
    if (index < 0)
        return;
    const std::string text = combo_.GetLBText(index);
    if (!text.empty())
        navigateTo(resolveFolder(text, view_.getFolder()));
    comboEdited_ = false;
}

void CXFolderDialog::onComboKillFocus()
{
    // OnOK runs this too, for a text that hasn't been taken up yet. A folder that can't be opened
    // stays in the combo without a message here; OnOK does the reporting.
    const std::string text = combo_.getText();
    comboEdited_ = false;
    if (text.empty())
        return;
    const std::string folder = resolveFolder(text, view_.getFolder());
    if (navigateTo(folder))
        path_ = folder;
}

void CXFolderDialog::onPlace()
{
    const int index = places_.GetCurSel();
    if (index < 0)
        return;
    const std::size_t which = places_.GetItemData(index);
    if (which < placePaths_.size())
        navigateTo(placePaths_[which]);
}

void CXFolderDialog::OnOK()
{
    // A text typed since the last navigation is the answer (Enter takes it at once); otherwise the
    // selected subfolder, else the text shown.
    const std::string selected = view_.getSelectedPath();
    if (comboEdited_) {
        onComboKillFocus();
        // This second resolve counts on onFolderChanged having put the absolute path into the
        // combo: "sub" typed in "/a" has to read "/a/sub" by now, since a text still relative
        // would name "/a/sub/sub".
        path_ = resolveFolder(combo_.getText(), view_.getFolder());
    } else {
        path_ = selected.empty() ? resolveFolder(combo_.getText(), view_.getFolder()) : selected;
    }
    // Both refusals return without EndDialog, so the window stays open, and accepted_ stays false,
    // so DoModal asks again when the answer came from outside this dialog.
    if (path_.empty()) {
        MessageBox("Please select a folder.");
        return;
    }
    if (!isFolder(path_)) {
        MessageBox("The folder '" + path_ + "' isn't accessible.");
        return;
    }
    // saveHistory adds the text of the box, so the final path has to be there first. Its result is
    // ignored: a history that can't be written doesn't hold up the answer.
    combo_.setText(path_);
    combo_.saveHistory(true);
    accepted_ = true;
    EndDialog(IDOK);
}

void CXFolderDialog::OnCancel()
{
    path_.clear();
    CDialog::OnCancel();
}

INT_PTR CXFolderDialog::DoModal()
{
    FileDialogRequest request;
    request.open = true;
    request.folder = true;
    request.title = title_.empty() ? std::string("Select Folder") : title_;
    request.initialDir = startFolder(initialFolder_);
    request.owner = parentWnd();
    // The dialog itself: the user's answer has passed its checks.
    bool shown = false;
    request.dialog = [this, &shown]() -> std::optional<std::string> {
        shown = true;
        // The qualified call runs the base class's dialog; an unqualified one would come back into
        // this method.
        if (CDialog::DoModal() != IDOK)
            return std::nullopt;
        return path_;
    };
    INT_PTR result = IDCANCEL;
    for (;;) {
        const std::optional<std::string> answer = answerFileDialog(request);
        if (shown)
            return answer ? IDOK : IDCANCEL;
        if (!answer) {
            path_.clear();
            break;
        }
        // An answer given in another way goes through the same steps as a typed folder, in the window made
        // hidden.
        if (GetSafeHwnd() == nullptr && !createWindow(nullptr, false))
            return IDCANCEL;
        combo_.setText(*answer);
        // Set by hand because setText blocks the box's signals. OnOK then resolves the answer
        // instead of using a selected folder, and after a refusal the same window serves the next
        // round.
        comboEdited_ = true;
        OnOK();
        if (accepted_) {
            result = IDOK;
            break;
        }
    }
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    return result;
}
