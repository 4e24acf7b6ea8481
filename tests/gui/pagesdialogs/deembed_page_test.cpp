// The de-embedding page: the connected probe's segments in both directions, the user's segments added,
// updated and removed through the controls, the entry conversions, the state text, and what the apply
// gives the tracking configuration and the "DeeSegList" section.

#include <bit>
#include <cstdlib>
#include <memory>

#include "common/sys/CriticalSection.h"
#include "gui/pagesdialogs/PageHost.h"
#include "gui/pagesdialogs/TrackingSheetFixture.h"
#include "qtx/source/ComponentInfoObj.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/pagesdialogs/CDeembedPage.h"
#include "qtx2host/lib/HostInstrument.h"
#include "qtx2host/lib/HostState.h"
#include "support/DialogPeer.h"

using namespace pagectl;

namespace {

// Drives the de-embedding page through its controls while its sheet runs modally, and compares
// what the page shows, stores and hands back with fixed texts and numbers. A test that needs
// stored segments writes them before makeSheet(), which loads the sheet from the registry. It then
// gives run() a script that works the controls by these ids and copies what it sees into locals.
// Most checks come after run() returns, once the sheet was accepted or cancelled. The in-process
// host is started for each test, but the link opens only through connectWithProbe().
enum : int {
    IDC_ENABLE = 1075,
    IDC_STATE = 1151,
    IDC_DIRECTION = 1150,
    IDC_Z_ENTRY = 1152,
    IDC_NAME = 1077,
    IDC_LENGTH = 1073,
    IDC_A_LABEL = 1154,
    IDC_A = 1072,
    IDC_B = 1074,
    IDC_V_ENTRY = 1153,
    IDC_VELOCITY = 1076,
    IDC_LOSS = 1078,
    IDC_LOSS_UNIT = 1159,
    IDC_ADD = 1068,
    IDC_REMOVE = 1069,
    IDC_LIST = 1070
};

class DeembedPageTest : public TrackingSheetTest {
protected:
    void SetUp() override
    {
        // An ASSERT inside start() leaves only start(); the wrapper makes its failure end SetUp as
        // well.
        ASSERT_NO_FATAL_FAILURE(link_.start());
        QTXMngr::getInstance()->setMessageSink([](const std::string&) {});
    }
    void TearDown() override
    {
        // Stopping disconnects first, so a notice given while the link closes still reaches the
        // empty sink and not a reset one.
        link_.stop();
        QTXMngr::getInstance()->setMessageSink(nullptr);
    }

    // The probe's segments by length (the other parameters fixed), then a connection.
    void connectWithProbe(const std::vector<float>& lengths)
    {
        {
            // The host is already running, so its state is changed under its lock. The inner block
            // releases the lock before connect() is called.
            CriticalSectionGuard hold(link_.host().state().lock());
            ComponentInfoAttr attr;
            std::snprintf(attr.text1, sizeof(attr.text1), "Probe");
            std::unique_ptr<ComponentSegRec[]> segs(new ComponentSegRec[lengths.size()]);
            for (size_t i = 0; i < lengths.size(); ++i) {
                // The length is the third of the five parameters. Its sign carries the direction:
                // a positive segment is listed toward the load, a negative one toward the source
                // with its length shown positive.
                const float params[5] = {0.1f, 0.0f, lengths[i], 50.0f, 0.8f};
                // The record holds the float's bit pattern, not its value as an integer: 50.0f is
                // stored as 0x42480000.
                for (int k = 0; k < 5; ++k)
                    segs[i].raw[k] = std::bit_cast<uint32_t>(params[k]);
            }
            attr.numSegs = static_cast<uint8_t>(lengths.size());
            attr.segs = segs.get();
            link_.host().state().instrument().componentInfo(1)->setInfo(attr);
            // The unique_ptr owns the array and attr only borrows it. segs is destroyed before
            // attr, so the pointer is cleared to leave none dangling.
            attr.segs = nullptr;
        }
        ASSERT_NO_FATAL_FAILURE(link_.connect());
    }

    // The cast is unchecked: it relies on this slot holding the de-embedding page, and makeSheet()
    // must have run.
    CDeembedPage* deembed() { return static_cast<CDeembedPage*>(page(CScanPropertySheet::e_pageDeembed)); }

    // Fills the entry fields in Z0 entry and presses Add.
    void addSegment(CWnd* p, const std::string& name, const std::string& length, const std::string& z0 = "50",
                    const std::string& vp = "1")
    {
        // An empty name also clears what an earlier call typed; the page then picks the name
        // itself.
        type(p, IDC_NAME, name);
        type(p, IDC_LENGTH, length);
        // This field takes the impedance only while the IDC_Z_ENTRY combo is at 1; at 0 it is
        // L/cm. Callers select 1 first.
        type(p, IDC_A, z0);
        type(p, IDC_VELOCITY, vp);
        click(p, IDC_ADD);
    }

