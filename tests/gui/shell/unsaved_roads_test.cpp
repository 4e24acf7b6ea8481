// The roads that clear or replace a capture's data (a new start in each mode, a mode switch, the applies of
// the configuration sheets and of File Options, Recall Setup, closing the document, a connection, a
// re-arming trigger's information), read back from the files on disk and the boxes shown: data that no
// save has written are saved, kept, or let go at the user's word, and never leave the document silently.
#include "CaptureRunFixture.h"
#include "DialogDriving.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

#include "qtx/source/QTXDataPool.h"
#include "qtx/source/StdDataset.h"
#include "qtx/source/SweepDataset.h"
#include "qtxdocs/DisplayTestUtil.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/datasets/SweepDocContents.h"
#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CSaveFileDlg.h"
#include "support/FolderFreeSpace.h"
#include "support/LastModes.h"

using namespace shell_ids;

namespace {

// Whether this thread counts its hand-offs of the processor, and how many it made.
thread_local bool t_countHandOffs = false;
thread_local long t_handOffs = 0;

}  // namespace

// Every hand-off of the processor in this program goes through here (std::this_thread::yield too), so that
// a test can count those of one operation; the kernel's call does the hand-off itself.
int sched_yield() noexcept
{
    if (t_countHandOffs)
        ++t_handOffs;
    return static_cast<int>(::syscall(SYS_sched_yield));
}

namespace shelltest {
// Its own namespace: the test files of a batch are compiled as one, and the helpers' names recur.
namespace unsavedroads {
namespace {

constexpr const char* INVALID_FOLDER = "Unable to auto-save - invalid save folder.";
constexpr const char* NEW_MODE_QUESTION = "Starting a new acquisition mode will clear all data";

// The rows of the tracking files below a folder, each file's rows under its headers.
std::vector<int> rowsBelow(const std::string& root)
{
    std::vector<int> rows;
    for (const std::string& f : testfiles::filesBelow(root)) {
        const TrkFile file = readTrk(f);
        EXPECT_EQ(0, file.strayRows) << f;
        const std::vector<int> inFile = file.rows();
        rows.insert(rows.end(), inFile.begin(), inFile.end());
    }
    return rows;
}

int countStarting(const std::vector<std::string>& texts, const std::string& prefix)
{
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& t) { return t.rfind(prefix, 0) == 0; }));
}

// How the data stand when a road is taken, and the answer to "Save changes to ...?".
enum class State {
    saved,  // the stop's auto-save wrote them
    refusedNo,  // the auto-save failed (a folder that cannot be made); No
    refusedYes,  // the same; Yes and a file chosen
    refusedYesDialogCancelled,  // the same; Yes, then the file dialog cancelled
    refusedCancel,  // the same; Cancel
    diskFullYes,  // the auto-save found too little room; Yes and a file chosen
    declined,  // the auto-save failed and an earlier question was answered No
};

const char* stateName(State s)
{
    switch (s) {
    case State::saved:
        return "saved";
    case State::refusedNo:
        return "refused folder, No";
    case State::refusedYes:
        return "refused folder, Yes";
    case State::refusedYesDialogCancelled:
        return "refused folder, Yes, dialog cancelled";
    case State::refusedCancel:
        return "refused folder, Cancel";
    case State::diskFullYes:
        return "disk full, Yes";
    case State::declined:
        return "declined";
    }
    return "";
}

bool asks(State s)
{
    return s != State::saved && s != State::declined;
}

bool goesOn(State s)
{
    return s != State::refusedYesDialogCancelled && s != State::refusedCancel;
}

// Yes, and the file chosen was written.
bool writesCopy(State s)
{
    return s == State::refusedYes || s == State::diskFullYes;
}

