// Writes images of the message windows, the status bar and a property sheet into the build
// folder (gui-review/) for people to look at. Nothing about their looks is asserted.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/StringTable.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMyPropPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CNumericEdit.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

namespace {

// Renders live windows to image files; a test fails only when a window cannot be set up or its
// picture cannot be written. save() grabs the widget as it stands, so texts, colours and size have
// to be in place before the call. The property sheet blocks in its modal loop, so its picture is
// taken from a timer callback that runs inside that loop.
bool save(CWnd& wnd, const char* name)
{
    return wnd.widget()->grab().save(QString::fromStdString(reviewImagePath(name)));
}

TEST(ReviewImages, MessageWindows)
{
    // Comes first because the status box below takes its text from the string table by number.
    registerNotifierStrings();
    RecordingWindow frame;
    CMsgBoxDlg saving(&frame);
    ASSERT_TRUE(saving.Create(CMsgBoxDlg::IDD, &frame));
    saving.SetWindowText("QTX2 Saving Data Status");
    const std::string stars(48, '*');
    saving.setText("\n\n" + stars + "\n\n        Saving QTX2 Data to the file...\n\n" + stars);
    saving.ShowWindow(SW_SHOW);
    EXPECT_TRUE(save(saving, "msgbox-saving.png"));

    CStaticMsgBoxDlg status(&frame);
    ASSERT_TRUE(status.Create(CStaticMsgBoxDlg::IDD, &frame));
    status.SetWindowText("QTX2_GUI");
    std::string first;
    LoadString(61282, first);
    status.setTexts(first, "(Retry in 5 sec)");
    status.ShowWindow(SW_SHOW);
    EXPECT_TRUE(save(status, "status-box.png"));
}

TEST(ReviewImages, StatusBar)
{
    // setIndicators looks up a string for each pane after the separator, so the strings must be
    // registered before it.
    RegisterStrings({{61247, "DISCONNECTED                       "},
                     {61252, "XXXXXXXXXX"},
                     {61249, "ALERT!"},
                     {61267, "ARC"}});
    RecordingWindow frame;
    MMStatusBar bar;
    ASSERT_TRUE(bar.Create(&frame));
    const UINT ids[] = {ID_SEPARATOR, 61247, 61252, 61249, 61267};
    ASSERT_TRUE(bar.setIndicators(ids, 5));
    bar.widget()->setGeometry(0, 0, 640, 26);
    bar.SetPaneText(0, "Connected to the QTX2.");
    // The handlers are only registered here; they run when OnUpdateCmdUI is called below.
    frame.onUpdate(61247, [](CCmdUI* ui) { ui->SetText("CONNECTED(127.0.0.1)"); });
    frame.onUpdate(61252, [](CCmdUI* ui) { ui->SetText(""); });
    frame.onUpdate(61249, [](CCmdUI* ui) {
        ui->SetText("ALERT!");
        // In a pane's update, m_pOther is the status bar itself and m_nIndex the pane's position,
        // here 3 for 61249.
        static_cast<MMStatusBar*>(ui->m_pOther)
            ->setPaneBkColor(static_cast<int>(ui->m_nIndex), RGB(255, 215, 0));
    });
    frame.onUpdate(61267, [](CCmdUI* ui) {
        ui->SetText("ARC");
        auto* b = static_cast<MMStatusBar*>(ui->m_pOther);
        b->setPaneBkColor(static_cast<int>(ui->m_nIndex), RGB(128, 0, 0));
        b->setPaneTextColor(static_cast<int>(ui->m_nIndex), RGB(255, 255, 255));
    });
    // Runs the handlers once. Without this pass the picture would show the indicator strings, such
    // as "DISCONNECTED", and no colours.
    bar.OnUpdateCmdUI(&frame, FALSE);
    bar.widget()->show();
    EXPECT_TRUE(save(bar, "status-bar.png"));
}

const UINT IDD_REVIEW_PAGE = 9701;

void buildReviewPage(QWidget* d)
{
    d->setWindowTitle(QStringLiteral("Averaging"));
    d->resize(360, 150);
    auto* label = new QLabel(QStringLiteral("Window size:"), d);
    label->setGeometry(12, 16, 110, 22);
    auto* edit = new QLineEdit(d);
    edit->setGeometry(130, 14, 90, 24);
    // The page attaches its numeric edit through this id, so it must stay equal to the one given
    // to SubclassDlgItem.
    edit->setProperty(kCtrlIdProperty, 600);
    auto* unitLabel = new QLabel(QStringLiteral("Unit:"), d);
    unitLabel->setGeometry(12, 52, 110, 22);
    auto* unit = new QComboBox(d);
    unit->addItems({QStringLiteral("us"), QStringLiteral("ms"), QStringLiteral("s")});
    unit->setGeometry(130, 50, 90, 24);
    unit->setProperty(kCtrlIdProperty, 601);
}

// Both pages of the sheet are instances of this class: they share one template and differ in the
// caption string.
class ReviewPage : public CMyPropPage {
public:
    explicit ReviewPage(UINT captionId) : CMyPropPage(IDD_REVIEW_PAGE, captionId), number_(4, 2)
    {
        // Registered in the constructor so that the template exists before the sheet builds the
        // page. The second instance registers the same builder again.
        RegisterDialogTemplate(IDD_REVIEW_PAGE, &buildReviewPage);
    }

protected:
    BOOL OnInitDialog() override
    {
        CMyPropPage::OnInitDialog();
        number_.SubclassDlgItem(600, this);
        // Has to follow SubclassDlgItem, since the number is shown in the control attached there.
        number_.setDouble(125.5, 2);
        initialize(TRUE);
        postSetModified(FALSE);
        return TRUE;
    }

private:
    CNumericEdit number_;
};

TEST(ReviewImages, PropertySheet)
{
    RecordingWindow owner;
    RegisterStrings({{9702, "Averaging"}, {9703, "Free Run"}});
    ReviewPage first(9702);
    ReviewPage second(9703);
    CPropertySheet sheet("Standard Tracking Mode Configuration", &owner);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    bool saved = false;
    // A timer of 0 ms fires as soon as events are processed, which is inside DoModal. The captured
    // locals are still alive then, because DoModal does not return before the sheet closes.
    QTimer::singleShot(0, [&] {
        pumpEvents();
        first.setModified(TRUE);  // Apply enabled in the picture
        saved = save(sheet, "property-sheet.png");
        // Ends the modal loop; without it DoModal would wait for a user.
        sheet.PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    EXPECT_TRUE(saved);
}

}  // namespace
