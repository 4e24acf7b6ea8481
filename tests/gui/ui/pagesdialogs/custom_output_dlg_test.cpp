// The custom output dialog driven through its lists and buttons: adding in index order, the
// limit of 21, duplicates, removing, the defaults in their own order, Add All and Remove All with
// the changed flag, the description line, and counts out of range.

#include "gui/pagesdialogs/LayoutChecks.h"
#include "gui/xfolderdlg/ToolDialogTestSupport.h"

#include "qtx2gui/qtxcomm/MeasQuantity.h"
#include "qtx2gui/source/ui/pagesdialogs/CCustomOutputDlg.h"

#include <QListWidget>

#include <cstring>

namespace {

// These index MEAS_QUANTITIES. VOLTAGE is the higher of the two, so adding it before STEP shows
// whether the dialog sorts by index.
const int VOLTAGE = 8;
const int STEP = 0;

std::vector<int> chosenOf(const CCustomOutputDlg& dlg)
{
    // The buffer has room for more than the limit of 21, so a longer list would show up in the
    // count.
    int buffer[32] = {};
    const int n = dlg.getChosen(buffer, 32);
    return std::vector<int>(buffer, buffer + n);
}

// Selects the entry with the quantity's title as the user does.
void pick(CDialog& dlg, int listId, int quantity)
{
    auto* list = qobject_cast<QListWidget*>(item(dlg, listId));
    // A fatal check in a helper leaves just the helper; the calling script goes on with its next
    // step.
    ASSERT_NE(list, nullptr);
    // The whole title must match, with case, so a title that is part of another cannot select the
    // wrong entry.
    const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(MEAS_QUANTITIES[quantity].title),
                                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_FALSE(found.isEmpty()) << MEAS_QUANTITIES[quantity].title;
    list->setCurrentItem(found.front());
}

std::vector<std::string> shown(CDialog& dlg, int listId)
{
    std::vector<std::string> out;
    auto* list = qobject_cast<QListWidget*>(item(dlg, listId));
    // A missing list gives an empty result, as an empty list does.
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

// The constructor gives the dialog its available and default quantities before a test opens it;
// the chosen ones are left to the test.
class CustomOutputDlgTest : public testing::Test {
protected:
    CustomOutputDlgTest()
    {
        dlg.setAvailable(ALL_MEAS_QUANTITIES, NUM_MEAS_QUANTITIES);
        dlg.setDefaults(DEFAULT_MEAS_QUANTITIES, NUM_DEFAULT_MEAS_QUANTITIES);
    }
    CCustomOutputDlg dlg;
};

TEST_F(CustomOutputDlgTest, AddingKeepsIndexOrderAndDescribesTheSelection)
{
    // A count of 0 takes nothing from the array, so the dialog opens with an empty chosen list.
    dlg.setChosen(ALL_MEAS_QUANTITIES, 0);
    std::string description;
    std::vector<std::string> titles;
    // The script runs while the dialog is open and has to end it with a button, or runModal would
    // not return. Texts are copied into locals there and compared afterwards.
    const INT_PTR result = runModal(dlg, [&] {
        EXPECT_EQ(dlg.GetDlgItemText(CCustomOutputDlg::IDC_DESCRIPTION), "");
        pick(dlg, CCustomOutputDlg::IDC_AVAILABLE, VOLTAGE);
        description = dlg.GetDlgItemText(CCustomOutputDlg::IDC_DESCRIPTION);
        click(dlg, CCustomOutputDlg::IDC_ADD);
        pick(dlg, CCustomOutputDlg::IDC_AVAILABLE, STEP);
        click(dlg, CCustomOutputDlg::IDC_ADD);
        titles = shown(dlg, CCustomOutputDlg::IDC_CHOSEN);
        saveReview(dlg, "custom-output");
        click(dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The line joins the quantity's description and its column header, taken from the same table
    // entry.
    EXPECT_EQ(description, std::string(MEAS_QUANTITIES[VOLTAGE].description) +
                               " Column header: " + MEAS_QUANTITIES[VOLTAGE].shortName);
    EXPECT_EQ(titles,
              (std::vector<std::string>{MEAS_QUANTITIES[STEP].title, MEAS_QUANTITIES[VOLTAGE].title}));
    EXPECT_TRUE(dlg.isChanged());
    EXPECT_EQ(chosenOf(dlg), (std::vector<int>{STEP, VOLTAGE}));
}

TEST_F(CustomOutputDlgTest, ButtonsThatChangeNothingLeaveTheFlagClear)
{
    // In every case chosen is both the starting list and the expected result.
    struct Case {
        const char* name;
        std::vector<int> chosen;
        std::function<void(CDialog&)> act;
    };
    const Case cases[] = {
        {"Add with 21 chosen", std::vector<int>(ALL_MEAS_QUANTITIES, ALL_MEAS_QUANTITIES + 21),
         [](CDialog& d) {
             pick(d, CCustomOutputDlg::IDC_AVAILABLE, 3);
             click(d, CCustomOutputDlg::IDC_ADD);
         }},
        {"Add of a chosen quantity",
         {VOLTAGE},
         [](CDialog& d) {
             pick(d, CCustomOutputDlg::IDC_AVAILABLE, VOLTAGE);
             click(d, CCustomOutputDlg::IDC_ADD);
         }},
        {"Add without a selection", {VOLTAGE}, [](CDialog& d) { click(d, CCustomOutputDlg::IDC_ADD); }},
        {"Remove without a selection",
         {STEP, VOLTAGE},
         [](CDialog& d) { click(d, CCustomOutputDlg::IDC_REMOVE); }},
        {"Remove All on an empty list", {}, [](CDialog& d) { click(d, CCustomOutputDlg::IDC_REMOVE_ALL); }},
    };
    for (const Case& c : cases) {
        CCustomOutputDlg d;
        d.setAvailable(ALL_MEAS_QUANTITIES, NUM_MEAS_QUANTITIES);
        // data() of an empty vector may be null, so another array is passed with a count of 0.
        d.setChosen(c.chosen.empty() ? ALL_MEAS_QUANTITIES : c.chosen.data(),
                    static_cast<int>(c.chosen.size()));
        runModal(d, [&] {
            c.act(d);
            // Ending with OK makes the dialog accept its list, so an unwanted change would show in
            // the checks.
            click(d, IDOK);
        });
        EXPECT_FALSE(d.isChanged()) << c.name;
        EXPECT_EQ(chosenOf(d), c.chosen) << c.name;
    }
}

TEST_F(CustomOutputDlgTest, RemoveDefaultsAddAllAndRemoveAll)
{
    // The list goes from {0, 3, 8} to {0, 8}, then to 21 entries, to none, and finally to the ten
    // defaults.
    const int chosen[] = {STEP, 3, VOLTAGE};
    dlg.setChosen(chosen, 3);
    std::vector<int> afterRemove, afterAddAll;
    bool flagAfterRemoveAll = false;
    runModal(dlg, [&] {
        pick(dlg, CCustomOutputDlg::IDC_CHOSEN, 3);
        click(dlg, CCustomOutputDlg::IDC_REMOVE);
        // getChosen already follows the buttons while the dialog is open, before OK.
        afterRemove = chosenOf(dlg);
        click(dlg, CCustomOutputDlg::IDC_ADD_ALL);
        afterAddAll = chosenOf(dlg);
        click(dlg, CCustomOutputDlg::IDC_REMOVE_ALL);
        // Read before Defaults is clicked, so that the flag cannot be credited to that button.
        flagAfterRemoveAll = dlg.isChanged();
        EXPECT_TRUE(shown(dlg, CCustomOutputDlg::IDC_CHOSEN).empty());
        click(dlg, CCustomOutputDlg::IDC_DEFAULTS);
        click(dlg, IDOK);
    });
    EXPECT_EQ(afterRemove, (std::vector<int>{STEP, VOLTAGE}));
    EXPECT_EQ(afterAddAll.size(), 21u);
    EXPECT_TRUE(flagAfterRemoveAll);
    EXPECT_EQ(chosenOf(dlg), std::vector<int>(DEFAULT_MEAS_QUANTITIES, DEFAULT_MEAS_QUANTITIES + 10))
        << "the defaults in their own order";
}

TEST_F(CustomOutputDlgTest, CountsAndIndexesOutOfRange)
{
    int many[25];
    // The values run from 0 to 20 and then repeat 0 to 3, so 25 entries hold 21 different
    // quantities.
    for (int i = 0; i < 25; ++i)
        many[i] = i % 21;
    dlg.setChosen(many, 25);
    EXPECT_EQ(chosenOf(dlg).size(), 21u);
    // A negative count empties the list, including the 21 entries set before.
    dlg.setChosen(many, -1);
    EXPECT_TRUE(chosenOf(dlg).empty());
    // 21, -1 and 1000 name no quantity and are dropped; 8 and 0 stay in the order given, without
    // sorting.
    const int odd[] = {VOLTAGE, 21, -1, 1000, STEP};
    dlg.setChosen(odd, 5);
    EXPECT_EQ(chosenOf(dlg), (std::vector<int>{VOLTAGE, STEP}));
    int small[1] = {};
    // The result is the number written, limited by the buffer: 1, although two quantities are
    // chosen.
    EXPECT_EQ(dlg.getChosen(small, 1), 1);
    EXPECT_EQ(small[0], VOLTAGE);

    std::vector<std::string> titles;
    const INT_PTR result = runModal(dlg, [&] {
        titles = shown(dlg, CCustomOutputDlg::IDC_CHOSEN);
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(titles, (std::vector<std::string>{MEAS_QUANTITIES[VOLTAGE].title, MEAS_QUANTITIES[STEP].title}))
        << "shown in the list's order until the user adds";
}

// Every quantity's description, as the selection shows it, fits the description's box whole: no line cut at
// its foot, nothing overlapping the other texts.
TEST_F(CustomOutputDlgTest, EveryDescriptionShowsWhole)
{
    dlg.setChosen(ALL_MEAS_QUANTITIES, 0);
    std::vector<std::string> faults;
    int shownDescriptions = 0;
    runModal(dlg, [&] {
        // Each quantity is selected in turn, and its layout is measured with its own description
        // on display.
        for (int q = 0; q < NUM_MEAS_QUANTITIES; ++q) {
            if (MEAS_QUANTITIES[q].title == nullptr || *MEAS_QUANTITIES[q].title == '\0')
                continue;
            pick(dlg, CCustomOutputDlg::IDC_AVAILABLE, q);
            if (dlg.GetDlgItemText(CCustomOutputDlg::IDC_DESCRIPTION).empty())
                continue;
            ++shownDescriptions;
            // Faults are collected under the quantity's title, so one run names every description
            // that does not fit.
            const std::vector<std::string> f =
                layoutcheck::pageFaults(MEAS_QUANTITIES[q].title, dlg.widget());
            faults.insert(faults.end(), f.begin(), f.end());
            if (std::strcmp(MEAS_QUANTITIES[q].title, "Relative Phase (degrees)") == 0)
                saveReview(dlg, "custom-output-relative-phase");
        }
        click(dlg, IDCANCEL);
    });
    // The loop passes silently over an entry without a title or description; this count makes such
    // an entry fail the test.
    EXPECT_EQ(NUM_MEAS_QUANTITIES, shownDescriptions);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

}  // namespace
