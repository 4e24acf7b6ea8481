/*
 * Runs a set of pages as tabs in one modal dialog with its own nested event loop. DoModal builds
 * tabs and buttons, lets OnInitDialog show the first page, and blocks until EndDialog stops the
 * loop. A page change, by tab click or SetActivePage, first asks the active page through
 * OnKillActive and then goes through showPage. Button clicks arrive in OnCommand and lead to
 * applyPages or cancelPages. active_ counts only while the window exists; before that startPage_
 * holds the selection.
 */
#include "qtx2gui/platform/window/CPropertySheet.h"

#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/CPropertyPage.h"
#include "qtx2gui/platform/window/LayerDialog.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/platform/window/QtText.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : caption_(caption), parent_(parent), startPage_(static_cast<int>(selectPage))
{}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : caption_(LoadStringOr(captionId, std::string())),
      parent_(parent),
      startPage_(static_cast<int>(selectPage))
{}

CPropertySheet::~CPropertySheet()
{
    // Outside a run no page points to the sheet (DoModal clears them), and a derived sheet may already
    // have deleted the pages it owns: only a sheet ended inside its own run touches its pages.
    const bool running = loop_ != nullptr;
    if (running)
        loop_->exit();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (running)
        for (CPropertyPage* page : pages_)
            if (page->sheet_ == this)
                page->sheet_ = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page != nullptr && GetPageIndex(page) < 0)
        pages_.push_back(page);
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    const int index = GetPageIndex(page);
    if (index < 0 || GetSafeHwnd() != nullptr)
        return;  // pages are removed only while the sheet is closed
    pages_.erase(pages_.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

// During DoModal's setup active_ is -1, so the result is null until showPage has run; before the
// run it is null if startPage_ has no page.
CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetSafeHwnd() != nullptr ? GetPage(active_) : GetPage(startPage_);
}

int CPropertySheet::GetActiveIndex() const
{
    return GetSafeHwnd() != nullptr ? active_ : startPage_;
}

void CPropertySheet::SetTitle(const std::string& title)
{
    caption_ = title;
    if (GetSafeHwnd() != nullptr)
        SetWindowText(title);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    if (GetSafeHwnd() == nullptr) {
        startPage_ = index;
        return TRUE;
    }
    if (index == active_)
        return TRUE;
    // The page being left is asked before anything changes, so a refusal leaves the tab, active_
    // and the page windows as they were.
    if (CPropertyPage* current = GetPage(active_); current != nullptr && !current->OnKillActive())
        return FALSE;
    return showPage(index);
}

BOOL CPropertySheet::showPage(int index)
{
    CPropertyPage* page = GetPage(index);
    QWidget* container = containers_[static_cast<std::size_t>(index)];
    // A window is made at the first visit in a run; a page never visited has none, so applyPages
    // and cancelPages pass it over.
    if (page->GetSafeHwnd() == nullptr) {
        page->sheet_ = this;
        page->createPageWindow(container);
        container->layout()->addWidget(page->widget());
    }
    active_ = index;
    // setCurrentIndex makes the tab widget emit currentChanged at once; switching_ keeps
    // onTabChanged from taking that for a user's click.
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
    page->widget()->show();
    page->SendMessage(WM_SHOWWINDOW, TRUE, 0);
    page->OnSetActive();
    return TRUE;
}

void CPropertySheet::onTabChanged(int index)
{
    if (switching_ || index == active_)
        return;
    // The tab widget has already moved when this signal arrives. With page 0 active and a click on
    // tab 2, a refusal by page 0 sets the tab back to 0; otherwise showPage(2) completes the
    // change.
    CPropertyPage* current = GetPage(active_);
    if (current != nullptr && !current->OnKillActive()) {
        switching_ = true;
        tabs_->setCurrentIndex(active_);  // the page refused to be left
        switching_ = false;
        return;
    }
    showPage(index);
}

BOOL CPropertySheet::IsApplyEnabled() const
{
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    return apply != nullptr && apply->IsWindowEnabled() ? TRUE : FALSE;
}

void CPropertySheet::updateApplyButton()
{
    // There is no button before DoModal has built it, so a page marked earlier only keeps its
    // flag; DoModal calls this again once the buttons exist.
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    if (apply == nullptr)
        return;
    const bool any =
        std::any_of(pages_.begin(), pages_.end(), [](const CPropertyPage* p) { return p->changed_; });
    apply->EnableWindow(any ? TRUE : FALSE);
}

