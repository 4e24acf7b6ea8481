// The point editor page inside the running sheet: its title, the fundamentals it knows, the default
// names its controls build, New, Insert with its refusals, and Remove.

#include "gui/pnpconfig/IOPtEditorFixture.h"
#include "support/DialogPeer.h"

namespace iopttest {
namespace {

using IOPtEditorPoints = IOPtEditorTest;

// Frequencies are in Hz, so 13560000 is the 13.56 MHz of the saved configuration. Type 0 builds a
// frequency point and type 1 a harmonic, numbered like the rows of the type combo. Fields without
// a parameter here, such as the order and F2, keep what IOPtParams gives them.
IOPtParams paramsOf(uint32_t type, uint32_t freq, int fmt = 0, int harmonic = 0)
{
    IOPtParams p;
    p.type = type;
    p.freq = freq;
    p.fmtUnits = fmt;
    p.harmonic = harmonic;
    return p;
}

// The line of a point made from a name and parameters.
std::string lineOf(const char* name, const IOPtParams& p)
{
    // makePoint hands over a new point, which the unique_ptr frees on return. The text that comes
    // back has the form seed passes to addLine, so tests need not spell out the line format.
    std::unique_ptr<QTXPoint> point(IOPtListFmt::makePoint(name, p));
    char buf[IOPointListObj::LINE_SIZE] = {};
    point->writeLine(buf, sizeof(buf));
    return buf;
}

// Follows one list from the host through Refresh and Edit into the editor. The title names the
// list and its active state while the editor page is in front, and loses both on return to the
// manager page.
TEST_F(IOPtEditorPoints, TitleAndFundamentalsFollowTheCurrentList)
{
    // Four points yield two fundamentals: 13.56 MHz and 400 kHz come from the two "_Freq" names,
    // and the harmonic at 13.56 MHz adds no second entry. The unused third slot shows as a bare
    // "C".
    seed(1, "Tones",
         {lineOf("VIP_13MHz_Freq", paramsOf(0, 13560000)), lineOf("Plain", paramsOf(0, 2000000)),
          lineOf("VIP_400kHz_Freq", paramsOf(0, 400000)),
          lineOf("VIP_13MHz_V_H2", paramsOf(1, 13560000, 0, 2))});
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& editor = editorPage(sheet);
    // Results are copied out while the sheet is open and checked after run returns, when its modal
    // loop has ended.
    std::string title, titleBack, titleNotActive;
    std::vector<std::string> funds, points;
    run(sheet, [&] {
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_SELECT_ACTIVE);
        click(page, Mngr::IDC_EDIT);
        title = sheet.GetWindowText();
        funds = rows(editor, Editor::IDC_FUNDAMENTAL);
        points = rows(editor, Editor::IDC_POINTS);
        sheet.SetActivePage(0);
        titleBack = sheet.GetWindowText();
        // The new list lands behind "Tones" in row 1. Its name comes from the date fixed in SetUp
        // (tm_year 121, tm_mon 3, tm_mday 20), hence 2021-04-20_list1. It was not made active, so
        // its title has no suffix.
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 1);
        click(page, Mngr::IDC_EDIT);
        titleNotActive = sheet.GetWindowText();
    });
    EXPECT_EQ("I/O Point Editor - Tones (active)", title);
    EXPECT_EQ("I/O Point Editor", titleBack);
    EXPECT_EQ("I/O Point Editor - 2021-04-20_list1", titleNotActive);
    // "Plain" has no "_": no fundamental from it.
    EXPECT_EQ((std::vector<std::string>{"A (13MHz)", "B (400kHz)", "C"}), funds);
    // A point that gives no fundamental is still listed, in the order of the host's lines.
    EXPECT_EQ((std::vector<std::string>{"VIP_13MHz_Freq", "Plain", "VIP_400kHz_Freq", "VIP_13MHz_V_H2"}),
              points);
}

