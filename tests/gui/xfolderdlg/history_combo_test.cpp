// The history combo against a registry of the test's own: adding (top, duplicates by the case
// rule, the maximum), loading and saving numbered entries with the last text, stale entries
// deleted in the same transaction, existence checks and a store that refuses.

#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DialogTemplate.h"
#include "qtx2gui/source/xfolderdlg/CHistoryCombo.h"

#include <QComboBox>

namespace {

// Exercises the history combo box on a bare host dialog, comparing its list with the numbered
// values in the test's own registry. buildHost supplies the single control, and fresh() gives each
// case a new window and a new combo attached to it. The options, such as the maximum, case rule
// and existence check, are set before loadHistory, which names the section and fills the list.
// Changes stay in the list until saveHistory writes them, so the tests look at the registry before
// and after that call.
const UINT IDD_HOST = 9601;
// Stored as a property on the box in buildHost; SubclassDlgItem finds the control by this number.
const int IDC_COMBO = 100;

// Called when the host window is created. The box is a child of the given widget, which owns and
// deletes it.
void buildHost(QWidget* d)
{
    d->resize(300, 60);
    auto* c = new QComboBox(d);
    c->setEditable(true);
    c->setGeometry(10, 10, 260, 24);
    c->setProperty(kCtrlIdProperty, IDC_COMBO);
}

class HistoryComboTest : public ToolDialogTest {
protected:
    HistoryComboTest() { RegisterDialogTemplate(IDD_HOST, &buildHost); }
    // A combo on the box of a new host window.
    CHistoryCombo& fresh(bool caseSensitive = false)
    {
        // The old combo is released before its host window is destroyed, so it never outlives the
        // control it is attached to. On the first call there is no window yet, hence the check.
        combo_.reset();
        if (host_.GetSafeHwnd() != nullptr)
            host_.DestroyWindow();
        host_.Create(IDD_HOST);
        combo_ = std::make_unique<CHistoryCombo>();
        combo_->SubclassDlgItem(IDC_COMBO, &host_);
        combo_->ResetContent();
        combo_->setCaseSensitive(caseSensitive);
        return *combo_;
    }
    std::vector<std::string> entries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo_->GetCount(); ++i)
            out.push_back(combo_->GetLBText(i));
        return out;
    }
    // Pads to at least four digits, so 7 gives H0007. The buffer holds any int with its sign, the
    // prefix and the final zero.
    static std::string key(int i)
    {
        char name[16];
        std::snprintf(name, sizeof name, "H%04d", i);
        return name;
    }
    CDialog host_;
    // Members are destroyed in reverse order of declaration, so moving this above host_ would
    // reverse the teardown.
    std::unique_ptr<CHistoryCombo> combo_;  // goes before the host
};

