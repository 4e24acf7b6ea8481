// A program driven as the user drives it against the stand-in host on a clock of the test's own: the receiver
// measures only as the test moves its clock, a tracking dataset every display data rate of the free-run options
// (rateMs_). What a test hooks into the questions and the file dialogs, and the receiver's output level it
// raises for a trigger event, are put back after it.
#pragma once

#include <cstdint>

#include "ShellFixture.h"
#include "support/FileDialogHooks.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/FreeRunOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"

namespace shelltest {

class ClockedHostTest : public ShellTest {
protected:
    // How the question of a road that lets a window's data go begins.
    static constexpr const char* SAVE_QUESTION = "Save changes to ";

    void SetUp() override
    {
        ShellTest::SetUp();
        FreeRunOpts free;
        free.load();
        rateMs_ = static_cast<uint32_t>(free.getDisplayDataRate());
        // Datasets fall due only as the test moves the receiver's clock.
        host_->useManualClock();
    }
    void TearDown() override
    {
        boxes_.onShow = nullptr;
        setFileDialogHook(nullptr);
        host_->setOutputLevel(1.0);
        ShellTest::TearDown();
    }

    // Every dataset the tracking contents took since they were made: the end of the pool's numbering.
    static uint64_t poolEnd(CQTXGUIDoc* p_doc)
    {
        uint64_t front = 0;
        int pooled = 0;
        p_doc->getStdContents()->getPoolRange(front, pooled);
        return front + static_cast<uint64_t>(pooled);
    }

    uint32_t rateMs_ = 20;
};

}  // namespace shelltest