class UnsavedRoadsTest : public CaptureRunTest {
public:
    // The roads of the tables below run the menu's commands and play the analyzer's part.
    using CaptureRunTest::addData;
    using CaptureRunTest::awaitStopsSave;
    using CaptureRunTest::noteRun;
    using CaptureRunTest::rearm;
    using ShellTest::command;
    using ShellTest::frame;

protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
        savedTdMode_ = QTXMngr::getInstance()->getReceiverLimits()->tdMode;
    }
    void TearDown() override
    {
        getNotifier().setFrame(frame());
        QTXMngr::getInstance()->getReceiverLimits()->tdMode = savedTdMode_;
        QTXMngr::getInstance()->setPendingCommand(0);
        CaptureRunTest::TearDown();
    }

    // A document of its own (File > New), in free-run mode: opened as after a free run chosen in another window.
    CQTXGUIDoc* newDocument()
    {
        lastmodes::setScanMode(CQTXGUIDoc::e_smodeFree);
        command(ID_FILE_NEW_CTRL_N);
        const std::vector<CDocument*> docs = app_->GetDocuments();
        return dynamic_cast<CQTXGUIDoc*>(docs.back());
    }

    // Switches the document to a sweep or time-domain mode (switchId) and starts a capture that runs on, with
    // no message shown yet; true for the sweep mode.
    bool startContinuous(CQTXGUIDoc* p_doc, UINT switchId)
    {
        command(switchId);
        const bool sweep = p_doc->isSweepMode();
        startRun(p_doc, sweep ? CQTXGUIDoc::e_smodeSweep : CQTXGUIDoc::e_smodeTd);
        if (sweep)
            p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
        else
            p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().setCont(1);
        boxes_.requests.clear();
        return sweep;
    }

    bool isOpen(CQTXGUIDoc* p_doc) const
    {
        const std::vector<CDocument*> docs = app_->GetDocuments();
        return std::find(docs.begin(), docs.end(), p_doc) != docs.end();
    }

    // Lets a document go without a question.
    void discard(CQTXGUIDoc* p_doc)
    {
        if (!isOpen(p_doc))
            return;
        p_doc->getStdContents()->clearPool();
        p_doc->SetModifiedFlag(FALSE);
        p_doc->OnCloseDocument();
        pumpEvents();
        flushDeferredDeletes();
    }
    // A sweep handed over whole by the scanner.
    static void storeSweep(CQTXGUIDoc* p_doc, int k)
    {
        QTXDataPool pool;
        ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
        ASSERT_TRUE(pool.put(makeSweepDataset(k, 0, 4).get()));
        p_doc->storeSweep(pool);
    }

    // Answers "Save changes to ...?" with `answer` (then No, so that a question asked again ends), the
    // question of a new mode with Yes, and everything else with OK.
    void answerQuestions(int answer)
    {
        asked_ = 0;
        boxes_.onShow = [this, answer](const MessageBoxRequest& r) {
            if (r.text.rfind("Save changes to ", 0) == 0)
                boxes_.answers.push_front(++asked_ == 1 ? answer : IDNO);
            else if (r.text.rfind(NEW_MODE_QUESTION, 0) == 0)
                boxes_.answers.push_front(IDYES);
        };
    }

    // Brings a new document's capture into the state: `capture` acquires and stops with auto-save on.
    // Returns the folder the auto-save wrote into (a file, when the save was refused).
    std::string prepare(State state, const std::function<void()>& capture)
    {
        const std::string root = roots_.file(std::to_string(++rootCount_));
        const bool refused = state != State::saved && state != State::diskFullYes;
        if (refused)
            std::ofstream(root) << "x";  // a capture folder that is a file: no folder can be made below it
        else
            std::filesystem::create_directories(root);
        setFileOptions(root, true);
        // A full capture drive: the folders elsewhere have room.
        const bool full = state == State::diskFullYes;
        freespace::setQuery([root, full](const std::string& path, uint64_t& bytes) {
            bytes = full && path.rfind(root, 0) == 0 ? 1u << 20 : 64ull << 30;
            return true;
        });
        capture();
        if (state == State::declined) {
            answerQuestions(IDNO);
            auto* p_doc = dynamic_cast<CQTXGUIDoc*>(app_->GetDocuments().back());
            if (CQTXGUIDoc::passGate({p_doc}))
                p_doc->onRecallSetup();
            boxes_.onShow = nullptr;
            EXPECT_EQ(1, asked_) << "the capture was not offered";
        }
        boxes_.requests.clear();
        boxes_.answers.clear();
        return root;
    }

    // Takes a road over the capture prepare() brought into the state: "Save changes to ...?" answered as the
    // state says, the file dialog of its Yes with copy (or cancelled, in the state that cancels it). Returns
    // whether the document is still open.
    bool takeRoad(CQTXGUIDoc* p_doc, State state, const std::string& copy, const std::function<void()>& road)
    {
        if (state != State::refusedYesDialogCancelled)
            files_.answers = {copy};
        answerQuestions(state == State::refusedNo                           ? IDNO
                        : state == State::refusedCancel                     ? IDCANCEL
                        : state == State::saved || state == State::declined ? IDOK
                                                                            : IDYES);
        QTXMngr::getInstance()->setPendingCommand(0);
        road();
        boxes_.onShow = nullptr;
        return isOpen(p_doc);
    }

    int asked_ = 0;
    int rootCount_ = 0;
    int savedTdMode_ = 0;
    TempDir roots_;
};

