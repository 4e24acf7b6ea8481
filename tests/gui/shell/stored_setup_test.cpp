// The guard of every value the program keeps: the values come from what the program itself stores (its
// option pages and sheets applied, a capture run in each mode, the program closed), exported with its own
// File > Save Setup; each is declared in the catalogue with its kind and range, and each declared record is
// in that export. Recalled at its edges and beyond, a value is refused whole or taken; one that goes to the
// receiver is what the stand-in host then holds.
#include "ShellFixture.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "DialogDriving.h"
#include "common/util/Properties.h"
#include "qtx/client/QTXCTypes.h"
#include "qtx/source/AvgExObj.h"
#include "qtx/source/StdCfgObj.h"
#include "qtx/source/SweepCfgObj.h"
#include "qtx/source/TdCfgObj.h"
#include "qtx/source/TriggerObj.h"
#include "qtx2gui/platform/registry/AppProfile.h"
#include "qtx2gui/platform/registry/RegKey.h"
#include "qtx2gui/platform/registry/RegistryStore.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CPropertySheet.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/DeeSegmentList.h"
#include "qtx2gui/qtxcomm/GUIArcCfgObj.h"
#include "qtx2gui/source/graph/PESubsetList.h"
#include "qtx2gui/source/regopts/AppInstanceOpts.h"
#include "qtx2gui/source/regopts/AppOpts.h"
#include "qtx2gui/source/regopts/ArcRules.h"
#include "qtx2gui/source/regopts/CQTXGUISetupDoc.h"
#include "qtx2gui/source/regopts/ConfigRecord.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/regopts/GraphOpts.h"
#include "qtx2gui/source/regopts/GraphRules.h"
#include "qtx2gui/source/regopts/LineSecOpts.h"
#include "qtx2gui/source/regopts/RemoteDbgOpts.h"
#include "qtx2gui/source/regopts/SaveFileOpts.h"
#include "qtx2gui/source/regopts/SpectralOpts.h"
#include "qtx2gui/source/regopts/StoredValues.h"
#include "qtx2gui/source/regopts/SweepCfgOpts.h"
#include "qtx2gui/source/regopts/SweepGraphOpts.h"
#include "qtx2gui/source/regopts/TdCfgOpts.h"
#include "qtx2gui/source/regopts/TrackingRules.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CRemoteDebugDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/SectionLoads.h"
#include "support/TestLocale.h"
#include "support/ShellPeer.h"
#include "support/SetupFiles.h"

using namespace shell_ids;

namespace shelltest {
namespace {

using sectionloads::sectionLoads;

// Presses OK on every dialog and sheet the program shows while it lives, as a user who changed something on
// each page does (a page that was not changed saves nothing); one that stays open after its OK (a page
// refused) is cancelled and named. The file options' folder is browsed for first, the debug log given a file.
class OkEverything {
public:
    explicit OkEverything(std::string logFile) : logFile_(std::move(logFile)) { next(); }
    ~OkEverything() { *p_alive_ = false; }
    OkEverything(const OkEverything&) = delete;
    OkEverything& operator=(const OkEverything&) = delete;

