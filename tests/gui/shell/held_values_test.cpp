// Values the profile holds outside what their pages offer, through the whole program: a time plot series whose
// quantity is no quantity, and a tracking configuration whose text selects a harmonic, a partner, a group or a
// frame count its page does not offer. At start such a value is held, told once and stored as held: the page
// shows it, the plot draws it, the receiver is sent it, and the next start says nothing. A setup holding it is
// refused whole, the profile unchanged.
#include "ShellFixture.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/util/Properties.h"
#include "gui/pagesdialogs/PageControls.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/graph/PESubset.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/graph/PETimeGraph.h"
#include "qtx2gui/source/graph/QuantityNames.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/Persistent.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"
#include "qtx2gui/source/ui/pagesdialogs/CStdGraphPropertySheet.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/ShellPeer.h"

using namespace shell_ids;

namespace shelltest {
namespace {

constexpr int IDC_ACTIVE_MEASUREMENTS = 1132;
constexpr int IDC_QUANTITY = 1029;

// The demo setup's time plot series.
constexpr const char* SERIES_TITLE = "13.56: 1: 1: Voltage";

class HeldValuesTest : public ShellTest {
protected:
    // Sets one line of the stored tracking configuration, the others as the demo setup stored them.
    static void storeTrackingLine(const char* key, const std::string& text)
    {
        Persistent bag;
        bag.loadProperties("StdCfg");
        bag.getProperties()->setProperty(key, text.c_str(), true);
        ASSERT_TRUE(bag.saveProperties("StdCfg"));
    }

    static std::string storedTrackingLine(const char* key)
    {
        Persistent bag;
        bag.loadProperties("StdCfg");
        return bag.getProperties()->getProperty(key, "<absent>").c_str();
    }

    // The message boxes since `from` whose text holds `part`.
    std::vector<std::string> boxesWith(const std::string& part, size_t from = 0) const
    {
        const std::vector<std::string> texts = boxes_.texts();
        std::vector<std::string> found;
        for (size_t i = from; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos)
                found.push_back(texts[i]);
        return found;
    }

    // The Active Measurements list of the tracking sheet, as Mode > Options shows it; the sheet is cancelled.
    std::vector<std::string> activeMeasurements()
    {
        CScanPropertySheet* p_sheet = document()->getScanSheet();
        std::vector<std::string> lines;
        bool shown = false;
        auto* p_timer = new QTimer;
        p_timer->setInterval(5);
        QObject::connect(p_timer, &QTimer::timeout, [&, p_timer] {
            if (p_sheet->GetSafeHwnd() == nullptr || !p_sheet->widget()->isVisible())
                return;
            p_timer->stop();
            p_timer->deleteLater();
            pumpEvents();
            lines = pagectl::lines(p_sheet->getPage(CScanPropertySheet::e_pageFreq), IDC_ACTIVE_MEASUREMENTS);
            shown = true;
            p_sheet->PressButton(PSBTN_CANCEL);
        });
        p_timer->start();
        command(ID_MODE_TRK_OPTIONS);
        EXPECT_TRUE(waitFor([&] { return shown; })) << "the tracking sheet did not show";
        return lines;
    }

    // The quantity the time plot page selects when View > Graph Options opens it; the sheet is cancelled.
    std::string timePageQuantity()
    {
        std::string quantity = "<not shown>";
        QTimer::singleShot(0, [&] {
            pumpEvents();
            auto* p_sheet = programWindow<CStdGraphPropertySheet>();
            if (p_sheet == nullptr)
                return;
            auto* p_combo = dynamic_cast<CComboBox*>(p_sheet->getGraphPage(0)->GetDlgItem(IDC_QUANTITY));
            if (p_combo != nullptr && p_combo->GetCurSel() >= 0)
                p_combo->GetLBText(p_combo->GetCurSel(), quantity);
            p_sheet->PressButton(PSBTN_CANCEL);
        });
        command(ID_VIEW_GRAPH_OPTIONS);
        pumpEvents();
        return quantity;
    }

    // The program's key as the profile holds it.
    static RegKey profileKey()
    {
        AppProfile& profile = Persistent::profile();
        const std::optional<RegKey> app = profile.store().readKey(profile.appKey());
        return app ? *app : RegKey();
    }