// A road taken by the user over a capture's data.
struct Road {
    const char* name;
    // Takes the road on the document; a start's request to connect is swallowed.
    std::function<void(UnsavedRoadsTest&, CQTXGUIDoc*)> take;
    // Whether the road went on (the start reached the receiver, the sheet was applied, the document closed).
    std::function<bool(CQTXGUIDoc*, bool open)> wentOn;
};

// Tracking data of a stopped free run (three datasets at 1 V) and every road that would clear them, in
// each state: a road asks only about data no save wrote and the user has not let go; Yes saves them to
// the file chosen, or keeps them and stops the road when no file was written; No lets them go; Cancel
// keeps them and stops the road. No dataset is written twice or lost without the user's word.
TEST_F(UnsavedRoadsTest, EveryRoadThatClearsTrackingDataSavesKeepsOrDropsThemAtTheUsersWord)
{
    auto cleared = [](CQTXGUIDoc* p_doc, bool open) { return open && p_doc->getStdContents()->isEmpty(); };
    // A start asks only whether to clear for another mode (questions_first_test); these roads ask about
    // the data before they act.
    const std::vector<Road> roads = {
        {"File Options OK",
         [](UnsavedRoadsTest& t, CQTXGUIDoc*) {
             inNextModal([](CDialog& d) { click(d, CSaveFileDlg::IDC_OK); });
             t.command(ID_FILE_OPTIONS);
         },
         cleared},
        {"Recall Setup",
         [](UnsavedRoadsTest&, CQTXGUIDoc* p_doc) {
             if (CQTXGUIDoc::passGate({p_doc}))
                 p_doc->onRecallSetup();
         },
         cleared},
        {"File > Close", [](UnsavedRoadsTest& t, CQTXGUIDoc*) { t.command(ID_FILE_CLOSE); },
         [](CQTXGUIDoc*, bool open) { return !open; }},
    };
    const State states[] = {
        State::saved,         State::refusedNo,   State::refusedYes, State::refusedYesDialogCancelled,
        State::refusedCancel, State::diskFullYes, State::declined};
    QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
    for (const Road& road : roads) {
        for (const State state : states) {
            SCOPED_TRACE(std::string(road.name) + ", " + stateName(state));
            CQTXGUIDoc* p_doc = newDocument();
            const std::string root = prepare(state, [&] {
                startRun(p_doc, CQTXGUIDoc::e_smodeFree);
                addData(p_doc, 1, 3);
                p_doc->onDataRefresh();
                stopRun(p_doc);
            });
            const std::string title = p_doc->GetTitle();
            const std::string copy = roots_.file(std::to_string(rootCount_) + "-copy.csv");
            const bool open = takeRoad(p_doc, state, copy, [&] { road.take(*this, p_doc); });

            EXPECT_EQ(asks(state) ? 1 : 0, countStarting(boxes_.texts(), "Save changes to " + title + "?"))
                << ::testing::PrintToString(boxes_.texts());
            EXPECT_EQ(goesOn(state), road.wentOn(p_doc, open));
            // Every dataset once: in the auto-saved files, in the file chosen, or still held.
            std::vector<int> rows = rowsBelow(root);
            const std::vector<int> chosen = readTrk(copy).rows();
            rows.insert(rows.end(), chosen.begin(), chosen.end());
            const int held = open ? p_doc->getStdContents()->getNumPooled() : 0;
            const bool dropped = state == State::refusedNo || state == State::declined;
            EXPECT_EQ(dropped ? 0u : 3u, rows.size() + static_cast<size_t>(held))
                << ::testing::PrintToString(rows) << " and " << held << " held";
            EXPECT_EQ(writesCopy(state) ? 3u : 0u, chosen.size());
            if (!goesOn(state)) {
                EXPECT_EQ(3, held) << "the data were not kept";
            }
            files_.answers.clear();
            if (open)
                discard(p_doc);
        }
    }
}

