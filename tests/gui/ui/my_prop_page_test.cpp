// The property-page base with a sheet that drives it as the program's sheets do: modified
// flag mirrored into Apply, validation that keeps the sheet open on the offending control,
// page windows destroyed while the page objects live on, and the deferred modified state.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"

#include <QLineEdit>
#include <QTimer>

namespace {

const UINT IDD_VALUE_PAGE = 9501;
const int IDC_VALUE = 500;
const UINT ID_TEST_SHEET_APPLIED = 32800;

void buildValuePage(QWidget* d)
{
    d->setWindowTitle(QStringLiteral("Value"));
    d->resize(260, 90);
    auto* e = new QLineEdit(d);
    e->setGeometry(10, 10, 120, 24);
    e->setProperty(kCtrlIdProperty, IDC_VALUE);
}

// A page with one edit holding its value. It fills the edit at initialisation (a change, as
// the control reports it) and then posts the deferred "not modified", as the program's pages
// do; a user change posts "modified". An empty edit does not validate.
class ValuePage : public CMyPropPage {
public:
    explicit ValuePage(std::string value) : CMyPropPage(IDD_VALUE_PAGE, 0), value_(std::move(value))
    {
        RegisterDialogTemplate(IDD_VALUE_PAGE, &buildValuePage);
        onControl(IDC_VALUE, EN_CHANGE, [this] { postSetModified(TRUE); });
    }
    CWnd* validate() override
    {
        CWnd* edit = GetDlgItem(IDC_VALUE);
        return edit != nullptr && edit->GetWindowText().empty() ? edit : nullptr;
    }
    BOOL apply() override
    {
        ++applies;
        value_ = GetDlgItemText(IDC_VALUE);
        return TRUE;
    }
    const std::string& value() const { return value_; }
    int inits = 0;
    int applies = 0;
    bool clearAtEndOfInit = true;

protected:
    BOOL OnInitDialog() override
    {
        CMyPropPage::OnInitDialog();
        ++inits;
        SetDlgItemText(IDC_VALUE, value_);
        initialize(TRUE);
        if (clearAtEndOfInit)
            postSetModified(FALSE);
        return TRUE;
    }

private:
    std::string value_;
};

// A sheet with the program's apply protocol.
class TestSheet : public CPropertySheet {
public:
    explicit TestSheet(CWnd* owner) : CPropertySheet("Test Sheet", owner)
    {
        onCommand(ID_APPLY_NOW, [this] { apply(); });
        onCommand(IDOK, [this] {
            if (apply())
                EndDialog(IDCANCEL);
        });
    }
    INT_PTR DoModal() override
    {
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = static_cast<CMyPropPage*>(GetPage(i));
            page->setApplyCommand(ID_TEST_SHEET_APPLIED);
            page->setModified(FALSE);
            page->setApplied(FALSE);
        }
        return CPropertySheet::DoModal();
    }
    BOOL applyPage(CMyPropPage* page)
    {
        if (!page->isModified())
            return TRUE;
        if (CWnd* control = page->validate()) {
            SetActivePage(page);
            control->SetFocus();
            return FALSE;
        }
        if (page->apply() != TRUE)
            return FALSE;
        page->setModified(FALSE);
        page->setApplied(TRUE);
        return TRUE;
    }
    BOOL apply()
    {
        bool changed = false;
        for (int i = 0; i < GetPageCount(); ++i) {
            auto* page = static_cast<CMyPropPage*>(GetPage(i));
            changed = changed || page->isModified();
            if (!applyPage(page))
                return FALSE;
        }
        if (changed)
            static_cast<CMyPropPage*>(GetPage(0))->postApplyCommand();
        return TRUE;
    }
};

class MyPropPageTest : public ::testing::Test {
protected:
    RecordingWindow owner;
    ValuePage first{"13.56"};
    ValuePage second{"2.00"};

