// The tool dialogs end to end: File Options names and auto-saves a run into a folder chosen with the
// picker, with two custom columns; Gain Ctrl sets the receiver's voltage attenuator; the dataset dialog
// moves the table; a saved setup brings the file options back after a change.
#include "DialogDriving.h"
#include "ShellFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <filesystem>
#include <cstring>
#include <functional>
#include <regex>

#include "qtx/source/AttnCfgObj.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CCustomOutputDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CDatasetDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CGainCtrlDialog.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2gui/source/ui/qtxview/StdTableView.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"

using namespace shell_ids;
namespace fs = std::filesystem;

namespace shelltest {
namespace {

constexpr int STEP = 0;
constexpr int VOLTAGE = 8;

void pickQuantity(CDialog& dlg, int quantity)
{
    auto* list = qobject_cast<QListWidget*>(control(dlg, CCustomOutputDlg::IDC_AVAILABLE));
    ASSERT_NE(nullptr, list);
    const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(MEAS_QUANTITIES[quantity].title),
                                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_FALSE(found.isEmpty()) << MEAS_QUANTITIES[quantity].title;
    list->setCurrentItem(found.front());
    click(dlg, CCustomOutputDlg::IDC_ADD);
}

void saveImage(CWnd& dlg, const std::string& name)
{
    QWidget* w = dlg.widget();
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(w->grab().save(QString::fromStdString(reviewImagePath(name))));
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

class ToolsE2ETest : public ShellTest {
protected:
    // File > File Options... with `steps` on the dialog; returns the Tool text it opened with.
    std::string fileOptions(const std::function<void(CDialog&)>& steps)
    {
        std::string openedTool;
        inNextModal([&](CDialog& d) {
            openedTool = d.GetDlgItemText(CSaveFileDlg::IDC_TOOL);
            steps(d);
        });
        command(ID_FILE_OPTIONS);
        return openedTool;
    }

    int receiverVoltageAttn()
    {
        std::lock_guard<CriticalSection> lock(host_->state().lock());
        return host_->state().instrument().attnCfg().getVoltage();
    }
};

TEST_F(ToolsE2ETest, FileOptionsGainDatasetAndSetups)
{
    startApp();
    connect();
    const std::string autoFolder = captures_.path() + "/auto";
    fs::create_directories(autoFolder);

    // File Options: naming with Tool, Batch and Run, auto-save into a folder chosen with Browse, and the
    // custom output narrowed to Voltage and Step.
    files_.answers = {autoFolder};
    fileOptions([&](CDialog& d) {
        check(d, CSaveFileDlg::IDC_ENABLE_NAMING, true);
        typeText(d, CSaveFileDlg::IDC_TOOL, "Line3");
        typeText(d, CSaveFileDlg::IDC_BATCH, "L7");
        typeText(d, CSaveFileDlg::IDC_RUN, "2");
        check(d, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, true);
        click(d, CSaveFileDlg::IDC_BROWSE);
        check(d, CSaveFileDlg::IDC_CUSTOM_OUTPUT, true);
        inNextModal([](CDialog& o) {
            click(o, CCustomOutputDlg::IDC_REMOVE_ALL);
            pickQuantity(o, VOLTAGE);
            pickQuantity(o, STEP);
            saveImage(o, "tools-e2e-custom-output.png");
            click(o, IDOK);
        });
        click(d, CSaveFileDlg::IDC_OPTIONS);
        saveImage(d, "tools-e2e-file-options.png");
        click(d, CSaveFileDlg::IDC_OK);
    });
    ASSERT_EQ(1u, files_.requests.size());
    EXPECT_TRUE(files_.requests[0].folder);
    EXPECT_EQ("Select Auto-Save Folder", files_.requests[0].title);
    EXPECT_EQ(captures_.path(), files_.requests[0].initialDir);
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
    SaveFileOpts stored;
    stored.load();
    EXPECT_EQ("Line3", stored.getFolderName(0));
    EXPECT_EQ("L7", stored.getFolderName(3));
    EXPECT_EQ(2, stored.getRun());
    EXPECT_EQ(autoFolder, stored.getRootDir());
    EXPECT_TRUE(stored.isAutoSaveEnabled());

    // Mode > Start, then Stop: the run is titled with the next run number and auto-saved below the tool's
    // folder; the stored run number stays.
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return document()->getStdContents()->getNumSamples() >= 5; }));
    const std::string title = document()->GetTitle();
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !document()->isScanning(); }));
    EXPECT_TRUE(std::regex_match(title, std::regex(R"(TRK_\d{4}-\d\d-\d\d_\d{6}_L7_Run3)"))) << title;
    stored.load();
    EXPECT_EQ(2, stored.getRun());
    const std::string folder = autoFolder + "/Line3/TRK";
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{title + "_0.csv"}, names);
    const std::vector<std::string> rows = lines(readText(folder + "/" + title + "_0.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(0u, rows.front().find("Firmware Rev,GUI Rev, IP")) << rows.front();
    // The firmware revision is the connected receiver's.
    const MCT_Identity receiver = QTXMngr::getInstance()->getHostIdentity()->identity;
    const std::string receiverName(receiver.name, strnlen(receiver.name, sizeof receiver.name));
    ASSERT_FALSE(receiverName.empty());
    ASSERT_GT(rows.size(), 1u);
    EXPECT_EQ(0u, rows[1].find(receiverName)) << rows[1];
    // Step once, then the voltage of each of the demo setup's three harmonics; no other quantity.
    const std::string header = "Step,13.56MHz_V_h_1,13.56MHz_V_h_2,13.56MHz_V_h_3,";
    const auto at = std::find(rows.begin(), rows.end(), header);
    ASSERT_NE(rows.end(), at) << ::testing::PrintToString(rows);
    ASSERT_NE(rows.end(), at + 1);
    EXPECT_EQ(4, std::count(at[1].begin(), at[1].end(), ',')) << at[1];
    grabMain("tools-e2e-after-run.png");

    // Mode > Gain Ctrl...: 18 dB on the voltage attenuator, Ok.
    command(ID_MODE_GAIN_CTRL);
    CGainCtrlDialog* p_gain = programWindow<CGainCtrlDialog>();
    ASSERT_TRUE(p_gain->IsWindowVisible());
    check(*p_gain, CGainCtrlDialog::IDC_MANUAL, true);
    auto* voltage = qobject_cast<QComboBox*>(control(*p_gain, CGainCtrlDialog::IDC_VOLTAGE));
    ASSERT_NE(nullptr, voltage);
    const int index = voltage->findText("18");
    ASSERT_GE(index, 0);
    voltage->setCurrentIndex(index);
    saveImage(*p_gain, "tools-e2e-gain-control.png");
    click(*p_gain, CGainCtrlDialog::IDC_OK);
    pumpEvents();
    EXPECT_EQ(18, receiverVoltageAttn());
    EXPECT_FALSE(p_gain->IsWindowVisible());

    // View > Dataset...: the table moves to the number typed.
    const std::vector<std::string> before = tableTexts(view());
    const int last = shownDataset();
    ASSERT_GE(last, 3);
    const int chosen = last - 2;
    std::string range;
    inNextModal([&](CDialog& d) {
        range = d.GetDlgItemText(CDatasetDlg::IDC_RANGE);
        typeText(d, CDatasetDlg::IDC_DATASET, std::to_string(chosen));
        saveImage(d, "tools-e2e-dataset-dlg.png");
        sendKey(control(d, CDatasetDlg::IDC_DATASET), Qt::Key_Return);
    });
    command(ID_VIEW_DATASET_TRK);
    EXPECT_EQ(std::to_string(last), range.substr(range.rfind(' ') + 1)) << range;
    EXPECT_EQ(chosen, shownDataset());
    const std::vector<std::string> after = tableTexts(view());
    EXPECT_EQ(datasetNumberIn(before) - 2, datasetNumberIn(after)) << ::testing::PrintToString(after);
    grabMain("tools-e2e-dataset-moved.png");

    // File > Save Setup..., a changed Tool, File > Recall Setup...: "Line3" is back.
    const std::string setup = captures_.path() + "/line3.reg";
    files_.requests.clear();
    files_.answers = {captures_.path() + "/line3"};
    command(ID_FILE_SAVE_SETUP);
    ASSERT_TRUE(fs::exists(setup)) << "the prompt adds .reg";
    EXPECT_EQ("Line3", fileOptions([](CDialog& d) {
                  typeText(d, CSaveFileDlg::IDC_TOOL, "Line9");
                  click(d, CSaveFileDlg::IDC_OK);
              }));
    stored.load();
    EXPECT_EQ("Line9", stored.getFolderName(0));
    files_.answers = {setup};
    command(ID_FILE_RECALL_SETUP);
    ASSERT_EQ(2u, files_.requests.size());
    EXPECT_TRUE(files_.requests[1].open);
    stored.load();
    EXPECT_EQ("Line3", stored.getFolderName(0));
    EXPECT_EQ("Line3", fileOptions([](CDialog& d) { click(d, CSaveFileDlg::IDC_CANCEL); }));
    EXPECT_TRUE(boxes_.requests.empty()) << ::testing::PrintToString(boxes_.texts());
    grabMain("tools-e2e-recalled.png");
}

}  // namespace
}  // namespace shelltest
