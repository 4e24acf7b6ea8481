// A time-domain capture end to end: the capture against the stand-in host, Graph Options setting the time
// scale (the capture restarts and the host receives the new configuration), each sample drawn at its own
// time, and alerts the host raises in its time-domain datasets reaching the alerts window and the pane.
#include "ShellFixture.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CListCtrl.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/Scanner.h"
#include "qtx2gui/source/graph/PEAnnotation.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/PETdGraph.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/TdDocContents.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CAlertsDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMarkerDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CTdGraphPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CViewOptsPropPage.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr int IDC_TIME_SCALE = 1337;
constexpr int IDC_TIME_UNIT = 1338;
constexpr int IDC_CONTINUOUS = 1339;
constexpr int IDC_ALERT_ROWS = 1289;
constexpr int IDC_ALERTS_CLEAR_ALL = 4;
constexpr int IDC_ENABLE_MK2 = 1084;
constexpr int IDC_X_MK2 = 1086;

// The time-domain files under the folder, with the records each holds (a block per record, each under its
// column header).
std::vector<std::pair<std::string, int>> recordsByFile(const std::string& folder)
{
    std::vector<std::pair<std::string, int>> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".csv")
            continue;
        std::istringstream text(readText(entry.path().string()));
        int records = 0;
        for (std::string line; std::getline(text, line);)
            records += line.rfind("Time (uSecs)", 0) == 0 ? 1 : 0;
        files.emplace_back(entry.path().filename().string(), records);
    }
    std::sort(files.begin(), files.end());
    return files;
}

int storedTimeScale()
{
    TdCfgOpts opts;
    opts.load();
    return opts.getTdCfgObj().getTimeScale();
}

class TdCaptureTest : public ShellTest {
protected:
    PETdGraph* tdGraph() const
    {
        return static_cast<PETdGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphTd));
    }
    // The first series of the plot, once it holds more than one point.
    PESubset* drawnSeries() const
    {
        PETdGraph* p_graph = tdGraph();
        if (p_graph == nullptr)
            return nullptr;
        PESubset* p_series = p_graph->getSubsetList()->getSubset(0);
        return p_series != nullptr && p_series->getPoints().getCount() > 1 ? p_series : nullptr;
    }

    // View > Graph Options: the time-domain sheet, 5 mSecs on its measurement page, OK. Returns whether the
    // sheet was open when its page was set; a `shot` names a grab of the sheet before its OK.
    bool setTimeScaleTo5Ms(const std::string& shot = "")
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            pumpEvents();
            CTdGraphPropertySheet* p_sheet = programWindow<CTdGraphPropertySheet>();
            opened = p_sheet != nullptr && p_sheet->GetSafeHwnd() != nullptr;
            if (!opened)
                return;
            CWnd* p_meas = p_sheet->getGraphPage(0);
            p_meas->GetDlgItem(IDC_TIME_SCALE)->SetWindowText("5");
            dynamic_cast<CComboBox*>(p_meas->GetDlgItem(IDC_TIME_UNIT))->SetCurSel(1);
            p_meas->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TIME_UNIT, CBN_SELCHANGE), 0);
            if (!shot.empty())
                grab(p_sheet->widget(), shot);
            p_sheet->PressButton(PSBTN_OK);
        });
        command(ID_VIEW_GRAPH_OPTIONS);
        return opened;
    }
};