    std::string setupPath() const { return captures_.path() + "/held.reg"; }
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The time plot's series stored with a quantity that is no quantity code (0xFFFFFFFF): its title names
// Voltage, and that is what the start takes, says, and stores; the plot then draws the voltage the table
// shows, the page selects Voltage, and the next start says nothing.
TEST_F(HeldValuesTest, ASeriesQuantityOutsideTheTableIsTheQuantityItsTitleNamesInThePlotAndThePage)
{
    const std::string series = Persistent::instanceSection("TimeGraphSS");
    AppProfile& profile = Persistent::profile();
    ASSERT_TRUE(profile.writeProfileInt(series, "SS0.Units", static_cast<int>(0xFFFFFFFFu)));

    startApp();
    ASSERT_TRUE(waitFor([&] { return !boxesWith("quantity of a series").empty(); }))
        << ::testing::PrintToString(boxes_.texts());
    const std::vector<std::string> told = boxesWith("quantity of a series");
    ASSERT_EQ(1u, told.size()) << ::testing::PrintToString(told);
    EXPECT_NE(std::string::npos, told[0].find("(-1)")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("; 4 is used.")) << told[0];
    EXPECT_EQ(4,
              static_cast<int>(*profile.store().getValue(profile.sectionKey(series), "SS0.Units")->asDword()))
        << "the held quantity is stored as held";

    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    const float volts[] = {40.0f, 41.5f};
    for (float v : volts)
        p_doc->getStdContents()->addDataset(*harmonicsDataset(v, 0.5f));
    command(ID_VIEW_TIME_PLOT_TRK);
    auto* p_plot = static_cast<PETimeGraph*>(ShellPeer::graph(*view(), CQTXGUIView::e_graphStdTime));
    ASSERT_NE(nullptr, p_plot);
    ASSERT_EQ(1, p_plot->subsets().getNumSubsets());
    PESubset* p_series = p_plot->subsets().getSubset(0);
    // The label is the title (the plot's subtitle): the quantity it names is the one the series draws.
    ASSERT_EQ(SERIES_TITLE, p_series->getTitle());
    const int named = PESubsetList::quantityNamed(p_series->getTitle());
    ASSERT_EQ(4, named);
    EXPECT_EQ(named, p_series->getUnits());
    ASSERT_TRUE(waitFor([&] { return p_series->getPoints().getCount() == 2; }));
    for (int i = 0; i < 2; ++i) {
        StdRecord rec{};
        rec.voltage = volts[i];
        rec.current = 0.5f;
        EXPECT_FLOAT_EQ(volts[i], p_series->getPoints().get(i).y) << "point " << i;
        EXPECT_FLOAT_EQ(static_cast<float>(CQTXGUIView::timePlotValue(named, rec, nullptr)),
                        p_series->getPoints().get(i).y);
    }
    EXPECT_EQ(QUANTITY_TITLES[named], timePageQuantity());

    // What the next start reads: nothing to tell.
    PESubsetList next;
    next.setSection("TimeGraphSS");
    next.load();
    EXPECT_TRUE(next.getOutOfRange().empty()) << outOfRangeNotice(next.getOutOfRange().front());
    EXPECT_EQ(4, next.getSubset(0)->getUnits());
    const size_t before = boxes_.texts().size();
    closeApp();
    startApp();
    pumpEvents();
    EXPECT_TRUE(boxesWith("stored setting", before).empty()) << ::testing::PrintToString(boxes_.texts());
}

// A stored tracking configuration whose fundamental selects harmonic index 9 beside H1 and H2 (the page offers
// H1 to H5): the start tells it once, the harmonic is left out (never taken as H5), the page lists H1 and H2,
// the receiver measures H1 and H2, and the held selection is stored, so that the next start says nothing.
TEST_F(HeldValuesTest, AHarmonicThePageDoesNotOfferIsLeftOutToldOnceAndNotSent)
{
    ASSERT_NO_FATAL_FAILURE(storeTrackingLine("StdCfg.Fund1.HarmSel", "3{0,1,9}"));
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    ASSERT_TRUE(waitFor([&] { return !boxesWith("harmonic index").empty(); }))
        << ::testing::PrintToString(boxes_.texts());
    const std::vector<std::string> told = boxesWith("harmonic index");
    ASSERT_EQ(1u, told.size()) << ::testing::PrintToString(told);
    for (const char* part : {"\"harmonic index of fundamental 1\" of the Frequency Selection page (9)",
                             "; the selection H1, H2 is used."})
        EXPECT_NE(std::string::npos, told[0].find(part)) << told[0];
    EXPECT_EQ("2{0,1}", storedTrackingLine("StdCfg.Fund1.HarmSel"));

    const std::vector<std::string> lines = activeMeasurements();
    EXPECT_EQ(2u, lines.size()) << ::testing::PrintToString(lines);

    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->getStdContents()->getNumSamples() >= 1; }));
    {
        CriticalSectionGuard hold(host_->state().lock());
        StdFundamental f;
        ASSERT_TRUE(host_->state().instrument().stdCfg().getFundamental(f, 0));
        EXPECT_EQ(0x3, f.HarmSel) << "the receiver measures H1 and H2";
    }
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isStopped(*p_doc); }));

    // What the next start reads: nothing to tell.
    ConfigRecord next;
    StdCfgObj cfg;
    next.load(cfg);
    EXPECT_TRUE(next.getOutOfRange().empty()) << outOfRangeNotice(next.getOutOfRange().front());
    const size_t before = boxes_.texts().size();
    closeApp();
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    EXPECT_TRUE(boxesWith("stored setting", before).empty()) << ::testing::PrintToString(boxes_.texts());
    EXPECT_EQ(2u, activeMeasurements().size());
}