    std::vector<std::string> refused;
    std::vector<std::string> pressed;

private:
    static void clickOk(CWnd* p_wnd, QWidget* window)
    {
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            const QString text = button->text().remove('&');
            if (text == "OK" && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        p_wnd->SendMessage(WM_COMMAND, IDOK, 0);
    }

    // A de-embedding segment of the user's: typed in, added.
    static void addSegment(CPropertyPage* p_page)
    {
        enum : int {
            IDC_DEE_ENABLE = 1075,
            IDC_DEE_Z_ENTRY = 1152,
            IDC_DEE_LENGTH = 1073,
            IDC_DEE_A = 1072,
            IDC_DEE_VELOCITY = 1076,
            IDC_DEE_ADD = 1068
        };
        pagectl::click(p_page, IDC_DEE_ENABLE);
        pagectl::select(p_page, IDC_DEE_Z_ENTRY, 1);
        pagectl::type(p_page, IDC_DEE_LENGTH, "12.5");
        pagectl::type(p_page, IDC_DEE_A, "50");
        pagectl::type(p_page, IDC_DEE_VELOCITY, "0.66");
        pagectl::click(p_page, IDC_DEE_ADD);
    }

    // Each look has a timer of its own: one that fires while a dialog's OK runs answers the dialog it opens.
    void next()
    {
        QTimer::singleShot(5, [this, alive = p_alive_] {
            if (*alive)
                step();
        });
    }

    void step()
    {
        next();
        QWidget* modal = QApplication::activeModalWidget();
        CWnd* p_wnd = modal != nullptr ? WindowRegistry::instance().find(modal) : nullptr;
        if (p_wnd == nullptr || !handling_.insert(p_wnd).second)
            return;
        pressed.push_back(modal->windowTitle().toStdString());
        auto* p_sheet = dynamic_cast<CPropertySheet*>(p_wnd);
        if (p_sheet != nullptr) {
            for (int i = 0; i < p_sheet->GetPageCount(); ++i) {
                p_sheet->SetActivePage(i);
                pumpEvents();
                CPropertyPage* p_page = p_sheet->GetPage(i);
                if (auto* p_dee = dynamic_cast<CDeembedPage*>(p_page))
                    addSegment(p_dee);
                if (auto* p_mine = dynamic_cast<CMyPropPage*>(p_page))
                    p_mine->setModified(TRUE);
                else if (p_page != nullptr)
                    p_page->SetModified(TRUE);
            }
            p_sheet->PressButton(PSBTN_OK);
        } else {
            if (dynamic_cast<CSaveFileDlg*>(p_wnd) != nullptr) {
                check(*p_wnd, CSaveFileDlg::IDC_ENABLE_NAMING, true);
                check(*p_wnd, CSaveFileDlg::IDC_ENABLE_AUTO_SAVE, true);
                click(*p_wnd, CSaveFileDlg::IDC_BROWSE);
            }
            if (dynamic_cast<CRemoteDebugDlg*>(p_wnd) != nullptr)
                p_wnd->SetDlgItemText(CRemoteDebugDlg::IDC_LOG_FILE, logFile_);
            clickOk(p_wnd, modal);
        }
        pumpEvents();
        if (p_wnd->GetSafeHwnd() != nullptr && modal->isVisible()) {
            refused.push_back(modal->windowTitle().toStdString());
            if (p_sheet != nullptr)
                p_sheet->PressButton(PSBTN_CANCEL);
            else if (auto* p_dlg = dynamic_cast<CDialog*>(p_wnd))
                p_dlg->EndDialog(IDCANCEL);
        }
        handling_.erase(p_wnd);
    }

    std::string logFile_;
    std::shared_ptr<bool> p_alive_ = std::make_shared<bool>(true);
    std::set<CWnd*> handling_;
};

// One value of a setup: a profile value, or a line of a property bag (its name and text).
struct SetupValue {
    std::string instanceKey;  // "0", or empty for a section below the program's key
    std::string section;
    std::string key;
    bool inBag = false;
    RegValue value;  // a profile value
    std::string bagLine;  // the value name "P<n>" of a bag line
    std::string bagText;
};

std::vector<SetupValue> valuesOf(const RegKey& app)
{
    std::vector<SetupValue> all;
    const auto walkSection = [&all](const std::string& instance, const RegKey& section) {
        const RegValue* p_count = section.findValue("NumProps");
        const int lines = p_count && p_count->asDword() ? static_cast<int>(*p_count->asDword()) : 0;
        for (const auto& [name, value] : section.values()) {
            SetupValue v{instance, section.name(), name, false, value, {}, {}};
            const bool bagLine = lines > 0 && name.size() > 1 && (name[0] == 'P') &&
                                 std::isdigit(static_cast<unsigned char>(name[1])) != 0;
            if (bagLine) {
                const std::string text = value.asString().value_or("");
                const std::size_t eq = text.find('=');
                v.inBag = true;
                v.key = text.substr(0, eq);
                v.bagLine = name;
                v.bagText = eq == std::string::npos ? std::string() : text.substr(eq + 1);
            }
            all.push_back(v);
        }
    };
    for (const auto& entry : app.subKeys()) {
        const RegKey& key = *entry.second;
        if (key.name().size() == 1 && std::isdigit(static_cast<unsigned char>(key.name()[0])) != 0) {
            for (const auto& record : key.subKeys())
                walkSection(key.name(), *record.second);
        } else {
            walkSection("", key);
        }
    }
    return all;
}

std::string nameOf(const SetupValue& v)
{
    return (v.instanceKey.empty() ? "" : v.instanceKey + "\\") + v.section + " " + v.key;
}

RegistryStore& programStore()
{
    return AppProfile::application().store();
}

class StoredSetupTest : public ShellTest {
protected:
    // The program's whole key as File > Save Setup exported it, once the program stored what it stores in use:
    // connected to the stand-in host, every option sheet and dialog of each mode applied with OK, a capture
    // started and stopped in each mode, the program closed (it saves what it keeps at exit) and started again.
    // Made once for all the tests of a process; the profile then holds it.
    RegKey programsSetup()
    {
        static std::optional<RegKey> made;
        if (!made) {
            made = driveTheProgram();
            std::remove(setupPath_.c_str());
        }
        // The connection to this test's stand-in host.
        RegKey app = *made;
        if (RegKey* p_conn = app.findKey("0\\ConnOpts"))
            p_conn->setValue("TCPIPPort", RegValue::fromDword(static_cast<uint32_t>(host_->port())));
        restore(app);
        return app;
    }