TEST_F(TdCaptureTest, TimeScaleRestartsTheCaptureAndHostAlertsReachThePane)
{
    {  // captures that repeat, triggered on the voltage's thresholds (drawn as two lines)
        TdCfgOpts opts;
        opts.load();
        opts.getTdCfgObj().setCont(1);
        opts.getTdCfgObj().setTriggerType(0);
        ASSERT_TRUE(opts.save());
        // The measurement page's series, which its OK asks for.
        PESubsetList series;
        series.setSection("TimeDomainMeasGraphSS");
        series.addSubset("13.56: Voltage", 10000, 4, 0, 0, 0);
        ASSERT_TRUE(series.save());
    }
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    ASSERT_NE(0, QTXMngr::getInstance()->getReceiverLimits()->tdMode) << "the host offers time domain";

    command(ID_SWITCH_TD);
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->isScanning() && drawnSeries() != nullptr; }))
        << ::testing::PrintToString(boxes_.texts()) << " scanning " << document()->isScanning() << " graph "
        << (tdGraph() != nullptr) << " type " << shownGraph() << " mode " << document()->getScanMode();
    ASSERT_EQ(CQTXGUIView::e_graphTd, shownGraph());
    const int before = host_->tdConfig().timeScale;
    ASSERT_EQ(storedTimeScale(), before);
    ASSERT_NE(5000, before);
    grabMain("td-capture-start.png");

    // View > Graph Options: the time-domain sheet; 5 mSecs, OK.
    EXPECT_TRUE(setTimeScaleTo5Ms("td-capture-sheet.png"));
    EXPECT_EQ(5000, storedTimeScale()) << ::testing::PrintToString(boxes_.texts());

    // The next data restart the capture with the new configuration, which the host receives.
    ASSERT_TRUE(waitFor([&] { return host_->tdConfig().timeScale == 5000; }))
        << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(5000, document()->getTdContents()->getTdCfgOpts()->getTdCfgObj().getTimeScale());

    // Each sample at its own time in microseconds, over the 5 ms capture; the thresholds at the same times.
    ASSERT_TRUE(waitFor([&] {
        PESubset* p_series = drawnSeries();
        return document()->isScanning() && p_series != nullptr &&
               p_series->getPoints().get(p_series->getPoints().getCount() - 1).x > 2500.0f;
    }));
    command(ID_MODE_STOP);
    pumpEvents();
    PESubset* p_series = drawnSeries();
    ASSERT_NE(nullptr, p_series);
    const PEPointBuffer data = p_series->getPoints();
    const int n = data.getCount();
    EXPECT_GE(data.get(0).x, 0.0f);
    EXPECT_LE(data.get(n - 1).x, 5000.0f * 1.01f) << "x is the sample's time, not its index";
    for (int k = 1; k < n; ++k)
        ASSERT_GT(data.get(k).x, data.get(k - 1).x) << k;
    for (const char* title : {"Upper Threshold", "Lower Threshold"}) {
        PESubset* p_line = tdGraph()->getSubsetList()->findByTitle(title);
        ASSERT_NE(nullptr, p_line) << title;
        ASSERT_EQ(n, p_line->getPoints().getCount()) << title;
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(data.get(k).x, p_line->getPoints().get(k).x) << title << " " << k;
    }
    grabMain("td-capture-5ms.png");

    // File > Save As: the rows carry the attenuations that the status line sums up as its largest.
    {
        TempDir saved;
        files_.answers = {saved.file("td.csv")};
        command(ID_FILE_SAVE_AS);
        std::istringstream rows(readText(saved.file("td.csv")));
        std::string line;
        int count = 0;
        int maxV = -1;
        int maxI = -1;
        while (std::getline(rows, line)) {
            int attnV = 0;
            int attnI = 0;
            if (line.rfind("Time", 0) == 0)
                continue;
            ASSERT_EQ(2, std::sscanf(line.c_str(), "%*[^,],%*[^,],%*[^,],%*[^,],%d,%d", &attnV, &attnI))
                << line;
            maxV = std::max(maxV, attnV);
            maxI = std::max(maxI, attnI);
            ++count;
        }
        EXPECT_EQ(n, count);
        const std::string status = tdGraph()->getStatusText();
        int shownV = -1;
        int shownI = -1;
        const auto at = status.find("AttnV: ");
        ASSERT_NE(std::string::npos, at) << status;
        ASSERT_EQ(2, std::sscanf(status.c_str() + at, "AttnV: %d dB AttnI: %d dB", &shownV, &shownI))
            << status;
        EXPECT_EQ(shownV, maxV) << status;
        EXPECT_EQ(shownI, maxI) << status;
        EXPECT_GT(maxV, 0) << "the capture's peak is attenuated";
    }

    // View > Markers: MK2 enabled at a typed time lands on the nearest sample.
    const float wanted = data.get(n / 3).x + 0.3f * (data.get(n / 3 + 1).x - data.get(n / 3).x);
    bool markerDialog = false;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        auto* p_dlg =
            dynamic_cast<CMarkerDlg*>(WindowRegistry::instance().find(QApplication::activeModalWidget()));
        if (p_dlg == nullptr)
            return;
        markerDialog = true;
        p_dlg->CheckDlgButton(IDC_ENABLE_MK2, BST_CHECKED);
        p_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ENABLE_MK2, BN_CLICKED), 0);
        char typed[32];
        std::snprintf(typed, sizeof typed, "%.3f", static_cast<double>(wanted));
        p_dlg->GetDlgItem(IDC_X_MK2)->SetWindowText(typed);
        grab(p_dlg->widget(), "td-capture-markers.png");
        p_dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    command(ID_VIEW_MARKERS);
    ASSERT_TRUE(markerDialog);
    PEMarker* p_mk2 = tdGraph()->getMarker(1);
    ASSERT_NE(nullptr, p_mk2);
    EXPECT_TRUE(p_mk2->isEnabled());
    EXPECT_EQ(data.get(n / 3).x, p_mk2->getPos().x);
    grabMain("td-capture-marker-mk2.png");

    // Alerts the host raises in its time-domain datasets: three rows, the pane, the window, Clear All.
    host_->setSegmentStatus((1u << 1) | (1u << 5) | (1u << 24));
    command(ID_MODE_START);
    CAlertsDlg* p_alerts = programWindow<CAlertsDlg>();
    auto* p_rows = dynamic_cast<CListCtrl*>(p_alerts->GetDlgItem(IDC_ALERT_ROWS));
    ASSERT_NE(nullptr, p_rows);
    ASSERT_TRUE(waitFor([&] { return p_rows->GetItemCount() == 3; })) << p_rows->GetItemCount();
    host_->setSegmentStatus(0);
    command(ID_MODE_STOP);
    EXPECT_EQ("ALERT!", framePane(3));
    command(ID_MODE_ALERTS);
    EXPECT_TRUE(p_alerts->IsWindowVisible());
    grab(p_alerts->widget(), "td-capture-alerts.png");
    p_alerts->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ALERTS_CLEAR_ALL, BN_CLICKED), 0);
    EXPECT_EQ(0, p_rows->GetItemCount());
    EXPECT_EQ("", framePane(3));
}

