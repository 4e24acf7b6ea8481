#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <string>
#include <vector>

class CPropertyPage;
class QEventLoop;
class QTabWidget;

// Property sheet button ids for PressButton.
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;

// A modal sheet of property pages (tabs) with OK (IDOK), Cancel (IDCANCEL) and Apply
// (ID_APPLY_NOW) buttons. The sheet does not own its pages.
//
// A page receives WM_SHOWWINDOW (wParam TRUE) each time the sheet shows it, before OnSetActive.
//
// The buttons send WM_COMMAND to the sheet; a handler registered for IDOK or ID_APPLY_NOW
// (onCommand) replaces the platform's handling, which is:
//   OK:     OnKillActive of the active page, then OnApply of every page with a window in page
//           order; all succeeded: pages unchanged, sheet closed with IDOK.
//   Apply:  the same without closing; Apply is disabled afterwards.
//   Cancel: OnQueryCancel of the active page, then OnReset of every page with a window; the
//           sheet closes with IDCANCEL (also for Escape and the close box).
// Apply is enabled while any page is marked modified (CPropertyPage::SetModified).
class CPropertySheet : public CWnd {
public:
    CPropertySheet();
    explicit CPropertySheet(const std::string& caption, CWnd* parent = nullptr, UINT selectPage = 0);
    CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows the page (creating its window); the page being left must agree (OnKillActive).
    // Before the sheet runs it chooses the first page shown.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(const std::string& title);

    virtual INT_PTR DoModal();
    // Ends the modal run with the result (the pages' windows are destroyed when DoModal
    // returns).
    void EndDialog(int result);
    // Presses a button as the user would (PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL).
    void PressButton(int button);

    BOOL IsApplyEnabled() const;
    void updateApplyButton();

protected:
    virtual BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The platform's handling of the three buttons (see above); FALSE when a page refused.
    BOOL applyPages();
    void cancelPages();

private:
    void onTabChanged(int index);
    BOOL showPage(int index);

    std::vector<CPropertyPage*> pages_;
    std::vector<QWidget*> containers_;
    std::string caption_;
    CWnd* parent_ = nullptr;
    int active_ = -1;
    int startPage_ = 0;
    int result_ = IDCANCEL;
    bool switching_ = false;
    QEventLoop* loop_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};