    RegKey driveTheProgram()
    {
        CQTXGUIDoc* p_doc = nullptr;
        [&] { ASSERT_NO_FATAL_FAILURE(startConnected(p_doc)); }();
        if (p_doc == nullptr)
            return RegKey();
        {
            OkEverything ok(dir_.file("debug.log"));
            const auto capture = [&](UINT start, int mode, const std::function<void()>& whileRunning = {}) {
                command(start);
                EXPECT_TRUE(waitFor([&] {
                    return p_doc->isScanning() &&
                           (mode != CQTXGUIDoc::e_smodeFree ||
                            p_doc->getStdContents()->getNumSamples() > 0) &&
                           (mode != CQTXGUIDoc::e_smodeSweep || p_doc->getSweepCount() >= 1);
                })) << "mode "
                    << mode << " did not start";
                if (whileRunning)
                    whileRunning();
                EXPECT_EQ(mode, p_doc->getScanMode());
                command(ID_MODE_STOP);
                EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isStopped(*p_doc); }))
                    << "mode " << mode << " did not stop";
            };
            const auto roads = [&](std::initializer_list<UINT> ids) {
                for (UINT id : ids)
                    command(id);
            };
            // Tracking: a capture, saved to a file (the program's recently used files); the tracking sheet, the
            // file options (auto-save on, its folder picked), the debug log's options and each graph's options.
            capture(ID_MODE_START, CQTXGUIDoc::e_smodeFree, [&] {
                files_.answers = {dir_.file("capture.csv")};
                command(ID_FILE_SAVE_AS);
            });
            command(ID_MODE_OPTIONS);
            files_.answers = {captures_.path()};
            roads({ID_FILE_OPTIONS, ID_DEBUG_LOG_OPTIONS, ID_VIEW_GRAPH_OPTIONS, ID_VIEW_TIME_PLOT_TRK,
                   ID_VIEW_GRAPH_OPTIONS, ID_VIEW_SMITH_CHART, ID_VIEW_GRAPH_OPTIONS, ID_VIEW_TABLE_TRK});
            capture(ID_MODE_START_TRIGGER, CQTXGUIDoc::e_smodeTrigger);
            // Spectral search and time domain: each sheet and graph, and a capture.
            roads({ID_SWITCH_SP, ID_MODE_OPTIONS, ID_VIEW_GRAPH_OPTIONS});
            capture(ID_MODE_START, CQTXGUIDoc::e_smodeSweep);
            roads({ID_SWITCH_TD, ID_MODE_OPTIONS, ID_VIEW_GRAPH_OPTIONS});
            capture(ID_MODE_START, CQTXGUIDoc::e_smodeTd);
            roads({ID_SWITCH_TRK});
            EXPECT_GT(ok.pressed.size(), 8u);
            EXPECT_TRUE(ok.refused.empty())
                << "still open after OK: " << ::testing::PrintToString(ok.refused);
        }
        // Closed as the user closes it: it keeps its bars' layout.
        command(ID_APP_EXIT);
        EXPECT_EQ(nullptr, app_->m_pMainWnd) << "the program did not close";
        closeApp();
        // Started again with a time-domain record to open, as from a file manager: a file it has opened.
        const std::string record = dir_.file("record.csv");
        std::ofstream(record, std::ios::binary)
            << "Time (uSecs), RMS Voltage, RMS Current, Phase (Rad), AttnV, AttnI\r\n0,1,2,3,0,0\r\n";
        app_ = std::make_unique<CQTXGUIApp>();
        app_->SetCommandLine({record});
        EXPECT_TRUE(app_->InitInstance()) << ::testing::PrintToString(boxes_.texts());
        pumpEvents();
        files_.answers = {setupPath_};
        command(ID_FILE_SAVE_SETUP);
        closeApp();
        RegistryStore read(dir_.file("read.store"));
        read.importFile(setupPath_);
        std::optional<RegKey> app = read.readKey(AppProfile::APP_KEY);
        EXPECT_TRUE(app.has_value()) << "File > Save Setup wrote no setup";
        return app ? *app : RegKey();
    }

    // A setup file holding `app` as the program's key.
    std::string writeSetup(const RegKey& app, const std::string& name)
    {
        const std::string storePath = dir_.file(name + ".store");
        std::remove(storePath.c_str());
        RegistryStore store(storePath);
        store.update([&](RegKey& root) {
            RegKey& target = root.createKey(AppProfile::APP_KEY);
            target = app;
            return true;
        });
        const std::string path = dir_.file(name + ".reg");
        AppProfile(store).exportProfile(path);
        return path;
    }

    // The recall's error, empty when the setup was recalled.
    std::string recall(const std::string& path) { return recallSetupFile(path); }

    void restore(const RegKey& app)
    {
        programStore().update([&](RegKey& root) {
            root.createKey(AppProfile::APP_KEY) = app;
            return true;
        });
    }

    RegKey exported()
    {
        std::optional<RegKey> app = programStore().readKey(AppProfile::APP_KEY);
        return app ? *app : RegKey();
    }

    void tryEachValue(int half, int& refused, int& taken);

    TempDir dir_;
    std::string setupPath_ = dir_.file("program.reg");
};