// A single capture started after the time scale changed runs with the new options to its end, is drawn and
// can be saved. Save As with nothing captured says so instead of writing nothing silently.
TEST_F(TdCaptureTest, TheFirstSingleCaptureAfterAnOptionsChangeIsShownAndSaved)
{
    {  // one capture per start
        TdCfgOpts opts;
        opts.load();
        opts.getTdCfgObj().setCont(0);
        ASSERT_TRUE(opts.save());
    }
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    command(ID_SWITCH_TD);

    const std::string path = captures_.path() + "/single-td.csv";
    files_.answers.push_back(path);
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(0u, files_.requests.size()) << "no file is asked for without data";
    files_.answers.clear();
    ASSERT_EQ(1u, boxes_.texts().size());
    EXPECT_EQ(CQTXGUIDoc::NOTHING_TO_SAVE_TEXT, boxes_.texts().back());

    setTimeScaleTo5Ms();
    ASSERT_EQ(5000, storedTimeScale());

    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning() && drawnSeries() != nullptr; }, 15000))
        << "scanning " << document()->isScanning() << " empty " << document()->getTdContents()->isEmpty();
    EXPECT_EQ(5000, host_->tdConfig().timeScale);
    EXPECT_FALSE(document()->getTdContents()->isEmpty());
    const PEPointBuffer& data = drawnSeries()->getPoints();
    EXPECT_GT(data.get(data.getCount() - 1).x, 2500.0f) << "the whole 5 ms capture is drawn";

    files_.answers.push_back(path);
    command(ID_FILE_SAVE_AS);
    EXPECT_EQ(1u, files_.requests.size());
    std::istringstream saved(readText(path));
    int rows = 0;
    for (std::string line; std::getline(saved, line);)
        rows += !line.empty() && (line[0] == '-' || (line[0] >= '0' && line[0] <= '9')) ? 1 : 0;
    EXPECT_GE(rows, data.getCount()) << readText(path).substr(0, 400);
    EXPECT_EQ(1u, boxes_.texts().size()) << ::testing::PrintToString(boxes_.texts());
}

