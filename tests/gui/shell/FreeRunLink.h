// The program started against the stand-in host, for the connection's roads during a free run: continuous free
// runs with auto-save on, over a link that does not reconnect by itself, and the datasets the host measured for
// them counted against those the window took.
#pragma once

#include <cstdint>

#include "ShellFixture.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/ConnectionOpts.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CConnectionDlg.h"

namespace shelltest {

class FreeRunLinkTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        startApp();
    }

    ConnectionOpts* opts() { return connectionDialog()->getOpts(); }
    // Datasets the host measured and did not drop.
    uint64_t sent() const { return host_->production().tracking - host_->production().droppedTracking; }

    // Free runs that go on until Stop, auto-saved; Connection > Open without reconnection.
    void openForFreeRuns()
    {
        ASSERT_TRUE(saveContinuousFreeRun());
        setFileOptions(captures_.path(), true);
        frame()->OnConnectionOpen();
        pumpEvents();
        opts()->setReconnect(0);
    }

    // A free run of the program's document, the host's clock in the test's hands (a dataset every rate_ ms of
    // it): once it has at least `least` datasets and has taken every one the host measured.
    void startCountedFreeRun(CQTXGUIDoc*& p_doc, uint32_t least)
    {
        FreeRunOpts free;
        free.load();
        rate_ = static_cast<uint32_t>(free.getDisplayDataRate());
        host_->useManualClock();
        ASSERT_NO_FATAL_FAILURE(openForFreeRuns());
        p_doc = document();
        command(shell_ids::ID_MODE_START);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rate_);
            return p_doc->isScanning() && p_doc->getStdContents()->getNumSamples() >= least;
        }));
        uint32_t held = 0;
        do {
            held = p_doc->getStdContents()->getNumSamples();
            pumpUntil([] { return false; }, 200);
        } while (held != p_doc->getStdContents()->getNumSamples());
        ASSERT_EQ(sent(), p_doc->getStdContents()->getNumSamples());
    }

    uint32_t rate_ = 0;  // the free run's display data rate, ms
};

}  // namespace shelltest