// The value as its copy in `app` is changed to `text` (a bag line's value) or `value`.
void setValue(RegKey& app, const SetupValue& v, const RegValue& value, const std::string& text)
{
    RegKey& section =
        v.instanceKey.empty() ? *app.findKey(v.section) : *app.findKey(v.instanceKey + "\\" + v.section);
    if (v.inBag)
        section.setValue(v.bagLine, RegValue::fromString(v.key + "=" + text));
    else
        section.setValue(v.key, value);
}

// What the records of every section of the catalogue take a bound for, loading the profile as it stands. A
// section without its load fails.
std::vector<OutOfRange> boundsTaken()
{
    std::vector<OutOfRange> all;
    for (const StoredSection& section : storedCatalogue()) {
        const auto found = sectionLoads().find(section.name);
        if (found == sectionLoads().end()) {
            ADD_FAILURE() << "the catalogue's section " << section.name << " has no load in sectionLoads()";
            continue;
        }
        if (!found->second.load)
            continue;
        for (const OutOfRange& bound : found->second.load())
            all.push_back(bound);
    }
    return all;
}

std::string realText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// An end of a range exactly ("%f" would show a millionth's end as 0).
std::string edgeRealText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

// Every value a setup of the program holds is one the catalogue declares with its kind and range, and that
// setup is recalled as it stands: a value added without a declaration fails here (a recall would take it
// unchecked, as one the program does not read).
TEST_F(StoredSetupTest, EveryValueTheProgramStoresHasItsRange)
{
    const RegKey app = programsSetup();
    const std::vector<SetupValue> values = valuesOf(app);
    EXPECT_GT(values.size(), 150u);
    std::set<const StoredValue*> held;
    for (const SetupValue& v : values) {
        const StoredValue* p_declared = findStoredValue(v.section, !v.instanceKey.empty(), v.key, v.inBag);
        EXPECT_NE(nullptr, p_declared) << nameOf(v) << " is stored by the program but declared nowhere";
        held.insert(p_declared);
    }
    // And the other way: every value the catalogue declares is one the program stores. Three sections are
    // kept in setups the program reads (one written by another installation) though none of its own pages
    // writes them: the line-section record, whose page no sheet adds, the series list of the time-domain
    // trigger graph, which its page loads and never saves, and the folder picker's view.
    const std::set<std::string> readOnly = {"LineSec", "TimeDomainTrigGraphSS", "XFolderDialog"};
    for (const StoredSection& section : storedCatalogue()) {
        if (readOnly.count(section.name) != 0)
            continue;
        for (const StoredValue& declared : section.values)
            EXPECT_EQ(1u, held.count(&declared))
                << section.name << " " << declared.key << " is declared but the program stores none";
        for (const StoredValue& declared : section.bag)
            EXPECT_EQ(1u, held.count(&declared)) << section.name << " " << declared.key
                                                 << " (a property) is declared but the program stores none";
    }
    EXPECT_EQ("", recall(writeSetup(app, "whole")));
    // Recalled, the program's own setup loads as stored: no record takes a bound for any of its values.
    for (const OutOfRange& found : boundsTaken())
        ADD_FAILURE() << "the program's own setup loads as a bound: " << outOfRangeNotice(found);
    {
        // The stored numbers with decimals ("%f" in the "C" locale) are numbers under a decimal comma too.
        TestLocale comma("de_DE.UTF-8");
        if (comma.ok()) {
            EXPECT_EQ("", recall(writeSetup(app, "whole under a decimal comma")));
        }
    }
    // A setup of another version or installation, with values and sections the program does not read beside
    // its own (a value of the program's key, a section of its own, a key below a record's section, a value a
    // record does not keep, a line a bag does not keep, another instance past the last), is recalled as the
    // file holds it, and the program's own values still load as stored.
    RegKey extended = app;
    extended.setValue("InstalledBy", RegValue::fromString("another version"));
    extended.createKey("0\\FutureOpts").setValue("DisplayDataRate", RegValue::fromString("fast"));
    extended.createKey("0\\FreeRunOpts\\Future").setValue("NumSamples", RegValue::fromDword(0));
    extended.findKey("0\\FreeRunOpts")->setValue("DisplayDataRateFast", RegValue::fromDword(50));
    extended.createKey("9\\FreeRunOpts").setValue("DisplayDataRate", RegValue::fromDword(0));
    RegKey& sweep = *extended.findKey("0\\SweepCfgOpts");
    const uint32_t lines = sweep.findValue("NumProps")->asDword().value_or(0) + 1;
    sweep.setValue("NumProps", RegValue::fromDword(lines));
    sweep.setValue("P" + std::to_string(lines), RegValue::fromString("Sweep.FutureMode=fast"));
    EXPECT_EQ("", recall(writeSetup(extended, "another version")));
    EXPECT_TRUE(extended == exported()) << "the profile is not the setup recalled";
    for (const OutOfRange& found : boundsTaken())
        ADD_FAILURE() << "the program's own setup with values it does not read loads as a bound: "
                      << outOfRangeNotice(found);
    // Beside them a value the program reads is still checked.
    restore(app);
    extended.findKey("0\\FreeRunOpts")->setValue("DisplayDataRate", RegValue::fromString("fast"));
    EXPECT_EQ(
        "The setup was not recalled: its stored setting \"display data rate in ms\" of the Free Run page "
        "(\"fast\") is not a number but a word.",
        recall(writeSetup(extended, "another version with a word")));
    EXPECT_TRUE(app == exported()) << "the profile changed";
}

