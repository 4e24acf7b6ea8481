// The property sheet's protocol with its pages: order of activation, kill-active, apply and
// reset; Apply following the pages' modified marks; page windows made when shown and gone when
// the sheet closes, while the page objects serve the next sheet.

#include "gui/GuiTestSupport.h"

#include "qtx2gui/platform/window/CPropertyPage.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/platform/window/StringTable.h"

#include <QLineEdit>
#include <QTimer>

#include <string>
#include <vector>

namespace {

const UINT IDD_PAGE = 9101;
const int IDC_PAGE_EDIT = 200;

// Runs each time a page window is made, so every window starts with a fresh, empty edit. The edit
// is a child of the page widget and is deleted with it.
void buildPage(QWidget* d)
{
    d->resize(240, 120);
    auto* e = new QLineEdit(d);
    e->setGeometry(10, 10, 100, 24);
    e->setProperty(kCtrlIdProperty, IDC_PAGE_EDIT);
}

// Page that writes each protocol call to a log shared with the other page. Overrides log before
// they call the base class or refuse, so the log shows the order of entry and includes refused
// calls.
class LoggingPage : public CPropertyPage {
public:
    LoggingPage(const std::string& name, std::vector<std::string>& log, UINT captionId)
        : CPropertyPage(IDD_PAGE, captionId), name_(name), log_(log)
    {
        // Both pages register the same builder under the same id; it has to be known before a
        // sheet makes the first page window.
        RegisterDialogTemplate(IDD_PAGE, &buildPage);
    }
    BOOL OnSetActive() override
    {
        log_.push_back(name_ + " setactive");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        log_.push_back(name_ + " killactive");
        return refuseKill ? FALSE : CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        log_.push_back(name_ + " apply");
        // The hook runs while the sheet is still applying, which lets a test change the active
        // page from inside Apply.
        if (onApply)
            onApply();
        return refuseApply ? FALSE : CPropertyPage::OnApply();
    }
    void OnReset() override { log_.push_back(name_ + " reset"); }
    BOOL OnQueryCancel() override
    {
        log_.push_back(name_ + " querycancel");
        return TRUE;
    }
    bool refuseKill = false;
    bool refuseApply = false;
    std::function<void()> onApply;

protected:
    BOOL OnInitDialog() override
    {
        log_.push_back(name_ + " init");
        return CPropertyPage::OnInitDialog();
    }
    void OnDestroy() override { log_.push_back(name_ + " destroy"); }

private:
    std::string name_;
    // Only a reference, so the log must outlive the page.
    std::vector<std::string>& log_;
};

// GoogleTest builds a new fixture for each test, so the log starts empty. log is declared before
// the pages because they bind to it on construction, and it is destroyed after them.
class PropertySheetTest : public ::testing::Test {
protected:
    // Runs after the pages are constructed, so at that point they hold only caption ids; the text
    // must be looked up later.
    void SetUp() override { RegisterStrings({{9201, "First"}, {9202, "Second"}}); }
    std::vector<std::string> log;
    LoggingPage a{"A", log, 9201};
    LoggingPage b{"B", log, 9202};
};

TEST_F(PropertySheetTest, OkAppliesEveryShownPageInOrderAfterKillActive)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    // DoModal blocks until the sheet closes, so the steps are queued first and run inside its
    // loop, once the sheet is open. The other tests drive their sheets the same way.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(sheet.SetActivePage(1));
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(IDOK, sheet.DoModal());
    // A must agree to be left before B's window is made. OK then asks only the active page B, and
    // applies start after that, in page order, including A, which is no longer showing.
    const std::vector<std::string> expected{"A init",      "A setactive",  "A killactive", "B init",
                                            "B setactive", "B killactive", "A apply",      "B apply",
                                            "A destroy",   "B destroy"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(nullptr, a.GetSafeHwnd());
    EXPECT_EQ(nullptr, b.GetSafeHwnd());
}

TEST_F(PropertySheetTest, CancelAsksTheActivePageThenResetsShownPages)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    QTimer::singleShot(0, [&] { sheet.PressButton(PSBTN_CANCEL); });
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    // Cancelling uses OnQueryCancel alone: no killactive appears, so a page that refuses to be
    // left does not block it.
    const std::vector<std::string> expected{"A init", "A setactive", "A querycancel", "A reset", "A destroy"};
    EXPECT_EQ(expected, log);  // B was never shown: no window, no reset
}