// A sweep on screen that no save wrote: the roads that replace or clear it ask about it whichever mode
// the document shows, and Yes writes the sweep to the file chosen.
TEST_F(UnsavedRoadsTest, EveryRoadThatClearsASweepSavesKeepsOrDropsItAtTheUsersWord)
{
    const std::vector<Road> roads = {
        {"Switch Mode > Tracking, then Recall Setup",
         [](UnsavedRoadsTest& t, CQTXGUIDoc* p_doc) {
             t.command(ID_SWITCH_TRK);
             if (CQTXGUIDoc::passGate({p_doc}))
                 p_doc->onRecallSetup();
         },
         [](CQTXGUIDoc* p_doc, bool open) { return open && p_doc->getSweepContents()->isEmpty(); }},
        {"Switch Mode > Tracking, then File > Close",
         [](UnsavedRoadsTest& t, CQTXGUIDoc*) {
             t.command(ID_SWITCH_TRK);
             t.command(ID_FILE_CLOSE);
         },
         [](CQTXGUIDoc*, bool open) { return !open; }},
    };
    const State states[] = {State::saved, State::refusedNo, State::refusedYes,
                            State::refusedYesDialogCancelled, State::refusedCancel};
    for (const Road& road : roads) {
        for (const State state : states) {
            SCOPED_TRACE(std::string(road.name) + ", " + stateName(state));
            CQTXGUIDoc* p_doc = newDocument();
            const std::string root = prepare(state, [&] {
                command(ID_SWITCH_SP);
                ASSERT_TRUE(p_doc->isSweepMode());
                startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
                storeSweep(p_doc, 1);
                p_doc->onSweepComplete();
                stopRun(p_doc);
            });
            const std::string title = p_doc->GetTitle();
            const std::string copy = roots_.file(std::to_string(rootCount_) + "-copy.csv");
            const bool open = takeRoad(p_doc, state, copy, [&] { road.take(*this, p_doc); });

            EXPECT_EQ(asks(state) ? 1 : 0, countStarting(boxes_.texts(), "Save changes to " + title + "?"))
                << ::testing::PrintToString(boxes_.texts());
            EXPECT_EQ(goesOn(state), road.wentOn(p_doc, open));
            const size_t autoSaved = testfiles::filesBelow(root).size();
            EXPECT_EQ(state == State::saved ? 1u : 0u, autoSaved);
            if (state == State::refusedYes) {
                EXPECT_NE(std::string::npos, readText(copy).find("Frequency (Hz)")) << "no sweep in " << copy;
            } else {
                EXPECT_EQ("", readText(copy));
            }
            if (!goesOn(state)) {
                ASSERT_TRUE(open);
                EXPECT_FALSE(p_doc->getSweepContents()->isEmpty()) << "the sweep was not kept";
            }
            files_.answers.clear();
            if (open)
                discard(p_doc);
        }
    }
}