// A setup whose tracking configuration holds an index or count its page does not offer, recalled with File >
// Recall Setup: refused whole, naming the page's value as stored, and the profile is as it was.
TEST_F(HeldValuesTest, ASetupWhoseTrackingTextHoldsWhatThePageDoesNotOfferIsRefusedWhole)
{
    startApp();
    files_.answers = {setupPath()};
    command(ID_FILE_SAVE_SETUP);
    const std::string saved = readFile(setupPath());
    ASSERT_NE(std::string::npos, saved.find("StdCfg.Fund1.HarmSel=3{0,1,2}")) << saved;
    struct Case {
        const char* line;  // as the setup holds it
        const char* edited;
        const char* named;  // in the refusal
    };
    const Case cases[] = {
        {"StdCfg.Fund1.HarmSel=3{0,1,2}", "StdCfg.Fund1.HarmSel=3{0,1,9}",
         "\"harmonic index of fundamental 1\" of the Frequency Selection page (9)"},
        {"StdCfg.Fund1.HarmSel=3{0,1,2}", "StdCfg.Fund1.HarmSel=3{0,-1,2}",
         "\"harmonic index of fundamental 1\" of the Frequency Selection page (-1)"},
        {"StdCfg.Fund1.HarmSel=3{0,1,2}", "StdCfg.Fund1.HarmSel=3{0,x,2}",
         "\"harmonic index of fundamental 1\" of the Frequency Selection page (\"x\") is not a number"},
        {"StdCfg.Fund1.IMF2=0", "StdCfg.Fund1.IMF2=2",
         "\"intermodulation partner fundamental\" of the Frequency Selection page (2)"},
        {"StdCfg.ToneGroupNum=0", "StdCfg.ToneGroupNum=9",
         "\"fundamental group\" of the Frequency Selection page (9)"},
        {"StdCfg.States1.TrkStateNumFrames=0", "StdCfg.States1.TrkStateNumFrames=1000",
         "\"number of frames of a state\" of the Frequency Selection page (1000)"},
    };
    const RegKey before = profileKey();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        std::string text = saved;
        const size_t at = text.find(c.line);
        ASSERT_NE(std::string::npos, at);
        text.replace(at, std::string(c.line).size(), c.edited);
        std::ofstream(setupPath(), std::ios::binary | std::ios::trunc) << text;
        const size_t from = boxes_.texts().size();
        files_.answers = {setupPath()};
        command(ID_FILE_RECALL_SETUP);
        const std::vector<std::string> refused = boxesWith("The setup was not recalled", from);
        ASSERT_EQ(1u, refused.size()) << ::testing::PrintToString(boxes_.texts());
        EXPECT_NE(std::string::npos, refused[0].find(c.named)) << refused[0];
        EXPECT_TRUE(profileKey() == before) << "the profile changed";
    }
}

}  // namespace
}  // namespace shelltest