// Each section of the catalogue has the load its owner makes, or says why no record reads it through a range,
// so that the values taken at a recall are each loaded by the record that keeps them; and each load is of a
// section the catalogue holds.
TEST_F(StoredSetupTest, EverySectionOfTheCatalogueIsLoadedAsTheProgramLoadsIt)
{
    std::set<std::string> names;
    for (const StoredSection& section : storedCatalogue()) {
        names.insert(section.name);
        const auto found = sectionLoads().find(section.name);
        if (found == sectionLoads().end()) {
            ADD_FAILURE()
                << "the catalogue's section " << section.name
                << " has no load in sectionLoads(): add the load its owner makes, or why none bounds it";
            continue;
        }
        EXPECT_TRUE(found->second.load || *found->second.unbounded != '\0')
            << section.name << " has neither a load nor why none bounds it";
    }
    for (const auto& [name, load] : sectionLoads())
        EXPECT_EQ(1u, names.count(name)) << name << " is loaded but the catalogue has no such section";
}

// Each value of a setup the program stores, set to each end of its range, one past its range, 0, the largest
// value of its type and a word, and recalled alone: a value outside its range or of another kind refuses the
// setup whole, naming what is stored, with the profile unchanged; a value within its range is refused by a
// page's rule or taken, and then loads as stored (no record takes a bound for it: the record's range is the
// catalogue's).
// The values are tried in two halves (every other declaration), each a test of its own, run side by side.
void StoredSetupTest::tryEachValue(int half, int& refused, int& taken)
{
    const RegKey app = programsSetup();
    std::set<const StoredValue*> tried;
    for (const SetupValue& v : valuesOf(app)) {
        const StoredValue* p_declared = findStoredValue(v.section, !v.instanceKey.empty(), v.key, v.inBag);
        ASSERT_NE(nullptr, p_declared) << nameOf(v);
        // One value of each declaration: the other lines of a list are kept alike.
        if (!tried.insert(p_declared).second || p_declared->kind == e_storedBinary)
            continue;
        if (tried.size() % 2 != static_cast<size_t>(half))
            continue;
        struct Variant {
            RegValue value;
            std::string text;  // a bag line's value; the profile text otherwise
            bool outside;
        };
        std::vector<Variant> variants;
        std::set<std::string> texts;
        const auto number = [&](int64_t n, bool outside) {
            if (texts.insert(std::to_string(n)).second)
                variants.push_back(
                    {RegValue::fromDword(static_cast<uint32_t>(n)), std::to_string(n), outside});
        };
        const auto text = [&](const std::string& t, bool outside) {
            if (texts.insert(t).second)
                variants.push_back({RegValue::fromString(t), t, outside});
        };
        switch (p_declared->kind) {
        case e_storedWhole: {
            const ValueRange& r = p_declared->whole;
            number(r.min, false);
            number(r.max, false);
            if (r.max < UINT32_MAX)
                number(r.max + 1, true);
            else
                number(r.min - 1, true);
            number(0, !r.holds(0));
            number(v.inBag ? INT64_C(4294967295) : UINT32_MAX,
                   v.inBag ? !r.holds(4294967295) : !r.holds(-1) && !r.holds(4294967295));
            text("abc", true);
            break;
        }
        case e_storedFlag:
            if (v.inBag) {
                text("yes", true);
            } else {
                number(2, true);
                number(UINT32_MAX, true);
                text("abc", true);
            }
            number(0, v.inBag);
            break;
        case e_storedReal: {
            const RealRange& r = p_declared->real;
            if (r.min > -REAL_NO_MAX)
                text(edgeRealText(r.min), false);
            if (r.max < REAL_NO_MAX)
                text(edgeRealText(r.max), false);
            if (r.max < REAL_NO_MAX)
                text(realText(r.max + 1), true);
            else
                text(realText(r.min > -REAL_NO_MAX ? r.min - 1 : -3.5e38), true);
            text("0.000000", !r.holds(0));
            text(realText(3.5e38), true);
            text("abc", true);
            break;
        }
        case e_storedText:
            text("abc", false);
            break;
        case e_storedBinary:
            break;
        }
        for (const Variant& variant : variants) {
            SCOPED_TRACE(nameOf(v) + " = " + variant.text);
            RegKey changed = app;
            // A bag line's value is its text; a profile value the number or the text.
            setValue(changed, v, variant.value, variant.text);
            const std::string path = writeSetup(changed, "variant");
            const RegKey before = exported();
            const std::string refusal = recall(path);
            if (!refusal.empty()) {
                ++refused;
                EXPECT_TRUE(before == exported()) << "the profile changed";
                EXPECT_EQ(0u, refusal.find("The setup was not recalled: ")) << refusal;
                continue;
            }
            ++taken;
            EXPECT_FALSE(variant.outside) << "taken, though outside its range or of another kind";
            for (const OutOfRange& found : boundsTaken())
                ADD_FAILURE() << "taken, then loaded as a bound: " << outOfRangeNotice(found);
            // The next value starts from the setup as the program stored it.
            restore(app);
        }
    }
}