// Roads the acquisition takes, where no question can be asked: the data are saved where the run would
// have saved them, or kept for the next save.
TEST_F(UnsavedRoadsTest, AcquisitionRoadsKeepOrSaveTheDataTheyWouldHaveDropped)
{
    struct Case {
        const char* name;
        int mode;
        bool autoSave;
        std::function<void(UnsavedRoadsTest&, CQTXGUIDoc*)> road;
        std::vector<int> savedRows;  // in the run's auto-saved files
        int held;  // datasets still pooled afterwards
    };
    const Case cases[] = {
        {"a mode switch stops the run: its rest is saved as a tracking capture",
         CQTXGUIDoc::e_smodeFree,
         true,
         [](UnsavedRoadsTest& t, CQTXGUIDoc* p_doc) {
             t.command(ID_SWITCH_SP);
             t.awaitStopsSave(p_doc);  // the stop's event comes after the switch
         },
         {1, 1, 1},
         0},
        {"a start before the stop's event: the stopped run's rest is saved first",
         CQTXGUIDoc::e_smodeFree,
         true,
         [](UnsavedRoadsTest& t, CQTXGUIDoc* p_doc) {
             p_doc->OnScanStop();
             t.command(ID_SCAN_FREE_RUN);
             ASSERT_NO_FATAL_FAILURE(t.noteRun(p_doc, CQTXGUIDoc::e_smodeFree));
         },
         {1, 1, 1},
         0},
        {"trigger information without auto-save: only the event on screen stays pooled",
         CQTXGUIDoc::e_smodeTrigger,
         false,
         [](UnsavedRoadsTest& t, CQTXGUIDoc* p_doc) {
             for (int event = 2; event <= 3; ++event) {
                 t.rearm(p_doc);
                 EXPECT_TRUE(p_doc->getStdContents()->isEmpty()) << "the display starts afresh";
                 t.addData(p_doc, event, 2);
             }
         },
         {},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        setFileOptions(root.path(), c.autoSave);
        CQTXGUIDoc* p_doc = newDocument();
        startRun(p_doc, c.mode);
        addData(p_doc, 1, 3);
        boxes_.requests.clear();
        QTXMngr::getInstance()->setPendingCommand(0);
        c.road(*this, p_doc);
        EXPECT_EQ(c.savedRows, rowsBelow(root.path()));
        EXPECT_EQ(c.held, p_doc->getStdContents()->getNumPooled());
        EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
        discard(p_doc);
    }
}

// A capture that runs on, with auto-save: each sweep or record is saved as it completes, a block of its own
// under its column header in the capture's file. One that a later one replaced before a save could write
// it (the saves fail, or the window fell behind the scanner) is counted, and the user is told how many.
TEST_F(UnsavedRoadsTest, ACaptureThatRunsOnSavesEachSweepOrRecordAndCountsThoseReplacedUnsaved)
{
    struct Mode {
        const char* name;
        UINT switchId;
        const char* folder;
        const char* column;
        const char* one;
        const char* many;
    };
    const Mode modes[] = {
        {"sweep", ID_SWITCH_SP, "/SP", "AttnV, AttnI, Frequency (Hz)", "sweep", "sweeps"},
        {"time domain", ID_SWITCH_TD, "/TD", "Time (uSecs)", "record", "records"},
    };
    struct Case {
        const char* name;
        bool refused;  // the capture folder cannot be made
        const char* events;  // S: the scanner hands a capture over; C: its completion is handled
        size_t blocks;  // saved
        int replaced;  // told as replaced unsaved
        bool heldAfter;  // the last one is still held, unsaved, after the stop
    };
    const Case cases[] = {
        {"each completion handled in time", false, "SCSCSC", 3, 0, false},
        {"the window falls behind by one", false, "SSCCSC", 2, 1, false},
        {"the saves fail", true, "SCSCSC", 0, 2, true},
    };
    QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
    for (const Mode& m : modes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + ", " + c.name);
            const std::string root = roots_.file(std::to_string(++rootCount_));
            if (c.refused)
                std::ofstream(root) << "x";
            else
                std::filesystem::create_directories(root);
            setFileOptions(root, true);
            CQTXGUIDoc* p_doc = newDocument();
            const bool sweep = startContinuous(p_doc, m.switchId);
            notices_.told.clear();
            int k = 0;
            for (const char* e = c.events; *e != '\0'; ++e) {
                if (*e == 'S') {
                    QTXDataPool pool;
                    ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
                    if (sweep) {
                        ASSERT_TRUE(pool.put(makeSweepDataset(++k, 0, 4).get()));
                        p_doc->storeSweep(pool);
                    } else {
                        ASSERT_TRUE(pool.put(makeTdDataset(++k, 0, 4).get()));
                        p_doc->storeTd(pool);
                    }
                } else if (sweep) {
                    p_doc->onSweepComplete();
                } else {
                    p_doc->onTdComplete();
                }
            }
            stopRun(p_doc);

            const std::vector<std::string> files = testfiles::filesBelow(root);
            ASSERT_EQ(c.blocks > 0 ? 1u : 0u, files.size()) << ::testing::PrintToString(files);
            if (!files.empty()) {
                EXPECT_EQ(0u, files[0].find(root + m.folder + "/")) << files[0];
                const std::string text = readText(files[0]);
                size_t blocks = 0;
                for (size_t at = text.find(m.column); at != std::string::npos;
                     at = text.find(m.column, at + 1))
                    ++blocks;
                EXPECT_EQ(c.blocks, blocks);
            }
            // Told in notices, the count of those replaced as it grows: its last one is the run's count.
            pumpEvents();
            EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
            EXPECT_EQ(c.refused ? std::vector<std::string>{INVALID_FOLDER} : std::vector<std::string>{},
                      notices_.texts(QTXMngr::NOTICE_AUTO_SAVE_FAILED));
            const std::vector<std::string> replaced = notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED);
            if (c.replaced == 0) {
                EXPECT_TRUE(replaced.empty()) << ::testing::PrintToString(replaced);
            } else {
                ASSERT_FALSE(replaced.empty());
                EXPECT_EQ(
                    c.replaced == 1
                        ? std::string("1 ") + m.one +
                              " of the capture was replaced by a later one before a save could write it."
                        : std::to_string(c.replaced) + " " + m.many +
                              " of the capture were replaced by later ones before a save could write them.",
                    replaced.back());
            }
            EXPECT_FALSE(p_doc->getContents()->isEmpty()) << "the last one stays on screen";
            // The last one, when no save wrote it, is offered as the document closes.
            boxes_.requests.clear();
            boxes_.answers = {IDNO};
            command(ID_FILE_CLOSE);
            EXPECT_EQ(c.heldAfter ? 1 : 0, countStarting(boxes_.texts(), "Save changes to "));
            EXPECT_FALSE(isOpen(p_doc));
            boxes_.answers.clear();
            discard(p_doc);
        }
    }
}