INT_PTR CPropertySheet::DoModal()
{
    if (GetSafeHwnd() != nullptr || pages_.empty())
        return -1;
    CWnd* owner = parent_ != nullptr ? parent_ : AfxGetMainWnd();
    auto* dialog = new LayerDialog(this, owner != nullptr ? owner->widget() : nullptr, false);
    dialog->setWindowTitle(toQ(caption_));
    auto* layout = new QVBoxLayout(dialog);
    tabs_ = new QTabWidget(dialog);
    // Every tab shows its whole caption: the sheet is never narrower than its tabs, so they need no scroll
    // arrows whichever page it opens on.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    layout->addWidget(tabs_);
    containers_.clear();
    for (CPropertyPage* page : pages_) {
        auto* container = new QWidget;
        auto* containerLayout = new QVBoxLayout(container);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        containers_.push_back(container);
        tabs_->addTab(container, toQ(page->caption()));
        // Set for every page, including those without a window yet, so that SetModified on any of
        // them reaches updateApplyButton.
        page->sheet_ = this;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const std::pair<int, const char*> buttonTexts[] = {
        {IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
    for (const auto& [id, text] : buttonTexts) {
        auto* b = new QPushButton(QString::fromLatin1(text), dialog);
        b->setProperty(kCtrlIdProperty, id);
        b->setAutoDefault(false);
        if (id == IDOK)
            b->setDefault(true);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    attach(dialog);
    wrapItems();
    // Connected only after the tabs are in: adding the first tab to an empty QTabWidget emits
    // currentChanged, which would otherwise call showPage before OnInitDialog chooses the page.
    QObject::connect(tabs_, &QTabWidget::currentChanged, bridge(),
                     [this](int index) { onTabChanged(index); });

    result_ = IDCANCEL;
    active_ = -1;
    QEventLoop loop;
    loop_ = &loop;
    // Runs before the loop starts and may already call EndDialog, which clears loop_; the test
    // below then skips both showing the sheet and exec.
    OnInitDialog();
    updateApplyButton();
    if (loop_ != nullptr && GetSafeHwnd() != nullptr) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->activateWindow();
        loop.exec(QEventLoop::DialogExec);
    }
    loop_ = nullptr;
    const int result = result_;
    // The pages' windows go with the sheet's; the page objects stay.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    for (CPropertyPage* page : pages_)
        if (page->sheet_ == this)
            page->sheet_ = nullptr;
    containers_.clear();
    tabs_ = nullptr;
    active_ = -1;
    return result;
}

BOOL CPropertySheet::OnInitDialog()
{
    // A start index outside the pages falls back to the first: 5 with three pages shows page 0.
    // DoModal has already ruled out an empty sheet.
    const int first = startPage_ >= 0 && startPage_ < GetPageCount() ? startPage_ : 0;
    return showPage(first);
}

// Only hides the window and stops the loop; DoModal destroys the window after exec returns, so a
// command handler that calls this still has its window until it finishes.
void CPropertySheet::EndDialog(int result)
{
    result_ = result;
    if (widget() != nullptr)
        widget()->hide();
    if (loop_ != nullptr) {
        loop_->exit();
        loop_ = nullptr;
    }
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        if (applyPages())
            EndDialog(IDOK);
        return TRUE;
    case ID_APPLY_NOW:
        applyPages();
        return TRUE;
    case IDCANCEL:
        if (CPropertyPage* current = GetPage(active_); current != nullptr && !current->OnQueryCancel())
            return TRUE;
        cancelPages();
        EndDialog(IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPropertySheet::applyPages()
{
    // The active page goes first because its base OnKillActive runs UpdateData(TRUE); pages
    // visited earlier were asked when they were left.
    if (CPropertyPage* current = GetPage(active_); current != nullptr && !current->OnKillActive())
        return FALSE;
    for (CPropertyPage* page : pages_)
        if (page->GetSafeHwnd() != nullptr && !page->OnApply())
            return FALSE;
    // Reached only when every page accepted. If the second of three pages refuses, the first has
    // already applied, the third is not asked, and no flag is cleared here.
    for (CPropertyPage* page : pages_)
        page->changed_ = false;
    updateApplyButton();
    return TRUE;
}

void CPropertySheet::cancelPages()
{
    for (CPropertyPage* page : pages_)
        if (page->GetSafeHwnd() != nullptr)
            page->OnReset();
}

void CPropertySheet::PressButton(int button)
{
    const int id = button == PSBTN_OK ? IDOK : button == PSBTN_APPLYNOW ? ID_APPLY_NOW : IDCANCEL;
    CWnd* b = GetDlgItem(id);
    // A disabled button cannot be pressed, so PSBTN_APPLYNOW does nothing while no page is
    // changed.
    if (b == nullptr || !b->IsWindowEnabled())
        return;
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(b->GetSafeHwnd()));
}