// Walks the type, fundamental, harmonic, order and format controls without inserting anything.
// Each pick rewrites the name field, so the name is read straight after the pick it belongs to. No
// connection is needed, as the list comes from the saved configuration.
TEST_F(IOPtEditorPoints, EachControlWritesTheDefaultName)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& e = editorPage(sheet);
    std::vector<std::string> names;
    std::vector<std::string> formats, labels;
    std::vector<bool> visible;
    auto name = [&] { names.push_back(e.GetDlgItemText(Editor::IDC_NAME)); };
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW_FROM_CFG);  // 13.56 MHz from the saved configuration
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        pickCombo(e, Editor::IDC_TYPE, 0);
        pickCombo(e, Editor::IDC_LIST1, 0);
        name();  // VIP_400kHz_Freq
        // Read while a frequency point is chosen, which needs just the first list. The fourth
        // entry is added at the end, once Transient has hidden the fundamental.
        visible = {shown(e, Editor::IDC_LIST1), shown(e, Editor::IDC_LIST2), shown(e, Editor::IDC_FORMAT2)};
        pickCombo(e, Editor::IDC_TYPE, 1);
        pickCombo(e, Editor::IDC_FUNDAMENTAL, 0);
        name();
        // The row equals the harmonic number: row 2 gives "H2", and row 0 is written as "Fund".
        pickCombo(e, Editor::IDC_LIST1, 2);
        name();
        pickCombo(e, Editor::IDC_LIST2, 1);
        name();
        // Formats and labels have to be read before the type changes to 2, because the same second
        // list then holds the orders.
        formats = rows(e, Editor::IDC_LIST2);
        labels = {e.GetDlgItemText(Editor::IDC_LABEL1), e.GetDlgItemText(Editor::IDC_LABEL2)};
        pickCombo(e, Editor::IDC_TYPE, 2);  // order -3, F2 the only fundamental
        name();
        // The order rows run -3, -2, -1, 1, 2, 3, so row 4 is order 2, written "pos_2". Format row
        // 2 is Phase, written "Ph".
        pickCombo(e, Editor::IDC_LIST2, 4);
        pickCombo(e, Editor::IDC_FORMAT2, 2);
        name();
        pickCombo(e, Editor::IDC_TYPE, 3);
        name();
        visible.push_back(shown(e, Editor::IDC_FUNDAMENTAL));
    });
    // The fifth name still has "I": Current, picked for the harmonic, carries over to the new
    // type. The trailing 13 is the MHz of F2.
    EXPECT_EQ(
        (std::vector<std::string>{"VIP_400kHz_Freq", "VIP_13MHz_V_Fund", "VIP_13MHz_V_H2", "VIP_13MHz_I_H2",
                                  "VIP_13MHz_I_IMD_neg_3_13", "VIP_13MHz_Ph_IMD_pos_2_13", "VIP_Transient"}),
        names);
    EXPECT_EQ((std::vector<bool>{true, false, false, false}), visible);
    // dB and Microseconds are not offered: they would be written with the unit of Voltage.
    EXPECT_EQ((std::vector<std::string>{"Voltage", "Current", "Phase", "Watts", "dBm", "Impedance",
                                        "Resistance", "Reactance"}),
              formats);
    EXPECT_EQ((std::vector<std::string>{"Harmonic:", "Format:"}), labels);
}

// New moves on to a following point by itself. Past the last harmonic or order it starts again at
// the first and takes the next format, and after Reactance, row 7, the format returns to Voltage,
// row 0.
TEST_F(IOPtEditorPoints, NewStepsHarmonicsAndOrdersAndWrapsTheFormatAfterReactance)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& e = editorPage(sheet);
    std::vector<std::string> names;
    std::vector<int> order;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW_FROM_CFG);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        pickCombo(e, Editor::IDC_TYPE, 1);
        pickCombo(e, Editor::IDC_FUNDAMENTAL, 0);
        pickCombo(e, Editor::IDC_LIST1, 14);
        pickCombo(e, Editor::IDC_LIST2, 0);
        click(e, Editor::IDC_NEW);  // H14 Voltage -> H0 Current
        names.push_back(e.GetDlgItemText(Editor::IDC_NAME));
        pickCombo(e, Editor::IDC_LIST2, 7);
        pickCombo(e, Editor::IDC_LIST1, 14);
        click(e, Editor::IDC_NEW);  // H14 Reactance -> H0 Voltage
        names.push_back(e.GetDlgItemText(Editor::IDC_NAME));
        pickCombo(e, Editor::IDC_TYPE, 2);
        pickCombo(e, Editor::IDC_LIST2, 2);  // order -1
        click(e, Editor::IDC_NEW);  // -1 -> 1
        // Order 0 does not exist, so the step from -1 has to skip it and give 1.
        order.push_back(e.params().imOrder);
        pickCombo(e, Editor::IDC_LIST2, 5);  // order 3
        pickCombo(e, Editor::IDC_FORMAT2, 7);
        click(e, Editor::IDC_NEW);  // 3 Reactance -> -3 Voltage
        order.push_back(e.params().imOrder);
        names.push_back(e.GetDlgItemText(Editor::IDC_NAME));
        // The combos must agree with the parameters: order -3 is row 0 of the orders, and Voltage
        // is row 0 of the formats.
        order.push_back(selection(e, Editor::IDC_LIST2));
        order.push_back(selection(e, Editor::IDC_FORMAT2));
    });
    EXPECT_EQ((std::vector<std::string>{"VIP_13MHz_I_Fund", "VIP_13MHz_V_Fund", "VIP_13MHz_V_IMD_neg_3_13"}),
              names);
    EXPECT_EQ((std::vector<int>{1, -3, 0, 0}), order);
}