// A sweep or record of a capture that runs on is saved before the scanner replaces it with the next one, at
// the host's pace, also on a core shared with a busy process: there every hand-off of the processor costs a
// whole time slice (a few ms), so a save never hands it away once per row. Counted: the hand-offs of one
// completion's save, for a capture of 4 points and one of 900. A capture of the other mode in between is
// not one of this mode's replaced unsaved.
TEST_F(UnsavedRoadsTest, ASaveOfASweepOrRecordThatRunsOnNeverHandsTheProcessorAwayPerRow)
{
    struct Mode {
        const char* name;
        UINT switchId;
        const char* folder;
        const char* column;
    };
    const Mode modes[] = {
        {"sweep", ID_SWITCH_SP, "/SP", "AttnV, AttnI, Frequency (Hz)"},
        {"time domain", ID_SWITCH_TD, "/TD", "Time (uSecs)"},
        {"sweep again", ID_SWITCH_SP, "/SP", "AttnV, AttnI, Frequency (Hz)"},
    };
    constexpr int SEGMENT_POINTS = 300;
    QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
    const std::string root = roots_.file(std::to_string(++rootCount_));
    std::filesystem::create_directories(root);
    setFileOptions(root, true);
    CQTXGUIDoc* p_doc = newDocument();
    int k = 0;
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        const bool sweep = startContinuous(p_doc, m.switchId);
        std::vector<long> handOffs;
        for (const int points : {4, 900}) {
            QTXDataPool pool;
            ASSERT_TRUE(pool.allocate(4, SweepDataset::calcSize(SEGMENT_POINTS)));
            ++k;
            for (int first = 0; first < points; first += SEGMENT_POINTS) {
                const int n = std::min(SEGMENT_POINTS, points - first);
                if (sweep)
                    ASSERT_TRUE(pool.put(makeSweepDataset(k, first, n).get()));
                else
                    ASSERT_TRUE(pool.put(makeTdDataset(k, first, n).get()));
            }
            if (sweep)
                p_doc->storeSweep(pool);
            else
                p_doc->storeTd(pool);
            t_handOffs = 0;
            t_countHandOffs = true;
            if (sweep)
                p_doc->onSweepComplete();
            else
                p_doc->onTdComplete();
            t_countHandOffs = false;
            handOffs.push_back(t_handOffs);
        }
        stopRun(p_doc);
        EXPECT_EQ(handOffs[0], handOffs[1]) << "hand-offs of the save of 4 points and of 900";
        EXPECT_TRUE(boxes_.texts().empty()) << ::testing::PrintToString(boxes_.texts());
        // Both were saved whole, each a block of its own, in the run's file.
        const std::vector<std::string> files = testfiles::filesBelow(root + m.folder);
        ASSERT_FALSE(files.empty());
        std::vector<int> blocks;
        std::istringstream text(readText(files.back()));
        for (std::string line; std::getline(text, line);) {
            if (line.rfind(m.column, 0) == 0)
                blocks.push_back(0);
            else if (!blocks.empty() && !line.empty() && line != "\r")
                ++blocks.back();
        }
        EXPECT_EQ((std::vector<int>{4, 900}), blocks) << files.back();
    }
    discard(p_doc);
}

