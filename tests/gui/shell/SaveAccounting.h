// A capture's saves held to their account: each tracking dataset handed to the document is written, told lost
// with the run's count (the last notice of dropped datasets), or still waits in the pool. The fixture hands
// datasets over as the analyzer does and counts them, reads the files and the notices back, and checks that
// identity.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CaptureRunFixture.h"
#include "ConcurrentFeed.h"
#include "ShellFixture.h"
#include "TrkCsvReader.h"
#include "support/FileTree.h"
#include "support/SaveFileClose.h"

namespace shelltest {

// Runs at each close of a save's file (saveclose::setFileCloser(closeAndRun)), once the save has written its
// rows and before it takes them out; set by a test.
inline std::function<void()> g_atClose;
inline int closeAndRun(int fd)
{
    const int closed = ::close(fd);
    if (g_atClose)
        g_atClose();
    return closed;
}

// The close of a save's file fails with EIO while g_closeFails is set (a share that reports a lost write-back):
// saveclose::setFileCloser(closeThatFails).
inline bool g_closeFails = false;
inline int closeThatFails(int fd)
{
    ::close(fd);
    if (!g_closeFails)
        return 0;
    errno = EIO;
    return -1;
}

class SaveAccountingTest : public CaptureRunTest {
protected:
    void SetUp() override
    {
        CaptureRunTest::SetUp();
        startApp();
    }
    void TearDown() override
    {
        saveclose::setFileCloser(nullptr);
        g_atClose = nullptr;
        g_closeFails = false;
        getNotifier().setFrame(frame());
        QTXMngr::getInstance()->setPendingCommand(0);
        CaptureRunTest::TearDown();
    }

    // A capture folder that is a file: no folder can be made below it, so every save into it fails.
    std::string refusingFolder()
    {
        const std::string path = captures_.file("blocker");
        std::ofstream(path) << "x";
        return path;
    }

    std::string trk() const { return captures_.path() + "/TRK"; }

    // The program started anew, its window's tracking contents a pool whose full pool drops its oldest datasets
    // past `capacity`; its document.
    CQTXGUIDoc* startWithPool(int capacity)
    {
        return restartWithContents(
            [capacity] { return std::make_unique<SmallPoolContents>(capacity, nullptr); });
    }

    // Datasets of the given volts handed over, and counted.
    void handOver(CQTXGUIDoc* p_doc, int volts, int count)
    {
        addData(p_doc, volts, count);
        handed_ += static_cast<uint64_t>(count);
    }

    // A re-arming trigger event: its data, its end, then the re-arm in the order the analyzer posts them.
    void rearmingEvent(CQTXGUIDoc* p_doc, int volts, int count = 1)
    {
        handOver(p_doc, volts, count);
        rearm(p_doc);
    }

    // A trigger run of the program started anew (its document in p_doc), each event to a file of its own, in a pool of 100 whose oldest datasets go first: 30
    // events of 10 datasets wait, their auto-saves failed on a capture folder that is a file (no folder can
    // be made below it); then the capture folder is the real one again.
    void thirtyEventsWaitAfterFailedAutoSaves(CQTXGUIDoc*& p_doc)
    {
        const std::string blocker = refusingFolder();
        setFileOptions(blocker, true, true);
        p_doc = startWithPool(100);
        startRun(p_doc, CQTXGUIDoc::e_smodeTrigger);
        for (int e = 1; e <= 30; ++e)
            rearmingEvent(p_doc, e, 10);
        setFileOptions(captures_.path(), true, true);
    }

    // The rows of the tracking files given, each checked for rows and headers out of place.
    static uint64_t rowsIn(const std::vector<std::string>& files)
    {
        uint64_t n = 0;
        for (const std::string& f : files) {
            const TrkFile file = readTrk(f);
            EXPECT_EQ(0, file.strayRows + file.strayHeaders) << f;
            n += file.rows().size();
        }
        return n;
    }

    // The run's count of datasets told lost, from the last notice of dropped datasets (0: none told).
    uint64_t toldLost()
    {
        pumpEvents();
        static const std::regex COUNT("^([0-9]+) datasets of the capture were dropped before a save");
        const std::vector<std::string> texts = notices_.texts(QTXMngr::NOTICE_DATASETS_DROPPED);
        std::smatch m;
        if (texts.empty() || !std::regex_search(texts.back(), m, COUNT))
            return 0;
        return std::stoull(m[1].str());
    }

    // Handed over = written + told lost + still pooled.
    void expectAccountedFor(CQTXGUIDoc* p_doc, uint64_t written)
    {
        const uint64_t told = toldLost();
        const auto pooled = static_cast<uint64_t>(p_doc->getStdContents()->getNumPooled());
        EXPECT_EQ(handed_, written + told + pooled)
            << handed_ << " handed over, " << written << " written, " << told << " told lost, " << pooled
            << " pooled; notices: " << ::testing::PrintToString(notices_.texts());
    }
    // The same with the rows written in the tracking folder's files and in `more`.
    void expectAccounted(CQTXGUIDoc* p_doc, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> files = testfiles::filesBelow(trk());
        files.insert(files.end(), more.begin(), more.end());
        expectAccountedFor(p_doc, rowsIn(files));
    }

    uint64_t handed_ = 0;
};

}  // namespace shelltest