TEST_F(IOPtEditorPoints, InsertPlacesAfterTheSelectionOrOverwritesThePointOfThatName)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& e = editorPage(sheet);
    // The starting values differ from the expected ones, so steps that did not run cannot pass.
    std::vector<std::string> names;
    int selected = -1, count = -1;
    bool listModified = false, pageModified = false, freqKept = false;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        // The sheet's current list is taken after Edit, which is what makes the new list current.
        QTXIOPtList& list = *sheet.data().p_list;
        pickCombo(e, Editor::IDC_TYPE, 3);
        click(e, Editor::IDC_INSERT);
        pickCombo(e, Editor::IDC_TYPE, 0);
        pickCombo(e, Editor::IDC_LIST1, 4);  // 13.56 MHz after the selected transient
        click(e, Editor::IDC_INSERT);
        selected = selection(e, Editor::IDC_POINTS);
        // Clearing the selection makes the next point go in at index 0, ahead of the transient.
        // Its fundamental, row 0, exists because the frequency point was inserted just before.
        pickRow(e, Editor::IDC_POINTS, -1);
        pickCombo(e, Editor::IDC_TYPE, 1);
        pickCombo(e, Editor::IDC_FUNDAMENTAL, 0);
        click(e, Editor::IDC_INSERT);  // nothing selected: first
        names = rows(e, Editor::IDC_POINTS);
        // A frequency repeating a known fundamental: inserted, the fundamentals stay.
        pickCombo(e, Editor::IDC_TYPE, 0);
        pickCombo(e, Editor::IDC_LIST1, 4);
        // The default name, VIP_13MHz_Freq, is already in the list and would overwrite that point,
        // so another name is needed to add a second one at this frequency.
        e.SetDlgItemText(Editor::IDC_NAME, "Again");
        click(e, Editor::IDC_INSERT);
        freqKept = DialogPeer::getNumFunds(e) == 1 && rows(e, Editor::IDC_FUNDAMENTAL)[0] == "A (13MHz)";
        // The same name in another case: the point's parameters change, nothing is added.
        list.setModified(false);
        mngrPage(sheet).setModified(FALSE);
        e.setModified(FALSE);
        pickCombo(e, Editor::IDC_TYPE, 1);
        pickCombo(e, Editor::IDC_LIST2, 2);
        // Typed after the picks, since a pick would replace it with the default name.
        e.SetDlgItemText(Editor::IDC_NAME, "vip_13mhz_v_fund");
        click(e, Editor::IDC_INSERT);
        count = list.getCount();
        listModified = list.isModified();
        pageModified = e.isModified() != FALSE;
        IOPtParams p;
        IOPtListFmt::fromPoint(p, list.getPoint(0));
        // Format 2 is Phase, taken from the controls, while the stored name keeps its own
        // spelling. The count stays at 4: three points plus "Again".
        EXPECT_EQ(2, p.fmtUnits);
        EXPECT_STREQ("VIP_13MHz_V_Fund", list.getPoint(0)->getName());
    });
    EXPECT_EQ(1, selected);
    EXPECT_EQ((std::vector<std::string>{"VIP_13MHz_V_Fund", "VIP_Transient", "VIP_13MHz_Freq"}), names);
    EXPECT_TRUE(freqKept);
    EXPECT_EQ(4, count);
    EXPECT_TRUE(listModified);  // so that OK sends the change
    EXPECT_TRUE(pageModified);
    EXPECT_TRUE(boxes.requests.empty());
}

