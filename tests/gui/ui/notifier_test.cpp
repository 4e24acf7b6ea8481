// The notifier posts to the main frame, in order, from any thread, and drops posts while no
// frame is set.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include "qtx2gui/source/ui/Notifier.h"
#include "qtx2gui/source/ui/UserMessages.h"

#include <thread>

namespace {

// Clearing the frame after each test lets the next one start with none, which the test of dropped
// posts relies on for its first call. The notifier is one shared object, so a frame left set would
// carry over.
class NotifierTest : public ::testing::Test {
protected:
    void TearDown() override { getNotifier().setFrame(nullptr); }
};

TEST_F(NotifierTest, EachOperationPostsItsMessage)
{
    RecordingWindow frame;
    Notifier& n = getNotifier();
    n.setFrame(&frame);
    n.postInfo(57345);
    n.postWarning(61219);
    n.postStoppedWarning(61292);
    n.postStatusText(61222);
    n.postAdcOverload(61236);
    n.postCommError(15);
    n.postDocEvent(7, DN_SCAN_STOPPED);
    // The document id 7 goes in the low word and the code in the high word, the same packing
    // postDocEvent produces; the last argument arrives as lParam.
    n.postMessage(WM_COMMAND, MAKEWPARAM(7, DN_TRK_DATA), 2);
    n.postConnectionLost(61216);
    pumpEvents();
    // Nine calls give ten messages, because postConnectionLost sends both a warning and a pane
    // text with its own id 61223.
    const std::vector<Received> expected{
        {UWM_SHOW_INFO_MSG, 0, 57345},
        {UWM_SHOW_WARNING_MSG, 0, 61219},
        {UWM_SHOW_STOPPED_MSG, 0, 61292},
        {UWM_SET_STATUS_TEXT, 0, 61222},
        {UWM_ADC_OVERLOAD, 0, 61236},
        {UWM_COMM_ERROR, 0, 15},
        {WM_COMMAND, (WPARAM(DN_SCAN_STOPPED) << 16) | 7, 0},
        {WM_COMMAND, (WPARAM(DN_TRK_DATA) << 16) | 7, 2},
        {UWM_SHOW_WARNING_MSG, 0, 61216},  // the lost connection: the box first,
        {UWM_SET_STATUS_TEXT, 0, 61223},  // then the message pane
    };
    EXPECT_EQ(expected, frame.received);
    EXPECT_EQ(1130u, UWM_HIDE_TRIGGER_STATUS);
    EXPECT_EQ(1144u, UWM_HIDE_WAITING_SIGNALS);
}

TEST_F(NotifierTest, PostsWithoutAFrameOrAfterItsWindowWentAreDropped)
{
    Notifier& n = getNotifier();
    n.postWarning(61216);  // no frame yet
    auto frame = std::make_unique<RecordingWindow>();
    n.setFrame(frame.get());
    n.postStatusText(61221);
    frame->DestroyWindow();  // the window goes while the message is queued
    // 61221 was queued while the window lived and 61222 is posted after it went; neither may
    // arrive.
    n.postStatusText(61222);
    pumpEvents();
    EXPECT_TRUE(frame->received.empty());
    // The notifier is cleared before the window object is deleted, so it never holds a pointer to
    // a deleted frame.
    n.setFrame(nullptr);
    frame.reset();
    n.postStatusText(57345);
    pumpEvents();
}

TEST_F(NotifierTest, WorkerThreadEventsArriveInOrder)
{
    RecordingWindow frame;
    getNotifier().setFrame(&frame);
    const int count = 500;
    // The ids 1, 2, 3, 1... mark this thread's messages and 9 marks the other's, whose lParam
    // counts from 0.
    std::thread scanner([] {
        for (int i = 0; i < count; ++i)
            getNotifier().postDocEvent(static_cast<WORD>(1 + i % 3), DN_TRK_REFRESH);
    });
    std::thread analyzer([] {
        for (int i = 0; i < count; ++i)
            getNotifier().postMessage(WM_COMMAND, MAKEWPARAM(9, DN_TRK_DATA), i);
    });
    scanner.join();
    analyzer.join();
    ASSERT_TRUE(pumpUntil([&] { return frame.received.size() == 2 * count; }));
    int nextScanner = 0;
    LPARAM nextAnalyzer = 0;
    // The two threads may interleave freely, so order is checked within each thread's messages.
    for (const Received& r : frame.received) {
        if (LOWORD(r.wParam) == 9) {
            EXPECT_EQ(nextAnalyzer++, r.lParam);
        } else {
            EXPECT_EQ(1 + nextScanner % 3, LOWORD(r.wParam));
            ++nextScanner;
        }
    }
    // With 1000 messages in total, 500 from the scanner leaves 500 for the analyzer.
    EXPECT_EQ(count, nextScanner);
}

}  // namespace