TEST_F(StoredSetupTest, EachValueOutsideItsRangeIsRefusedWholeAndEachValueTakenLoadsAsStoredFirstHalf)
{
    int refused = 0;
    int taken = 0;
    tryEachValue(0, refused, taken);
    EXPECT_GT(refused, 50);
    EXPECT_GT(taken, 5);
}

TEST_F(StoredSetupTest, EachValueOutsideItsRangeIsRefusedWholeAndEachValueTakenLoadsAsStoredSecondHalf)
{
    int refused = 0;
    int taken = 0;
    tryEachValue(1, refused, taken);
    EXPECT_GT(refused, 50);
    EXPECT_GT(taken, 5);
}

// The values a session found taken without a word, recalled one at a time: each is refused whole, naming the
// page, what is stored and the range.
TEST_F(StoredSetupTest, TheValuesFoundTakenWithoutAWordAreRefusedNamingWhatIsStored)
{
    const RegKey app = programsSetup();
    struct Case {
        const char* section;
        const char* key;
        bool bag;
        RegValue value;
        const char* refusal;
    };
    const Case cases[] = {
        {"0\\SweepCfgOpts", "Sweep.detFilter", true, RegValue::fromString("7"),
         "its stored setting \"detection filter\" of the Sweep page (7) is outside the range the page accepts (0 to "
         "3).\nThe detection filter (7) must be between 0 and 3."},
        {"0\\ConnOpts", "TimeInterval", false, RegValue::fromDword(0),
         "its stored setting \"reconnect interval in seconds\" of the Connection page (0) is outside the range the "
         "page accepts (1 to 3600).\nThe reconnect interval in seconds (0) must be between 1 and 3600."},
        {"0\\SmithChartSS", "SS0.Capacity", false, RegValue::fromDword(0xFFFFFFFF),
         "its stored setting \"number of points a series keeps\" of the Smith Chart page (-1) is outside the "
         "range the page accepts (0 to 20000).\nThe number of points a series keeps (-1) must be between 0 and 20000."},
        {"0\\TimeGraphSS", "SS0.Units", false, RegValue::fromDword(0xFFFFFFFF),
         "its stored setting \"quantity of a series\" of the Time Plot page (-1) is outside the range the page "
         "accepts (3 to 14).\nThe quantity of a series (-1) must be between 3 and 14."},
        // The Time Plot page offers the quantities 3 ("Frequency") to 14 only.
        {"0\\TimeGraphSS", "SS0.Units", false, RegValue::fromDword(2),
         "its stored setting \"quantity of a series\" of the Time Plot page (2) is outside the range the page "
         "accepts (3 to 14).\nThe quantity of a series (2) must be between 3 and 14."},
        {"0\\StdCfg", "StdCfg.PulseSyncDelay", true, RegValue::fromString("-1"),
         "its stored setting \"pulse sync delay in us\" of the Std Tracking Mode page (-1) is outside the range "
         "the page accepts (0 to 500000).\nThe pulse sync delay in us (-1) must be between 0 and 500000."},
        // The tracking dialog takes a sync delay of at most 500000 us and noise levels of at most 5 V and 0.1 A.
        {"0\\StdCfg", "StdCfg.PulseSyncDelay", true, RegValue::fromString("500001"),
         "its stored setting \"pulse sync delay in us\" of the Std Tracking Mode page (500001) is outside the "
         "range the page accepts (0 to 500000).\nThe pulse sync delay in us (500001) must be between 0 and 500000."},
        {"0\\StdCfg", "StdCfg.Fund1.vNoiseLevel", true, RegValue::fromString("5.001"),
         "its stored setting \"voltage noise level in V\" of the Std Tracking Mode page (5.001) is outside the "
         "range the page accepts (0 to 5).\nThe voltage noise level in V (5.001) must be between 0 and 5."},
        {"0\\StdCfg", "StdCfg.Fund1.iNoiseLevel", true, RegValue::fromString("0.101"),
         "its stored setting \"current noise level in A\" of the Std Tracking Mode page (0.101) is outside the "
         "range the page accepts (0 to 0.1).\nThe current noise level in A (0.101) must be between 0 and 0.1."},
        {"0\\StdCfg", "StdCfg.Fund1.vNoiseLevel", true, RegValue::fromString("abc"),
         "its stored setting \"voltage noise level in V\" of the Std Tracking Mode page (\"abc\") is not a number "
         "but a word."},
        {"0\\PeakLocatorOpts", "PeakThreshold", false, RegValue::fromString("-1000.000000"),
         "its stored setting \"peak threshold\" of the Peak Locator page (-1000) is outside the range the page "
         "accepts (-999.999 to 999.999).\nThe peak threshold (-1000) must be between -999.999 and 999.999."},
        {"0\\SweepGraphOpts", "DispUnits", false, RegValue::fromDword(0x63),
         "its stored setting \"display units\" of the Sweep Graph page (99) is outside the range the page accepts "
         "(4 to 9).\nThe display units (99) must be between 4 and 9."},
        {"0\\FreeRunOpts", "DisplayDataRate", false, RegValue::fromString("fast"),
         "its stored setting \"display data rate in ms\" of the Free Run page (\"fast\") is not a number but a word."},
        {"0\\SweepCfgOpts", "Sweep.NumPts", true, RegValue::fromString("many"),
         "its stored setting \"number of points\" of the Sweep page (\"many\") is not a number but a word."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        RegKey changed = app;
        RegKey* p_section = changed.findKey(c.section);
        ASSERT_NE(nullptr, p_section);
        if (c.bag) {
            bool found = false;
            for (const auto& [name, value] : p_section->values()) {
                const std::string line = value.asString().value_or("");
                if (line.rfind(std::string(c.key) + "=", 0) == 0) {
                    p_section->setValue(name,
                                        RegValue::fromString(std::string(c.key) + "=" + *c.value.asString()));
                    found = true;
                    break;
                }
            }
            ASSERT_TRUE(found);
        } else {
            p_section->setValue(c.key, c.value);
        }
        const RegKey before = exported();
        EXPECT_EQ(std::string("The setup was not recalled: ") + c.refusal,
                  recall(writeSetup(changed, "found")));
        EXPECT_TRUE(before == exported());
    }
}

}  // namespace shelltest