TEST_F(IOPtEditorPoints, RefusedInsertionsLeaveTheListAndTheParameters)
{
    std::vector<std::string> full;
    // One hundred points, P0 to P99, fill the list to its capacity.
    for (int i = 0; i < 100; ++i)
        full.push_back(lineOf(("P" + std::to_string(i)).c_str(), paramsOf(1, 13560000, 0, 3)));
    seed(1, "Full", full);
    connect();
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& e = editorPage(sheet);
    std::vector<int> counts;
    bool paramsKept = true, fullOverwritten = false;
    auto same = [](const IOPtParams& a, const IOPtParams& b) {
        return a.type == b.type && a.freq == b.freq && a.fmtUnits == b.fmtUnits && a.fundIdx == b.fundIdx &&
               a.harmonic == b.harmonic && a.active == b.active && a.imOrder == b.imOrder &&
               a.f2Freq == b.f2Freq;
    };
    // Call this after the controls are set: it compares the parameters just before and just after
    // Insert, and records the count the list is left with.
    auto refused = [&](QTXIOPtList& list) {
        const IOPtParams before = e.params();
        click(e, Editor::IDC_INSERT);
        counts.push_back(list.getCount());
        paramsKept = paramsKept && same(before, e.params());
    };
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        QTXIOPtList& list = *sheet.data().p_list;
        pickCombo(e, Editor::IDC_TYPE, 3);
        click(e, Editor::IDC_INSERT);
        // A different name rules out an overwrite, so the limit of one Transient is what refuses
        // this point. The next two names are refused for the name itself although the type is
        // still Transient, so the name is checked first.
        e.SetDlgItemText(Editor::IDC_NAME, "Second transient");
        refused(list);
        e.SetDlgItemText(Editor::IDC_NAME, "");
        refused(list);
        e.SetDlgItemText(Editor::IDC_NAME, "a,b");
        refused(list);
        pickCombo(e, Editor::IDC_TYPE, 0);
        // Three different frequencies are accepted, bringing the count to 4 with the transient.
        // The fourth frequency then meets the limit of 3. Each pick also replaces the bad name
        // left in the field.
        for (int preset : {0, 2, 4}) {
            pickCombo(e, Editor::IDC_LIST1, preset);
            click(e, Editor::IDC_INSERT);
        }
        pickCombo(e, Editor::IDC_LIST1, 6);
        refused(list);
        // The full list from the receiver.
        sheet.SetActivePage(0);
        // The answer must be queued before Refresh, which asks because the new list has unsent
        // changes. Yes drops that list, so the sheet's list is fetched again below.
        boxes.answers = {IDYES};
        refresh(sheet);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        QTXIOPtList& rx = *sheet.data().p_list;
        pickCombo(e, Editor::IDC_TYPE, 1);
        pickCombo(e, Editor::IDC_LIST2, 1);
        refused(rx);
        // P7 already exists, so nothing is added and the capacity does not matter: the point at
        // index 7 takes Current, format 1, and no box appears.
        e.SetDlgItemText(Editor::IDC_NAME, "P7");
        click(e, Editor::IDC_INSERT);
        IOPtParams p;
        IOPtListFmt::fromPoint(p, rx.getPoint(7));
        fullOverwritten = rx.getCount() == 100 && p.fmtUnits == 1 && rx.isModified();
    });
    EXPECT_EQ((std::vector<int>{1, 1, 1, 4, 100}), counts);
    EXPECT_TRUE(paramsKept);
    EXPECT_TRUE(fullOverwritten);
    // The texts are compared in order, so the question from Refresh stands between the frequency
    // and capacity refusals.
    EXPECT_EQ((std::vector<std::string>{
                  "Transient already exists in this list. Only one Transient point is allowed.",
                  "Invalid I/O point name.\nInvalid characters: ,",
                  "Invalid I/O point name.\nInvalid characters: ,",
                  "Unable to insert I/O point. Only 3 frequency point can be added to the list.",
                  "This will overwrite your changes with the settings on the QTX2 receiver.\r\n"
                  "Do you wish to continue?",
                  "The point list is full. The list has a capacity of 100 I/O points."}),
              boxes.texts());
}

TEST_F(IOPtEditorPoints, RemovingTheLastPointEmptiesTheEditor)
{
    CIOPtEditorPropertySheet sheet;
    Mngr& page = mngrPage(sheet);
    Editor& e = editorPage(sheet);
    std::vector<std::string> afterFirst;
    std::string info;
    int type = 0, funds = -1;
    std::string name = "unset";
    bool modified = false;
    run(sheet, [&] {
        click(page, Mngr::IDC_NEW);
        pickRow(page, Mngr::IDC_LISTS, 0);
        click(page, Mngr::IDC_EDIT);
        pickCombo(e, Editor::IDC_TYPE, 0);
        pickCombo(e, Editor::IDC_LIST1, 0);
        click(e, Editor::IDC_INSERT);
        pickCombo(e, Editor::IDC_TYPE, 3);
        click(e, Editor::IDC_INSERT);
        // The insert left the transient selected, so the frequency point is picked explicitly.
        pickRow(e, Editor::IDC_POINTS, 0);
        click(e, Editor::IDC_REMOVE);  // the frequency point: its fundamental goes too
        afterFirst = rows(e, Editor::IDC_POINTS);
        info = e.GetDlgItemText(Editor::IDC_POINT_INFO);
        funds = DialogPeer::getNumFunds(e);
        // No row is picked here: the first removal leaves the transient selected, as "Point 1 of
        // 1" shows. With the list empty, the type has no selection (-1) and the name is blank.
        click(e, Editor::IDC_REMOVE);
        type = selection(e, Editor::IDC_TYPE);
        name = e.GetDlgItemText(Editor::IDC_NAME);
        modified = e.isModified() != FALSE && sheet.data().p_list->isModified();
    });
    EXPECT_EQ((std::vector<std::string>{"VIP_Transient"}), afterFirst);
    EXPECT_EQ("Point 1 of 1", info);
    EXPECT_EQ(0, funds);
    EXPECT_EQ(-1, type);
    EXPECT_EQ("", name);
    EXPECT_TRUE(modified);
}

}  // namespace
}  // namespace iopttest