// Options applied while no capture runs are the options the next start takes: the continuous capture started
// after them is not restarted for them at its first record, and its auto-save writes the first record and the
// later ones into the one file of its run.
TEST_F(TdCaptureTest, OptionsAppliedWhileIdleAreTakenByTheStartWithoutARestart)
{
    {  // captures that repeat
        TdCfgOpts opts;
        opts.load();
        opts.getTdCfgObj().setCont(1);
        ASSERT_TRUE(opts.save());
    }
    setFileOptions(captures_.path(), true);
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    command(ID_SWITCH_TD);

    setTimeScaleTo5Ms();
    ASSERT_EQ(5000, storedTimeScale());

    command(ID_MODE_START);
    auto recorded = [&] {
        int records = 0;
        for (const auto& [name, n] : recordsByFile(captures_.path()))
            records += n;
        return records;
    };
    ASSERT_TRUE(waitFor([&] { return recorded() >= 3; }, 30000))
        << ::testing::PrintToString(recordsByFile(captures_.path()));
    command(ID_MODE_STOP);
    EXPECT_EQ(5000, host_->tdConfig().timeScale);
    const auto files = recordsByFile(captures_.path());
    ASSERT_EQ(1u, files.size()) << "the capture restarted: " << ::testing::PrintToString(files);
    EXPECT_GE(files[0].second, 3) << files[0].first;
}

// Options applied in the time-domain sheet and then left with Cancel, the user switches to tracking and starts a
// free run: the free run is what runs (its datasets arrive and are shown), not a time-domain capture that the
// applied options had left pending.
TEST_F(TdCaptureTest, AFreeRunAfterTimeDomainOptionsWereAppliedRunsAndShowsItsData)
{
    startApp();
    frame()->OnConnectionOpen();
    ASSERT_TRUE(waitFor([] { return QTXMngr::getInstance()->isConnected(); }));
    command(ID_SWITCH_TD);
    ASSERT_EQ(CQTXGUIView::e_graphTd, shownGraph());

    bool applied = false;
    QTimer::singleShot(0, [&] {
        pumpEvents();
        CTdGraphPropertySheet* p_sheet = programWindow<CTdGraphPropertySheet>();
        ASSERT_NE(nullptr, p_sheet) << "Graph Options showed no sheet";
        CWnd* p_meas = p_sheet->getGraphPage(0);
        p_meas->CheckDlgButton(IDC_CONTINUOUS, BST_CHECKED);
        p_meas->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONTINUOUS, BN_CLICKED), 0);
        p_sheet->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        applied = p_sheet->GetSafeHwnd() != nullptr;
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_VIEW_GRAPH_OPTIONS);
    ASSERT_TRUE(applied);
    {
        TdCfgOpts opts;
        opts.load();
        ASSERT_TRUE(opts.getTdCfgObj().isCont()) << ::testing::PrintToString(boxes_.texts());
    }

    command(ID_SWITCH_TRK);
    command(ID_MODE_START);
    CQTXGUIDoc* p_doc = document();
    EXPECT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() > 5; }, 10000))
        << "scanning " << p_doc->isScanning() << " mode " << p_doc->getScanMode() << " scanner mode "
        << QTXMngr::getInstance()->getScanner()->getScanMode();
    EXPECT_EQ(CQTXGUIDoc::e_smodeFree, p_doc->getScanMode());
    EXPECT_TRUE(p_doc->isScanning());
    EXPECT_EQ("SCAN", childPane(1));
    command(ID_MODE_STOP);
}

}  // namespace
}  // namespace shelltest