namespace shelltest {
namespace {

// A value the program sends the receiver: where its setup keeps it, the capture that sends it, and what the
// stand-in host then holds of it (its text, as the host's copy of the configuration writes it; or a number).
struct SentRecord {
    const char* section;  // below the instance key
    UINT switchTo;  // the mode's switch command
    UINT start;  // the start command in that mode
    // The host's value of a setup value `key` (a property of the configuration, or a trigger value); empty
    // when the host keeps no such value.
    std::function<std::optional<double>(HostInstrument&, const std::string& key)> held;
};

std::optional<double> numberIn(const std::string& text)
{
    char* end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str())
        return std::nullopt;
    if (text == "true" || text == "false")
        return text == "true" ? 1.0 : 0.0;
    return n;
}

// The property `key` of the host's configuration object, as a number.
template <class Cfg>
std::function<std::optional<double>(HostInstrument&, const std::string&)>
heldProperty(Cfg& (HostInstrument::*cfg)())
{
    return [cfg](HostInstrument& host, const std::string& key) -> std::optional<double> {
        Properties props;
        (host.*cfg)().toProps(&props);
        const std::string text = props.getProperty(key.c_str(), "\x01").c_str();
        if (text == "\x01")
            return std::nullopt;
        if (text == "true" || text == "false")
            return text == "true" ? 1.0 : 0.0;
        return numberIn(text);
    };
}

// The trigger settings the host holds: the pre-trigger datasets, the post-trigger time (milliseconds, shown
// in seconds) and the three threshold conditions.
std::optional<double> heldTrigger(HostInstrument& host, const std::string& key)
{
    const HostTriggerSettings* p_set = host.triggerSettings(e_qtxclsThresholdTrigger);
    if (p_set == nullptr)
        return std::nullopt;
    if (key == "PreTrigWin")
        return p_set->numPreTrigDS;
    if (key == "BelowThreshSec")
        return p_set->postTrigTimeMs / 1000.0;
    int cond = 0;
    char field[32] = {};
    if (std::sscanf(key.c_str(), "Thresh%d.%31s", &cond, field) != 2 || cond < 1 || cond > 3)
        return std::nullopt;
    auto* p_trigger = dynamic_cast<ThresholdTrigger*>(host.trigger(e_qtxclsThresholdTrigger, cond));
    if (p_trigger == nullptr)
        return std::nullopt;
    ThresholdCond c;
    p_trigger->getCond(c);
    const std::string f = field;
    if (f == "Level")
        return c.level;
    if (f == "Units")
        return c.units;
    if (f == "Comp")
        return c.comp;
    if (f == "freq")
        return c.freq;
    if (f == "IsEnabled")
        return c.enabled;
    return std::nullopt;
}

// Stored values the receiver is not sent as stored, by design. The display data rate and the resolution are
// sent from other values: the Free Run page's rate, and the step while the resolution is kept equal to it. The
// first threshold condition's units code 0 is an earlier build's code for its voltage, which loads as the
// unit-name table's volts (4) that the receiver compares by. The time-domain point count does not travel: the
// receiver derives it from the time scale.
bool notSentAsStored(const std::string& section, const std::string& key)
{
    static const std::set<std::pair<std::string, std::string>> others = {
        {STD_CFG_SECTION, "StdCfg.DataUpdateRate"},
        {"SweepCfgOpts", "Sweep.Resolution"},
        {"TriggerOpts", "Thresh1.Units"},
        {"TdCfgOpts", "Td.NumPts"}};
    return others.count({section, key}) != 0;
}

std::string edgeText(const StoredValue& declared, bool atMax)
{
    if (declared.kind == e_storedWhole)
        return std::to_string(atMax ? declared.whole.max : declared.whole.min);
    char text[64];
    std::snprintf(text, sizeof text, "%f", atMax ? declared.real.max : declared.real.min);
    return text;
}

// A value's edge the receiver's copy keeps as sent: whole numbers exactly; numbers with decimals to the
// receiver's single precision.
bool sameAsSent(double held, double stored)
{
    return held == stored || std::fabs(held - stored) <= 1e-6 * std::max(1.0, std::fabs(stored));
}

}  // namespace

