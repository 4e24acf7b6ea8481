// View options and alerts end to end: a free run on the time plot, Graph Options adding and removing
// series, and alert bits raising rows, the "ALERT!" pane and the alerts window.
#include "ShellFixture.h"

#include <QApplication>
#include <QTimer>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CListCtrl.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CTimePage.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr int IDC_QUANTITY = 1029;
constexpr int IDC_ADD = 1031;
constexpr int IDC_REMOVE = 1032;
constexpr int IDC_SUBSETS = 1033;

void pageCommand(CWnd* page, int id, UINT code)
{
    page->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code), 0);
}

int visibleSheets()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() && w->windowTitle() == QStringLiteral("View Options") ? 1 : 0;
    return n;
}

std::vector<std::string> storedTimeSeries()
{
    PESubsetList list;
    list.setSection("TimeGraphSS");
    list.load();
    std::vector<std::string> titles;
    for (int i = 0; i < list.getNumSubsets(); ++i)
        titles.push_back(list.getSubset(i)->getTitle());
    return titles;
}

TEST_F(ShellTest, GraphOptionsAndAlertsOnAFreeRun)
{
    startApp();
    ASSERT_NO_FATAL_FAILURE(connect());

    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 3; }));
    command(ID_VIEW_TIME_PLOT_TRK);
    ASSERT_NE(nullptr, ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));

    // Graph Options: add "13.56: 1: 1: Current", OK.
    // The view's sheet, found as the window Graph Options shows; it keeps its pages for the view's life.
    CStdGraphPropertySheet* p_sheet = nullptr;
    CViewOptsPropPage* p_time = nullptr;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        p_sheet = programWindow<CStdGraphPropertySheet>();
        ASSERT_NE(nullptr, p_sheet) << "Graph Options showed no sheet";
        p_time = p_sheet->getGraphPage(0);
        dynamic_cast<CComboBox*>(p_time->GetDlgItem(IDC_QUANTITY))->SetCurSel(2);
        pageCommand(p_time, IDC_QUANTITY, CBN_SELCHANGE);
        pageCommand(p_time, IDC_ADD, BN_CLICKED);
        grab(p_sheet->widget(), "viewopts-e2e-sheet.png");
        p_sheet->PressButton(PSBTN_OK);
    });
    command(ID_VIEW_GRAPH_OPTIONS);
    pumpEvents();
    ASSERT_NE(nullptr, p_sheet);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    EXPECT_NE(nullptr, p_plot->subsets().findByTitle("13.56: 1: 1: Current"));
    const std::vector<std::string> stored = storedTimeSeries();
    EXPECT_NE(stored.end(), std::find(stored.begin(), stored.end(), "13.56: 1: 1: Current"));
    EXPECT_TRUE(waitFor(
        [&] { return p_plot->subsets().findByTitle("13.56: 1: 1: Current")->getPoints().getCount() > 1; }));
    grabMain("viewopts-e2e-time-plot.png");

    // Every series removed, Apply Now: the rebuild asks for Graph Options again while the sheet is
    // open, and one sheet stays.
    int sheetsAfterApply = 0;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        auto* list = dynamic_cast<CListBox*>(p_time->GetDlgItem(IDC_SUBSETS));
        while (list->GetCount() > 0) {
            list->SetCurSel(0);
            pageCommand(p_time, IDC_REMOVE, BN_CLICKED);
        }
        p_sheet->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        sheetsAfterApply = visibleSheets();
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_VIEW_GRAPH_OPTIONS);
    EXPECT_EQ(1, sheetsAfterApply);
    EXPECT_TRUE(storedTimeSeries().empty());

    // The alerts: the scanner holds bits 1, 5 and 24 and tells the main frame, as the sweep and
    // time-domain scans do (a free run reports no alert bits); three rows, the pane, the window,
    // Clear All.
    Scanner* p_scanner = QTXMngr::getInstance()->getScanner();
    ASSERT_NE(nullptr, p_scanner);
    p_scanner->setAlertStatus((1 << 1) | (1 << 5) | (1 << 24), MCT_Timestamp{20261212, 140327, 45000});
    frame()->PostMessage(UWM_UPDATE_ALERTS, 0, 0);
    CAlertsDlg* p_alerts = programWindow<CAlertsDlg>();
    ASSERT_TRUE(waitFor([&] { return p_alerts->getNumAlerts(2) == 1; }));
    auto* p_rows = dynamic_cast<CListCtrl*>(p_alerts->GetDlgItem(1289));
    ASSERT_NE(nullptr, p_rows);
    EXPECT_EQ(3, p_rows->GetItemCount());
    EXPECT_EQ("ALERT!", framePane(3));
    command(ID_MODE_ALERTS);
    EXPECT_TRUE(p_alerts->IsWindowVisible());
    p_rows->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    grab(p_alerts->widget(), "viewopts-e2e-alerts.png");
    p_alerts->SendMessage(WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);
    EXPECT_EQ(0, p_rows->GetItemCount());
    EXPECT_EQ("", framePane(3));
    command(ID_MODE_STOP);
}

}  // namespace
}  // namespace shelltest