    PageHost link_;
};

TEST_F(DeembedPageTest, ProbeSegmentsFollowTheDirectionAndOnlyUserSegmentsReachTheConfiguration)
{
    // Toward the load the plane moves 1 + 2 = 3 cm. Toward the source it moves 3 cm, and 13 cm
    // once the user's 10 cm segment is added.
    connectWithProbe({1.0f, 2.0f, -3.0f});
    makeSheet().setStdCfg(oneFundamental(13560000));
    std::vector<std::string> towardLoad;
    std::vector<std::string> towardSource;
    std::string loadText;
    std::string sourceText;
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        // Read before de-embedding is enabled, so the probe's segments must be listed even while
        // it is off.
        towardLoad = lines(p, IDC_LIST);
        click(p, IDC_ENABLE);
        loadText = text(p, IDC_STATE);
        EXPECT_EQ("L/cm:", text(p, IDC_A_LABEL));
        // A failure here leaves only the script; run() then finds the sheet open and cancels it.
        ASSERT_TRUE(
            sheet_->widget()->grab().save(QString::fromStdString(reviewImagePath("deembedding-probe.png"))));
        select(p, IDC_Z_ENTRY, 1);
        addSegment(p, "", "10");
        select(p, IDC_DIRECTION, 1);
        towardSource = lines(p, IDC_LIST);
        sourceText = text(p, IDC_STATE);
        sheet_->PressButton(PSBTN_OK);
    });
    EXPECT_EQ((std::vector<std::string>{"Probe Seg 1: 1 cm", "Probe Seg 2: 2 cm"}), towardLoad);
    EXPECT_EQ("Rotating measurement plane 3cm toward load.", loadText);
    EXPECT_EQ((std::vector<std::string>{"Probe Seg 3: 3 cm", "Seg 1: 10 cm"}), towardSource);
    EXPECT_EQ("Rotating measurement plane 13cm toward source.", sourceText);
    StdCfgObj saved;
    sheet_->getStdCfg(saved);
    EXPECT_TRUE(saved.isDeembedEnabled());
    EXPECT_TRUE(saved.getDeembedDirection());
    // The configuration gets the user's segment alone, while the section stores the probe's
    // visible segment too, hence NumSegments is 2 below.
    ASSERT_EQ(1, saved.getNumDeembedSegs());
    StdDeembedSeg seg;
    saved.getDeembedSeg(seg, 0);
    EXPECT_FLOAT_EQ(10.0f, seg.Len);
    EXPECT_FLOAT_EQ(50.0f, seg.Z0);
    EXPECT_FLOAT_EQ(1.0f, seg.Vp);
    EXPECT_EQ(2, storedInt(section("DeeSegList"), "NumSegments"));
    EXPECT_EQ("Probe Seg 3", storedText(section("DeeSegList"), "Seg1.Name"));
    EXPECT_EQ(1, storedInt(section("DeeSegList"), "Seg1.IsProbe"));
    EXPECT_EQ("Seg 1", storedText(section("DeeSegList"), "Seg2.Name"));
    EXPECT_EQ(1, postedApplies());
}

TEST_F(DeembedPageTest, EntryConversionsOfImpedanceVelocityAndLoss)
{
    makeSheet();
    std::vector<std::string> seen;
    double z0Back = 0;
    double storedLoss = 0;
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        click(p, IDC_ENABLE);
        seen.push_back(text(p, IDC_A) + " " + text(p, IDC_B));  // empty field A at initialisation
        select(p, IDC_Z_ENTRY, 1);
        type(p, IDC_A, "50");
        type(p, IDC_VELOCITY, "1");
        // Changing the entry kind converts the fields in place. With light at 30 cm/ns, 50 / 30
        // gives 1.666667 and 1000 / (50 * 30) gives 0.666667.
        select(p, IDC_Z_ENTRY, 0);
        seen.push_back(text(p, IDC_A) + " " + text(p, IDC_B));
        select(p, IDC_Z_ENTRY, 1);
        z0Back = std::atof(text(p, IDC_A).c_str());  // from the six decimals shown
        type(p, IDC_VELOCITY, "0.5");
        // The other velocity entry is the permittivity, 1 / 0.5² = 4; switching back must restore
        // 0.5.
        select(p, IDC_V_ENTRY, 1);
        seen.push_back(text(p, IDC_VELOCITY));
        select(p, IDC_V_ENTRY, 0);
        seen.push_back(text(p, IDC_VELOCITY));
        select(p, IDC_LOSS_UNIT, 1);
        type(p, IDC_LOSS, "0.1");
        // The loss typed above is not touched by addSegment, so the segment is added while unit 1
        // is selected. It is still stored as 1.151, the value that unit 0 shows.
        addSegment(p, "Cable", "5", "50", "0.5");
        select(p, IDC_LOSS_UNIT, 0);
        seen.push_back(text(p, IDC_LOSS));
        storedLoss = DialogPeer::workingList(*deembed()).find("Cable")->getParams()->Loss;
    });
    EXPECT_EQ((std::vector<std::string>{"0.000000 0.000000", "1.666667 0.666667", "4.000000", "0.500000",
                                        "1.151000"}),
              seen);
    // The six decimals shown limit the accuracy: the square root of 1000 * 1.666667 / 0.666667 is
    // about 49.9999925, just within the tolerance.
    EXPECT_NEAR(50.0, z0Back, 1e-5);
    EXPECT_NEAR(1.151, storedLoss, 1e-6);
}