// Each value the program sends the receiver (the tracking, sweep, time-domain and arc detection
// configurations and the trigger settings), recalled at its edges (its range's least and greatest value) with
// File > Recall Setup, is refused by a page's rule, or is what the stand-in host holds after a capture of the
// matching mode starts: nothing sent wraps, is cut short or changes its units on the way.
TEST_F(StoredSetupTest, EachValueSentAtItsEdgesIsWhatTheReceiverHolds)
{
    const RegKey app = programsSetup();
    CQTXGUIDoc* p_doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(startConnected(p_doc));
    const SentRecord records[] = {
        {STD_CFG_SECTION, ID_SWITCH_TRK, ID_MODE_START, heldProperty(&HostInstrument::stdCfg)},
        {ARC_CFG_SECTION, ID_SWITCH_TRK, ID_MODE_START, heldProperty(&HostInstrument::arcCfg)},
        {"TriggerOpts", ID_SWITCH_TRK, ID_MODE_START_TRIGGER, heldTrigger},
        {"SweepCfgOpts", ID_SWITCH_SP, ID_MODE_START, heldProperty(&HostInstrument::sweepCfg)},
        {"TdCfgOpts", ID_SWITCH_TD, ID_MODE_START, heldProperty(&HostInstrument::tdCfg)},
    };
    int compared = 0;
    int refused = 0;
    OkEverything ok(dir_.file("debug.log"));
    for (const SentRecord& record : records) {
        std::set<const StoredValue*> tried;
        for (const SetupValue& v : valuesOf(app)) {
            if (v.instanceKey != "0" || v.section != record.section)
                continue;
            const StoredValue* p_declared = findStoredValue(v.section, true, v.key, v.inBag);
            ASSERT_NE(nullptr, p_declared) << nameOf(v);
            if (!tried.insert(p_declared).second ||
                (p_declared->kind != e_storedWhole && p_declared->kind != e_storedReal))
                continue;
            if (notSentAsStored(v.section, v.key))
                continue;
            {
                // Only what the receiver keeps of the record is compared.
                CriticalSectionGuard hold(host_->state().lock());
                if (!record.held(host_->state().instrument(), v.key))
                    continue;
            }
            for (bool atMax : {false, true}) {
                if (p_declared->kind == e_storedReal &&
                    std::fabs(atMax ? p_declared->real.max : p_declared->real.min) >= REAL_NO_MAX)
                    continue;
                const std::string text = edgeText(*p_declared, atMax);
                SCOPED_TRACE(nameOf(v) + " = " + text);
                RegKey changed = app;
                setValue(changed, v,
                         RegValue::fromDword(static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10))),
                         text);
                if (p_declared->kind == e_storedReal && !v.inBag)
                    setValue(changed, v, RegValue::fromString(text), text);
                const size_t told = boxes_.requests.size();
                files_.answers = {writeSetup(changed, "edge")};
                command(ID_FILE_RECALL_SETUP);
                const std::vector<std::string> texts = boxes_.texts();
                if (std::any_of(
                        texts.begin() + static_cast<long>(told), texts.end(),
                        [](const std::string& t) { return t.rfind("The setup was not recalled", 0) == 0; })) {
                    ++refused;
                    continue;
                }
                command(record.switchTo);
                command(record.start);
                if (!waitFor([&] { return p_doc->isScanning(); }, 5000)) {
                    // The capture refused to start (it said why): nothing was sent.
                    ++refused;
                    continue;
                }
                command(ID_MODE_STOP);
                ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning() && !ShellPeer::isStopped(*p_doc); }));
                std::optional<double> held;
                {
                    CriticalSectionGuard hold(host_->state().lock());
                    held = record.held(host_->state().instrument(), v.key);
                }
                ASSERT_TRUE(held.has_value());
                EXPECT_PRED2(sameAsSent, *held, *numberIn(text)) << "the receiver holds " << *held;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50);
    EXPECT_GT(refused, 0);
}

}  // namespace shelltest