TEST_F(HistoryComboTest, AddingPutsTheTextOnTopOnceWithinTheMaximum)
{
    struct Case {
        bool caseSensitive;
        int maximum;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    // Ignoring case, ONE replaces one and brings its own spelling to the top; with case respected,
    // both spellings of the run folder stay. With a maximum of 2, adding c pushes out a.
    // Surrounding blanks are trimmed, and a text of blanks alone adds nothing.
    const Case cases[] = {
        {false, 100, {"one", "two", "three"}, {"three", "two", "one"}},
        {false, 100, {"one", "two", "ONE"}, {"ONE", "two"}},
        {true, 100, {"/data/run", "/data/Run"}, {"/data/Run", "/data/run"}},
        {true, 100, {"/data/run", "x", "/data/run"}, {"/data/run", "x"}},
        {false, 2, {"a", "b", "c"}, {"c", "b"}},
        {false, 100, {"  padded  ", "", "   "}, {"padded"}},
    };
    for (const Case& c : cases) {
        CHistoryCombo& combo = fresh(c.caseSensitive);
        combo.setMaxHistoryItems(c.maximum);
        // Naming a section turns the history rules on. Nothing is saved in this loop, so each case
        // starts from an empty list although all share one section.
        combo.loadHistory("Hist", "H");
        for (const std::string& text : c.added)
            combo.addString(text);
        EXPECT_EQ(entries(), c.expected);
        EXPECT_EQ(combo.GetCurSel(), 0);
    }
    CHistoryCombo& plain = fresh();
    // The returned numbers are positions: without a section the texts are simply appended, and
    // even the empty one is taken.
    EXPECT_EQ(plain.addString("no history"), 0) << "without a section: a plain combo box";
    EXPECT_EQ(plain.addString(""), 1);
}

TEST_F(HistoryComboTest, LoadsAtMostTheMaximumAndSavingDeletesTheRest)
{
    for (int i = 0; i < 60; ++i)
        putText("Hist", key(i), "entry " + std::to_string(i));
    putText("Hist", "H", "entry 7");
    CHistoryCombo& combo = fresh();
    // The limit has to be set before loading, which stops after 50 of the 60 stored entries.
    combo.setMaxHistoryItems(50);
    EXPECT_EQ(combo.loadHistory("Hist", "H", true), "entry 7");
    EXPECT_EQ(combo.GetCount(), 50);
    EXPECT_EQ(combo.GetCurSel(), 7) << "the last text selects its entry";
    ASSERT_TRUE(combo.saveHistory(false));
    EXPECT_EQ(storedText("Hist", key(49)), "entry 49");
    // These ten were never in the list, so saving has to look for numbers beyond its own last
    // entry and delete them.
    for (int i = 50; i < 60; ++i)
        EXPECT_EQ(storedText("Hist", key(i)), "<absent>") << i;
    EXPECT_EQ(storedText("Hist", "H"), "entry 7");
}

TEST_F(HistoryComboTest, NamesOfTheLastText)
{
    struct Case {
        const char* prefix;
        const char* lastKey;
        std::string name;
    };
    // A last key that is given wins, so Folder with Recent stores under Recent; otherwise the
    // prefix itself is the name.
    const Case cases[] = {
        {"", nullptr, "Last"}, {"Folder", nullptr, "Folder"}, {"Folder", "Recent", "Recent"}};
    for (const Case& c : cases) {
        CHistoryCombo& combo = fresh();
        combo.loadHistory("Names", c.prefix, true, c.lastKey);
        combo.setText("typed");
        ASSERT_TRUE(combo.saveHistory(false));
        EXPECT_EQ(storedText("Names", c.name), "typed") << c.name;
    }
}

TEST_F(HistoryComboTest, ARestoredTextWithoutAnEntryGoesIntoTheEditPart)
{
    putText("Hist", key(0), "first");
    putText("Hist", "H", "elsewhere");
    CHistoryCombo& combo = fresh();
    EXPECT_EQ(combo.loadHistory("Hist", "H"), "elsewhere");
    EXPECT_EQ(combo.getText(), "elsewhere");
    // The restored text appears only in the edit part; it must not become a list entry merely by
    // being loaded.
    EXPECT_EQ(entries(), (std::vector<std::string>{"first"}));
}

TEST_F(HistoryComboTest, AnEmptyTextAddsNothingButIsSavedAsTheLastText)
{
    putText("Hist", key(0), "kept");
    putText("Hist", "H", "kept");
    CHistoryCombo& combo = fresh();
    combo.loadHistory("Hist", "H");
    combo.setText("");
    ASSERT_TRUE(combo.saveHistory(true));
    EXPECT_EQ(storedText("Hist", key(0)), "kept");
    EXPECT_EQ(storedText("Hist", key(1)), "<absent>");
    EXPECT_EQ(storedText("Hist", "H"), "");
}

TEST_F(HistoryComboTest, CheckingExistenceSkipsMissingPathsUntilTheNextSave)
{
    const std::string there = makeFolder("there");
    putText("Hist", key(0), home_ + "/gone");
    putText("Hist", key(1), there);
    CHistoryCombo& combo = fresh();
    // Must come before loadHistory, because the missing paths are filtered out while loading.
    combo.setCheckAccess(true);
    combo.loadHistory("Hist", "H", false);
    EXPECT_EQ(entries(), (std::vector<std::string>{there}));
    EXPECT_EQ(storedText("Hist", key(0)), home_ + "/gone") << "kept until the list is written";
    ASSERT_TRUE(combo.saveHistory(false));
    // Saving renumbers the list: the remaining folder moves from number 1 to 0, and the old number
    // 1 is deleted.
    EXPECT_EQ(storedText("Hist", key(0)), there);
    EXPECT_EQ(storedText("Hist", key(1)), "<absent>");
}

TEST_F(HistoryComboTest, DropSizeSetsTheVisibleCount)
{
    CHistoryCombo& combo = fresh();
    combo.setDropSize(20);
    EXPECT_EQ(qobject_cast<QComboBox*>(combo.widget())->maxVisibleItems(), 20);
    EXPECT_TRUE(combo.saveHistory()) << "nothing to do without a section";
}

TEST_F(HistoryComboTest, ARefusedSaveIsReported)
{
    CHistoryCombo& combo = fresh();
    combo.loadHistory("Hist", "H");
    combo.addString("x");
    // Switched after loading and adding, so that the save is the step that meets the failing
    // store.
    useFailingStore();
    // Capturing has to start before the save; the message on the error stream must name the
    // section that couldn't be written.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(combo.saveHistory());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Hist"), std::string::npos);
}

}  // namespace
