// The datasets of a trigger capture that arrive between one event's end and the moment the document has
// handled that end: kept aside, then on screen and pooled for the next event when the trigger information
// comes, or, when no information comes (a capture of one event, a stop before it), saved by the stop's save.
// Without auto-save, each re-arm starts the pool afresh, so that File > Save writes the event on screen.
#include "CaptureRunFixture.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"

#include <filesystem>

#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/ShellIds.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class TriggerHeldDataTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }

    // A trigger capture started, each event to a file of its own.
    CQTXGUIDoc* acquiring(bool autoSave)
    {
        setFileOptions(captures_.path(), autoSave, true);
        CQTXGUIDoc* p_doc = document();
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        return p_doc;
    }

    // Datasets as the analyzer hands them over, harmonic 1 at the given volts.
    void data(CQTXGUIDoc* p_doc, int volts, int count)
    {
        const std::unique_ptr<StdDataset> p_ds = harmonicsDataset(static_cast<float>(volts), 0.5f);
        for (int i = 0; i < count; ++i)
            p_doc->addTrkDataset(runOf(p_doc), *p_ds, 0, 20);
    }

    // The rows (harmonic-1 volts) of every block of every capture file, file by file in name order.
    std::vector<std::vector<std::vector<int>>> files() const
    {
        std::vector<std::vector<std::vector<int>>> out;
        for (const std::string& path : testfiles::filesBelow(captures_.path(), ".csv"))
            out.push_back(readTrk(path).blocks);
        return out;
    }
};

// The trigger information of a re-arm clears what is shown, then shows the datasets that came after the end:
// they are on screen and pooled, the ended event's datasets are neither.
TEST_F(TriggerHeldDataTest, AfterTheInformationTheNextEventsDatasetsAreOnScreen)
{
    CQTXGUIDoc* p_doc = acquiring(true);
    StdDocContents* p_std = p_doc->getStdContents();
    data(p_doc, 40, 2);
    // The analyzer's re-arm: the end, then the information, before the next event's datasets.
    p_doc->TriggerEnd(true);
    p_doc->postScanStopped();
    p_doc->postTriggerInfo(runOf(p_doc));
    data(p_doc, 60, 3);
    EXPECT_EQ(2u, p_std->getNumSamples()) << "the next event's datasets wait for the end's save";
    pumpEvents();  // the end (the ended event saved), then the information

    EXPECT_EQ(3u, p_std->getNumSamples());
    ASSERT_EQ(3, p_std->getNumDatasets());
    StdDataset shown(3);
    ASSERT_EQ(1, p_std->getLastDataset(shown));
    EXPECT_FLOAT_EQ(60.0f, shown.getRecord(0)->voltage);
    EXPECT_EQ(3, p_std->getNumPooled());
    const std::vector<std::vector<std::vector<int>>> saved = files();
    ASSERT_EQ(1u, saved.size());
    EXPECT_EQ((std::vector<std::vector<int>>{{40, 40}}), saved[0]);
}

// No trigger information comes for the datasets kept aside: a capture of one event (its end stops the
// capture) or a stop before the information is handled. They are saved with the stop, each event in its
// own file.
TEST_F(TriggerHeldDataTest, DatasetsKeptForANextEventAreSavedWithTheStop)
{
    struct Case {
        const char* name;
        bool rearm;
    };
    for (const Case& c :
         {Case{"a capture of one event", false}, Case{"a stop before the information", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(captures_.path() + "/TRK");
        CQTXGUIDoc* p_doc = acquiring(true);
        data(p_doc, 40, 2);
        p_doc->TriggerEnd(c.rearm);
        if (c.rearm) {
            // The re-arm's events, posted before the user's stop is handled.
            p_doc->postScanStopped();
            p_doc->postTriggerInfo(runOf(p_doc));
        }
        data(p_doc, 60, 3);
        if (c.rearm)
            command(ID_MODE_STOP);
        else
            pumpEvents();  // the end, which stops the capture
        EXPECT_FALSE(p_doc->isScanning());
        awaitStopsSave(p_doc);  // the workers' end of the scan

        EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
        EXPECT_EQ((std::vector<std::vector<std::vector<int>>>{{{40, 40}}, {{60, 60, 60}}}), files());
    }
}

// Without auto-save a re-arm starts the pool afresh: File > Save writes the event on screen, under its own
// header, and nothing of the events before it.
TEST_F(TriggerHeldDataTest, WithoutAutoSaveFileSaveWritesTheEventOnScreen)
{
    CQTXGUIDoc* p_doc = acquiring(false);
    data(p_doc, 40, 2);
    rearm(p_doc);
    EXPECT_EQ(0, p_doc->getStdContents()->getNumPooled());
    data(p_doc, 60, 3);

    command(ID_FILE_SAVE);
    EXPECT_EQ((std::vector<std::vector<std::vector<int>>>{{{60, 60, 60}}}), files());
    EXPECT_TRUE(p_doc->isScanning());
}

}  // namespace
}  // namespace shelltest
