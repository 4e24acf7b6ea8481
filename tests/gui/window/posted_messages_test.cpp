// Posted messages: any thread may post; the GUI thread delivers them in posting order after
// the message it is handling, also inside a modal dialog's loop; a window that is gone gets
// nothing.

#include "gui/GuiTestSupport.h"
#include "gui/window/WindowTestDialogs.h"

#include <atomic>
#include <thread>

namespace {

// The tests also use WM_TEST + 1 and WM_TEST + 2, so those values must stay free as well.
const UINT WM_TEST = WM_USER + 500;

// Order is promised per posting thread only: wParam names the source and lParam counts up within
// it, while the two sources may interleave freely.
TEST(PostedMessages, FromWorkerThreadsArriveInPostingOrder)
{
    RecordingWindow target;
    const int perThread = 2000;
    // Both threads spin on this flag so that they post at the same time; otherwise the first could
    // finish before the second starts.
    std::atomic<bool> go{false};
    auto poster = [&](WPARAM source) {
        while (!go.load())
            std::this_thread::yield();
        for (int i = 0; i < perThread; ++i)
            target.PostMessage(WM_TEST, source, i);
    };
    std::thread a(poster, 1);
    std::thread b(poster, 2);
    go = true;
    // The GUI thread is blocked in these joins, so posting must only queue and never wait for
    // delivery.
    a.join();
    b.join();
    ASSERT_TRUE(pumpUntil([&] { return target.received.size() == 2 * perThread; }));
    // Holds the next number expected from each source; slot 0 is unused. After (1,0), (2,0), (1,1)
    // it reads {0, 2, 1}, and a lost or swapped message fails at the first mismatch.
    LPARAM next[3] = {0, 0, 0};
    for (const Received& r : target.received) {
        ASSERT_EQ(WM_TEST, r.message);
        ASSERT_EQ(next[r.wParam], r.lParam) << "source " << r.wParam;
        ++next[r.wParam];
    }
    EXPECT_EQ(perThread, next[1]);
    EXPECT_EQ(perThread, next[2]);
}

TEST(PostedMessages, ArriveAfterTheMessageBeingHandled)
{
    RecordingWindow target;
    bool inHandler = false;
    // Starts true so that the test also fails if the posted message never arrives.
    bool deliveredInsideHandler = true;
    target.onMessage(WM_TEST, [&](WPARAM, LPARAM) -> LRESULT {
        inHandler = true;
        target.PostMessage(WM_TEST + 1);
        // This overtakes the message queued just before it without flushing it. inHandler is still
        // true, so the nested handler returns 42, which travels back through both sends.
        const LRESULT sent = target.SendMessage(WM_TEST + 2);  // sent: runs now
        inHandler = false;
        return sent;
    });
    target.onMessage(WM_TEST + 1, [&](WPARAM, LPARAM) -> LRESULT {
        deliveredInsideHandler = inHandler;
        return 0;
    });
    target.onMessage(WM_TEST + 2, [&](WPARAM, LPARAM) -> LRESULT { return inHandler ? 42 : 0; });
    EXPECT_EQ(42, target.SendMessage(WM_TEST));
    pumpEvents();
    EXPECT_FALSE(deliveredInsideHandler);
}

TEST(PostedMessages, SendFromWorkerThreadRunsOnTheGuiThread)
{
    RecordingWindow target;
    // Default-constructed, this equals no running thread, so the final comparison fails unless the
    // handler ran.
    std::thread::id handlerThread;
    target.onMessage(WM_TEST, [&](WPARAM w, LPARAM) -> LRESULT {
        handlerThread = std::this_thread::get_id();
        return static_cast<LRESULT>(w * 2);
    });
    std::atomic<LRESULT> result{0};
    std::thread worker([&] { result = target.SendMessage(WM_TEST, 21); });
    // The worker waits in SendMessage until this thread handles the message, so joining before
    // pumping would deadlock. Zero means "no answer yet", which is why the handler must return
    // something else: 21 * 2 = 42.
    ASSERT_TRUE(pumpUntil([&] { return result.load() != 0; }));
    worker.join();
    EXPECT_EQ(42, result.load());
    EXPECT_EQ(std::this_thread::get_id(), handlerThread);
}

TEST(PostedMessages, WindowThatIsGoneGetsNothing)
{
    auto target = std::make_unique<RecordingWindow>();
    // Copied now because the object gives up its handle when the window is destroyed.
    const HWND handle = target->GetSafeHwnd();
    ASSERT_NE(nullptr, handle);
    EXPECT_TRUE(PostMessage(handle, WM_TEST, 1, 0));
    target->DestroyWindow();
    EXPECT_EQ(nullptr, CWnd::FromHandle(handle));
    EXPECT_FALSE(PostMessage(handle, WM_TEST, 2, 0));
    EXPECT_FALSE(target->PostMessage(WM_TEST, 3, 0));
    pumpEvents();  // the message queued before the window went is dropped
    EXPECT_TRUE(target->received.empty());
    // A new window of the same object has a new handle; the old one stays dead.
    target.reset();
    pumpEvents();
    EXPECT_FALSE(PostMessage(handle, WM_TEST, 4, 0));
}

TEST(PostedMessages, ModalDialogKeepsReceivingThem)
{
    RecordingWindow frame;
    ControlsDialog dlg(&frame);
    // Lives outside onInit because the thread must be joined after DoModal returns; destroying a
    // joinable std::thread terminates the program.
    std::thread worker;
    std::vector<LPARAM> seen;
    dlg.onMessage(WM_TEST, [&](WPARAM, LPARAM l) -> LRESULT {
        seen.push_back(l);
        if (l == 9)
            dlg.EndDialog(IDOK);
        return 0;
    });
    // The dialog's handle exists only from here on, so the worker cannot start earlier. It gets
    // plain handle copies and never touches the window objects.
    dlg.onInit = [&] {
        const HWND dialog = dlg.GetSafeHwnd();
        const HWND owner = frame.GetSafeHwnd();
        worker = std::thread([dialog, owner] {
            for (int i = 0; i < 10; ++i) {
                // The owner is posted to first in each round, so its message 9 is queued ahead of
                // the dialog's 9, which ends the loop. All ten owner messages are therefore
                // delivered before DoModal returns.
                PostMessage(owner, WM_TEST, 0, i);
                PostMessage(dialog, WM_TEST, 0, i);
            }
        });
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    worker.join();
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), seen);
    ASSERT_EQ(10u, frame.received.size());  // the owner's messages came during the modal loop
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
}

TEST(Timers, FireUntilKilled)
{
    RecordingWindow target;
    int ticks = 0;
    target.onMessage(WM_TIMER, [&](WPARAM id, LPARAM) -> LRESULT {
        if (id == 7)
            ++ticks;
        return 0;
    });
    EXPECT_EQ(7u, target.SetTimer(7, 5));
    ASSERT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(target.KillTimer(7));
    const int after = ticks;
    // A tick still queued when the timer was killed would show up here.
    pumpEvents();
    EXPECT_EQ(after, ticks);
    // The second call finds no timer 7 and must say so.
    EXPECT_FALSE(target.KillTimer(7));
}

}  // namespace