    // Runs the sheet with `script` once its loop runs, then closes it with Cancel.
    void run(const std::function<void(TestSheet&)>& script)
    {
        TestSheet sheet(&owner);
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        QTimer::singleShot(0, [&] {
            pumpEvents();
            script(sheet);
            if (sheet.GetSafeHwnd() != nullptr)
                sheet.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
    }
    static void userTypes(CWnd* page, const char* text) { page->GetDlgItem(IDC_VALUE)->SetWindowText(text); }
};

TEST_F(MyPropPageTest, FillingTheControlsLeavesThePageUnmodified)
{
    run([&](TestSheet& sheet) {
        EXPECT_TRUE(first.isInitialized());
        EXPECT_FALSE(first.isModified());
        EXPECT_FALSE(sheet.IsApplyEnabled());
    });
}

TEST_F(MyPropPageTest, ModifiedMarkSetDuringInitialisationIsHandledAfterIt)
{
    first.clearAtEndOfInit = false;  // only the change while filling is posted
    run([&](TestSheet& sheet) {
        EXPECT_TRUE(first.isModified());
        EXPECT_TRUE(sheet.IsApplyEnabled());
    });
}

TEST_F(MyPropPageTest, ModifiedFlagIsMirroredIntoApplyAndAppliedAfterApply)
{
    std::vector<std::pair<BOOL, BOOL>> states;  // (page modified, Apply enabled)
    run([&](TestSheet& sheet) {
        userTypes(&first, "27.12");
        states.emplace_back(first.isModified(), sheet.IsApplyEnabled());  // not before the post
        pumpEvents();
        states.emplace_back(first.isModified(), sheet.IsApplyEnabled());
        sheet.PressButton(PSBTN_APPLYNOW);
        states.emplace_back(first.isModified(), sheet.IsApplyEnabled());
        EXPECT_TRUE(first.isApplied());
        userTypes(&first, "40.68");
        pumpEvents();
        EXPECT_FALSE(first.isApplied());  // a later change clears the applied mark
        states.emplace_back(first.isModified(), sheet.IsApplyEnabled());
    });
    EXPECT_EQ(
        (std::vector<std::pair<BOOL, BOOL>>{{FALSE, FALSE}, {TRUE, TRUE}, {FALSE, FALSE}, {TRUE, TRUE}}),
        states);
    EXPECT_EQ("27.12", first.value());
    ASSERT_EQ(1u, owner.received.size());  // the sheet's owner learnt of the apply
    EXPECT_EQ((Received{WM_COMMAND, ID_TEST_SHEET_APPLIED, 0}), owner.received[0]);
}

TEST_F(MyPropPageTest, InvalidPageGetsActivatedWithItsControlFocusedAndTheSheetStaysOpen)
{
    bool openAfterOk = false;
    run([&](TestSheet& sheet) {
        sheet.SetActivePage(&second);
        userTypes(&second, "");
        sheet.SetActivePage(&first);
        userTypes(&first, "60.00");
        pumpEvents();
        sheet.PressButton(PSBTN_OK);
        openAfterOk = sheet.GetSafeHwnd() != nullptr;
        EXPECT_EQ(&second, sheet.GetActivePage());
        EXPECT_EQ(second.GetDlgItem(IDC_VALUE), CWnd::GetFocus());
        EXPECT_TRUE(first.isApplied());  // earlier pages stay applied
        EXPECT_FALSE(second.isApplied());
        EXPECT_TRUE(second.isModified());
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ("2.00", second.value());
    EXPECT_EQ(0, second.applies);
}

TEST_F(MyPropPageTest, ClosingDestroysPageWindowsAndTheObjectsServeTheNextSheet)
{
    run([&](TestSheet& sheet) {
        userTypes(&first, "100.00");
        pumpEvents();
        sheet.PressButton(PSBTN_APPLYNOW);
        EXPECT_TRUE(first.isApplied());
    });
    EXPECT_EQ(nullptr, first.GetSafeHwnd());
    EXPECT_FALSE(first.isInitialized());
    EXPECT_FALSE(first.isApplied());
    EXPECT_EQ(0, second.inits);  // never shown
    run([&](TestSheet&) {
        EXPECT_EQ(2, first.inits);
        EXPECT_EQ("100.00", first.GetDlgItemText(IDC_VALUE));
        EXPECT_FALSE(first.isModified());
        EXPECT_TRUE(first.isInitialized());
    });
}

TEST_F(MyPropPageTest, BaseOperationsHoldTheirFlags)
{
    CMyPropPage page;
    EXPECT_TRUE(page.isEditable());
    EXPECT_EQ(nullptr, page.validate());
    EXPECT_TRUE(page.apply());
    page.setEditable(FALSE);
    EXPECT_FALSE(page.isEditable());
    page.setApplied(TRUE);
    page.initialize(TRUE);
    EXPECT_TRUE(page.isInitialized());
    EXPECT_FALSE(page.isApplied());
    page.setModified(TRUE);
    EXPECT_TRUE(page.isModified());
    page.postApplyCommand();  // no command, no window: nothing
    std::unique_ptr<CMyPropPage> made(CMyPropPage::CreateObject());
    EXPECT_FALSE(made->isModified());
}

}  // namespace