// The count of sweeps or records replaced before a save wrote them belongs to its run: a long sweep run
// that fell behind, then a time-domain capture of one record saved whole, says nothing of that record.
TEST_F(UnsavedRoadsTest, TheReplacedCountNeverCarriesOverToAnotherRunOrMode)
{
    QTXMngr::getInstance()->getReceiverLimits()->tdMode = 1;
    const std::string root = roots_.file(std::to_string(++rootCount_));
    std::filesystem::create_directories(root);
    setFileOptions(root, true);
    CQTXGUIDoc* p_doc = newDocument();
    answerQuestions(IDNO);
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeSweep));
    p_doc->getSweepContents()->getSweepCfgObj()->setCont(1);
    // 88 sweeps handed over before the window handles the completion of the last.
    for (int k = 1; k <= 88; ++k)
        storeSweep(p_doc, k);
    p_doc->onSweepComplete();
    stopRun(p_doc);
    pumpEvents();
    EXPECT_EQ(
        std::vector<std::string>{
            "87 sweeps of the capture were replaced by later ones before a save could write them."},
        notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED));

    notices_.told.clear();
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeTd));
    p_doc->getTdContents()->getTdCfgOpts()->getTdCfgObj().setCont(0);
    QTXDataPool pool;
    ASSERT_TRUE(pool.allocate(2, SweepDataset::calcSize(300)));
    ASSERT_TRUE(pool.put(makeTdDataset(1, 0, 4).get()));
    p_doc->storeTd(pool);
    p_doc->onTdComplete();  // a single record: its completion stops the capture
    awaitStopsSave(p_doc);
    pumpEvents();
    EXPECT_EQ(1u, testfiles::filesBelow(root + "/TD").size()) << "the record is saved whole";
    EXPECT_TRUE(notices_.texts(QTXMngr::NOTICE_CAPTURES_REPLACED).empty())
        << ::testing::PrintToString(notices_.texts());
    EXPECT_TRUE(boxes_.texts().empty() || boxes_.texts().back().find("replaced") == std::string::npos)
        << ::testing::PrintToString(boxes_.texts());
    boxes_.onShow = nullptr;
    discard(p_doc);
}

// A connection made while the document shows an empty tracking capture reloads the last mode's
// configuration, but never over a sweep that no save wrote.
TEST_F(UnsavedRoadsTest, AConnectionKeepsASweepNoSaveWrote)
{
    setFileOptions(captures_.path(), false);
    CQTXGUIDoc* p_doc = newDocument();
    command(ID_SWITCH_SP);
    startRun(p_doc, CQTXGUIDoc::e_smodeSweep);
    storeSweep(p_doc, 1);
    p_doc->onSweepComplete();
    stopRun(p_doc);
    command(ID_SWITCH_TRK);
    // Another window chooses a sweep: the mode chosen last is a sweep.
    CQTXGUIDoc* p_other = newDocument();
    command(ID_SWITCH_SP);
    ASSERT_TRUE(p_other->isSweepMode());
    NullTarget none;
    getNotifier().setTarget(&none);
    p_doc->reapplyOnConnect();
    getNotifier().setFrame(frame());
    EXPECT_FALSE(p_doc->getSweepContents()->isEmpty());
    discard(p_other);
    discard(p_doc);
}

}  // namespace
}  // namespace unsavedroads
}  // namespace shelltest
