// A re-arming trigger capture against the stand-in host on a clock of the test's own: an event begins when the
// test raises the receiver's output level and ends when it lowers it; the capture then re-arms for the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "ClockedHost.h"
#include "ShellFixture.h"
#include "support/TriggerPlans.h"

#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"

namespace shelltest {

class ReArmingCaptureTest : public ClockedHostTest {
protected:
    // How a re-arm tells the ended events it cleared, after their count.
    static constexpr const char* CLEARED_TEXT =
        " datasets of the capture were cleared unsaved: auto-save is off.";

    void SetUp() override
    {
        ClockedHostTest::SetUp();
        TriggerOpts trig;
        ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    }

    // A re-arming trigger capture of the window's document, waiting for its first event.
    void startTrigger(CQTXGUIDoc* p_doc)
    {
        boxes_.answers = {IDYES};  // a new acquisition mode, if asked
        command(shell_ids::ID_MODE_START_TRIGGER);
        ASSERT_TRUE(waitFor([&] {
            host_->advanceClock(rateMs_);
            return p_doc->isScanning() && QTXMngr::getInstance()->isScanning();
        }));
        boxes_.answers.clear();
    }

    // Moves the receiver's clock until `done`, the event loop running (a dialog may be open).
    bool clockUntil(const std::function<bool()>& done)
    {
        return waitFor([&] {
            if (done())
                return true;
            host_->advanceClock(rateMs_);
            return false;
        });
    }

    // An event begins and at least n of its datasets are in the window.
    void eventBegins(CQTXGUIDoc* p_doc, int n)
    {
        const uint64_t target = poolEnd(p_doc) + static_cast<uint64_t>(n);
        host_->setOutputLevel(10.0);
        ASSERT_TRUE(clockUntil([&] { return p_doc->getTriggerState() == 1 && poolEnd(p_doc) >= target; }))
            << "no event began: state " << p_doc->getTriggerState() << ", " << poolEnd(p_doc) << " of "
            << target << (p_doc->isScanning() ? ", scanning" : "")
            << (QTXMngr::getInstance()->isScanning() ? ", polling" : "");
    }

    // The event ends, and the capture re-arms: the window shows nothing until the next event.
    void eventEnds(CQTXGUIDoc* p_doc)
    {
        host_->setOutputLevel(1.0);
        ASSERT_TRUE(clockUntil([&] {
            return p_doc->getTriggerState() == 2 && p_doc->getStdContents()->getNumSamples() == 0;
        })) << "the capture did not re-arm";
        // Whatever the end still hands over is in.
        standsStill(p_doc);
    }

    void wholeEvent(CQTXGUIDoc* p_doc, int n)
    {
        ASSERT_NO_FATAL_FAILURE(eventBegins(p_doc, n));
        ASSERT_NO_FATAL_FAILURE(eventEnds(p_doc));
    }

    // Once the window has taken everything the receiver measured: the end of its pool then.
    static uint64_t standsStill(CQTXGUIDoc* p_doc)
    {
        uint64_t held = 0;
        while (held != poolEnd(p_doc)) {
            held = poolEnd(p_doc);
            pumpUntil([] { return false; }, 150);
        }
        return held;
    }

    // What the window's notice of the kind shows ("" when it has none).
    std::string shownNotice(int kind, CQTXGUIDoc* p_doc)
    {
        pumpEvents();
        return noticeWindows_.text(kind, p_doc->getDocId());
    }
};

}  // namespace shelltest