TEST_F(PropertySheetTest, ApplyFollowsTheModifiedMarks)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    std::vector<BOOL> states;
    QTimer::singleShot(0, [&] {
        states.push_back(sheet.IsApplyEnabled());
        a.SetModified(TRUE);
        states.push_back(sheet.IsApplyEnabled());
        // B has not been shown and has no window here, yet its mark must count: Apply stays
        // enabled after A's mark is cleared.
        b.SetModified(TRUE);
        a.SetModified(FALSE);
        states.push_back(sheet.IsApplyEnabled());
        b.SetModified(FALSE);
        states.push_back(sheet.IsApplyEnabled());
        a.SetModified(TRUE);
        sheet.PressButton(PSBTN_APPLYNOW);  // applied: Apply is disabled again, the sheet stays
        states.push_back(sheet.IsApplyEnabled());
        states.push_back(sheet.GetSafeHwnd() != nullptr ? TRUE : FALSE);
        sheet.PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    // In order: untouched, A marked, only B marked, none marked, just applied, and finally whether
    // the sheet's window still exists.
    EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE, TRUE, FALSE, FALSE, TRUE}), states);
}

TEST_F(PropertySheetTest, PageThatRefusesToBeLeftKeepsTheSheetOnIt)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    a.refuseKill = true;
    // Neither start value can pass the checks below, so the test fails if the queued steps never
    // run.
    int activeAfter = -1;
    bool openAfterOk = false;
    QTimer::singleShot(0, [&] {
        EXPECT_FALSE(sheet.SetActivePage(1));
        activeAfter = sheet.GetActiveIndex();
        sheet.PressButton(PSBTN_OK);
        // Must be read before the cancel below, which closes the sheet in any case.
        openAfterOk = sheet.GetSafeHwnd() != nullptr;
        a.refuseKill = false;
        sheet.PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(0, activeAfter);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(nullptr, b.GetSafeHwnd());
}

TEST_F(PropertySheetTest, ApplyCanActivateAnotherPage)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    int activeAfterApply = -1;
    // Captures the local sheet by reference, so the hook may only run while this test's sheet
    // exists.
    b.onApply = [&] { EXPECT_TRUE(sheet.SetActivePage(&a)); };
    QTimer::singleShot(0, [&] {
        sheet.SetActivePage(1);
        // Apply is enabled only while some page is marked, so without this the button press would
        // have nothing to apply.
        b.SetModified(TRUE);
        sheet.PressButton(PSBTN_APPLYNOW);
        activeAfterApply = sheet.GetActiveIndex();
        sheet.PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(0, activeAfterApply);
    EXPECT_EQ(&a, sheet.GetPage(0));
}

TEST_F(PropertySheetTest, PageObjectsServeTheNextSheet)
{
    {
        // The inner scope destroys this sheet before the second one takes over the same page.
        CPropertySheet first("First sheet");
        first.AddPage(&a);
        QTimer::singleShot(0, [&] {
            a.SetDlgItemText(IDC_PAGE_EDIT, "kept by the page object?");
            first.PressButton(PSBTN_CANCEL);
        });
        first.DoModal();
    }
    EXPECT_EQ(nullptr, a.GetSafeHwnd());
    // Makes the index checked at the end count from the second sheet's first entry.
    log.clear();
    CPropertySheet second("Second sheet");
    // B goes first this time, so A starts hidden and its window is made only when SetActivePage is
    // called.
    second.AddPage(&b);
    second.AddPage(&a);
    // A start value other than empty proves that the edit was really read.
    std::string text = "unset";
    QTimer::singleShot(0, [&] {
        second.SetActivePage(&a);
        text = a.GetDlgItemText(IDC_PAGE_EDIT);  // a new window: the layout's empty edit
        EXPECT_EQ(&second, a.sheet());
        second.PressButton(PSBTN_CANCEL);
    });
    second.DoModal();
    EXPECT_EQ("", text);
    // Entries 0 to 2 are B's init, setactive and killactive, so A's new window comes fourth.
    EXPECT_EQ("A init", log[3]);
    // Closing the sheet releases the page, leaving it free to join another.
    EXPECT_EQ(nullptr, a.sheet());
}

TEST_F(PropertySheetTest, RegisteredHandlerReplacesThePlatformsOk)
{
    CPropertySheet sheet("Sheet");
    sheet.AddPage(&a);
    int oks = 0;
    sheet.onCommand(IDOK, [&] {
        // Ending with IDCANCEL although OK was pressed shows that the result comes from this
        // handler. The log has neither killactive nor apply, so the built-in OK processing was
        // skipped entirely.
        ++oks;
        sheet.EndDialog(IDCANCEL);
    });
    QTimer::singleShot(0, [&] { sheet.PressButton(PSBTN_OK); });
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    EXPECT_EQ(1, oks);
    EXPECT_EQ((std::vector<std::string>{"A init", "A setactive", "A destroy"}), log);
}

TEST_F(PropertySheetTest, TabsCarryThePageCaptions)
{
    EXPECT_EQ("First", a.caption());
    EXPECT_EQ("Second", b.caption());
}

}  // namespace