TEST_F(DeembedPageTest, SegmentsAreListedRemovedAndRefusedByPosition)
{
    makeSheet();
    std::vector<std::string> afterUpdate;
    std::vector<std::string> afterRemove;
    std::vector<std::string> refusals;
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        click(p, IDC_ENABLE);
        select(p, IDC_Z_ENTRY, 1);
        for (int i = 1; i <= 10; ++i)
            addSegment(p, "", std::to_string(i));
        addSegment(p, "Extra", "1");  // an eleventh is refused
        // The name is already in the list, so the full list does not matter: Seg 1 changes from 1
        // cm to 7 cm in its place.
        addSegment(p, "Seg 1", "7");  // an update is not
        afterUpdate = lines(p, IDC_LIST);
        // Positions count from 0, so 9 is the tenth line, Seg 10.
        pick(p, IDC_LIST, 9);
        click(p, IDC_REMOVE);
        afterRemove = lines(p, IDC_LIST);
        // The removal left one place free, so these three are refused for their values and not
        // because the list is full.
        addSegment(p, "Zero", "0");
        addSegment(p, "NoZ0", "1", "0");
        addSegment(p, "NoVp", "1", "50", "0");
        refusals = boxTexts();
    });
    ASSERT_EQ(10u, afterUpdate.size());
    EXPECT_EQ("Seg 1: 7 cm", afterUpdate[0]);
    EXPECT_EQ("Seg 10: 10 cm", afterUpdate[9]);
    EXPECT_EQ(9u, afterRemove.size());
    EXPECT_EQ("Seg 9: 9 cm", afterRemove.back());
    EXPECT_EQ((std::vector<std::string>{"Segment list full. You can add up to 10 user-defined segments.",
                                        "Invalid segment length.", "Invalid segment impedance.",
                                        "Invalid segment velocity."}),
              refusals);
}

TEST_F(DeembedPageTest, UnnamedSegmentsTakeTheFirstFreeNameAndADirectionChangeIsKept)
{
    {
        // Saved before makeSheet() so that the page opens with Seg 1 taken; the unnamed segment
        // must then become Seg 2.
        DeeSegmentList stored;
        DeeSegParams params;
        params.Len = 4.0f;
        stored.add(DeeSegment(params, "Seg 1", false));
        ASSERT_TRUE(stored.save());
    }
    makeSheet();
    std::vector<std::string> listed;
    bool modifiedByDirection = false;
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        select(p, IDC_DIRECTION, 1);
        // Read before any other control is used, so only the direction change can have set the
        // flag.
        modifiedByDirection = deembed()->isModified();
        click(p, IDC_ENABLE);
        select(p, IDC_Z_ENTRY, 1);
        addSegment(p, "", "2");
        listed = lines(p, IDC_LIST);
        sheet_->PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(modifiedByDirection);
    EXPECT_EQ((std::vector<std::string>{"Seg 1: 4 cm", "Seg 2: 2 cm"}), listed);
    EXPECT_EQ(1, storedInt(section("DeeSegList"), "Direction"));
}

TEST_F(DeembedPageTest, EachOpeningStartsTheEntryCombosAfresh)
{
    makeSheet();
    std::string firstLabel;
    std::string z0AfterReopen;
    // Leaves all three combos off their first entry; run() then cancels the sheet, and the same
    // sheet object is opened again below.
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        click(p, IDC_ENABLE);
        select(p, IDC_Z_ENTRY, 1);
        select(p, IDC_V_ENTRY, 1);
        select(p, IDC_LOSS_UNIT, 2);
    });
    run([&] {
        CWnd* p = show(CScanPropertySheet::e_pageDeembed);
        firstLabel = text(p, IDC_A_LABEL);
        type(p, IDC_A, "1.666667");
        type(p, IDC_B, "0.666667");
        type(p, IDC_VELOCITY, "1");
        // Converts to 50 only if the combo was back at L and C entry when the values were typed.
        select(p, IDC_Z_ENTRY, 1);
        z0AfterReopen = text(p, IDC_A);
    });
    EXPECT_EQ("L/cm:", firstLabel);
    EXPECT_NEAR(50.0, std::atof(z0AfterReopen.c_str()), 1e-4) << z0AfterReopen;
}

}  // namespace
