// The status windows that come and go during a capture (waiting for the trigger event, saving data) leave
// the user's menus alone: an open menu stays open while they show and hide, the main window keeps the focus,
// and a command chosen from that menu is carried out.
#include "CaptureRunFixture.h"
#include "ShellFixture.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qtx2gui/source/regopts/TriggerOpts.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/UserMessages.h"
#include "qtx2gui/source/ui/pagesdialogs/CStaticMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "support/TriggerPlans.h"

using namespace shell_ids;

namespace shelltest {
namespace {

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
    int shows = 0;
};

// What a shown top-level window told the X server of its activation: its _NET_WM_USER_TIME ("0" asks the
// window manager not to activate it as it maps it), or "none".
std::string userTimeOf(QWidget* w)
{
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(static_cast<qulonglong>(w->winId())), "_NET_WM_USER_TIME"});
    if (!xprop.waitForFinished(10000))
        return "xprop did not answer";
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    const int eq = out.indexOf(" = ");
    return eq < 0 ? "none" : out.mid(eq + 3).toStdString();
}

// Every activation the program is told of from its making on, and the window manager's answer to a move of a
// shown window. A window manager handles what it is sent in turn, and the program's events come in the order
// they were made: the answer to a move asked for once a window is shown comes after everything the manager did
// as it mapped that window (activating it, or not), so once the answer has come, the activations seen are all
// those the show made.
class ActivationsUntilAnswered : public QAbstractNativeEventFilter {
public:
    ActivationsUntilAnswered()
    {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &context_,
                         [this](QWindow* w) { activated.push_back(w); });
        qApp->installNativeEventFilter(this);
    }
    ~ActivationsUntilAnswered() override { qApp->removeNativeEventFilter(this); }
    ActivationsUntilAnswered(const ActivationsUntilAnswered&) = delete;
    ActivationsUntilAnswered& operator=(const ActivationsUntilAnswered&) = delete;

    // Moves the shown window one pixel to the right: the manager answers with the window's new place
    // (a ConfigureNotify that it sends), also when the place it gives is its own.
    void askToMove(QWindow* p_window)
    {
        p_window_ = p_window;
        wantedX_ = p_window->x() + 1;
        p_window->setPosition(wantedX_, p_window->y());
    }

    bool nativeEventFilter(const QByteArray& type, void* p_message, qintptr*) override
    {
        if (p_window_ == nullptr || type != "xcb_generic_event_t")
            return false;
        // xcb_configure_notify_event_t: the type (its high bit set when another client sent it) at 0, the
        // window at 8, its place on the screen at 16.
        const auto* p_event = static_cast<const unsigned char*>(p_message);
        const bool sentByAClient = (p_event[0] & 0x80) != 0;
        if ((p_event[0] & 0x7f) != CONFIGURE_NOTIFY || !sentByAClient)
            return false;
        uint32_t window = 0;
        std::memcpy(&window, p_event + 8, sizeof window);
        int16_t x = 0;
        std::memcpy(&x, p_event + 16, sizeof x);
        if (window == static_cast<uint32_t>(p_window_->winId()) && x == wantedX_)
            answered = true;
        return false;
    }

    bool answered = false;
    // The windows the program was told were activated (null: none), in turn.
    std::vector<QWindow*> activated;

private:
    static constexpr int CONFIGURE_NOTIFY = 22;
    QWindow* p_window_ = nullptr;
    int wantedX_ = 0;
    QObject context_;
};

class StatusWindowsE2eTest : public CaptureRunTest {
protected:
    // The main window's menu whose title is `title` (the ampersand left out), or null.
    QMenu* menuNamed(const QString& title)
    {
        auto* main = qobject_cast<QMainWindow*>(frame()->widget());
        if (main == nullptr)
            return nullptr;
        for (QAction* a : main->menuBar()->actions())
            if (a->menu() != nullptr && a->text().remove('&') == title)
                return a->menu();
        return nullptr;
    }
    static QAction* actionNamed(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text().remove('&').startsWith(text))
                return a;
        return nullptr;
    }
    bool triggerWindowShown() { return triggerStatusWindow()->IsWindowVisible() != FALSE; }
    // Activates `w` and waits until it is the active window. A window manager ignores a request for a window
    // it has not framed yet (a loaded machine maps late), so the request is made again until it holds.
    bool activate(QWidget* w)
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            w->activateWindow();
            if (pumpUntil([&] { return QApplication::activeWindow() == w; }, 500))
                return true;
        }
        return false;
    }
    // Waits for the window manager to answer a move of the shown window `shown` (so that it has done all it does
    // as it maps it), then tells whether the main window `main` kept the activation throughout, from the
    // making of `seen` before the show: no other window (nor none) was activated meanwhile.
    ::testing::AssertionResult keptTheActivation(ActivationsUntilAnswered& seen, QWidget* shown,
                                                 QWidget* main)
    {
        seen.askToMove(shown->windowHandle());
        if (!waitFor([&] { return seen.answered; }))
            return ::testing::AssertionFailure() << "the window manager did not answer a move of the window";
        for (QWindow* w : seen.activated)
            if (w != main->windowHandle())
                return ::testing::AssertionFailure()
                       << "activated: " << (w != nullptr ? w->title().toStdString() : std::string("none"));
        if (QApplication::activeWindow() != main)
            return ::testing::AssertionFailure()
                   << "active: "
                   << (QApplication::activeWindow() != nullptr
                           ? QApplication::activeWindow()->windowTitle().toStdString()
                           : std::string("none"));
        return ::testing::AssertionSuccess();
    }
};

// A re-arming trigger capture that saves each event as it ends: the Mode menu is opened while waiting for the
// first event and stays open through three events, their "Waiting for trigger event..." window hiding and
// showing again and their saving window; then Stop Acquisition chosen in it stops the capture.
TEST_F(StatusWindowsE2eTest, AnOpenMenuOutlivesTheTriggerCapturesStatusWindows)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    SaveFileOpts save;
    save.load();
    save.setAutoSaveEnabled(true);
    ASSERT_TRUE(save.save());
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    QWidget* main = frame()->widget();
    ASSERT_TRUE(activate(main));

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && triggerWindowShown(); }));
    std::string text;
    triggerStatusWindow()->getText(text);
    EXPECT_EQ(0u, text.find("Waiting for trigger event...")) << text;
    ASSERT_TRUE(activate(main));

    QMenu* mode = menuNamed("Mode");
    ASSERT_NE(nullptr, mode);
    int closings = 0;
    QObject::connect(mode, &QMenu::aboutToHide, [&closings] { ++closings; });
    mode->popup(main->mapToGlobal(QPoint(40, 30)));
    ASSERT_TRUE(waitFor([&] { return mode->isVisible(); }));

    CWnd* p_saving = savingWindow();
    ASSERT_NE(nullptr, p_saving);
    ShowCounter savingShown(p_saving->widget());
    for (int event = 1; event <= 3; ++event) {
        host_->setOutputLevel(10.0);
        ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 1 && !triggerWindowShown(); })) << event;
        EXPECT_TRUE(mode->isVisible()) << "event " << event << " began";
        EXPECT_EQ(main, QApplication::activeWindow()) << "event " << event << " began";
        host_->setOutputLevel(1.0);
        ASSERT_TRUE(waitFor([&] { return p_doc->getTriggerState() == 2 && triggerWindowShown(); })) << event;
        EXPECT_TRUE(mode->isVisible()) << "event " << event << " ended";
        EXPECT_EQ(main, QApplication::activeWindow()) << "event " << event << " ended";
    }
    EXPECT_EQ(0, closings);
    EXPECT_GE(savingShown.shows, 3);  // each ended event was saved under the saving window
    EXPECT_TRUE(p_doc->isScanning());

    QAction* stop = actionNamed(mode, "Stop Acquisition");
    ASSERT_NE(nullptr, stop);
    mode->setActiveAction(stop);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(mode, &enter);
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning() && !QTXMngr::getInstance()->isScanning(); }));
    EXPECT_FALSE(mode->isVisible());
    EXPECT_TRUE(waitFor([&] { return !triggerWindowShown(); }));
    EXPECT_EQ("IDLE", childPane(1));
}

// Each window that shows by itself (waiting for the trigger event, saving, waiting for signals, reconnecting),
// shown as the capture or the reconnection shows it, leaves the main window active, and asks the window
// manager not to activate it (a user time of 0: a manager that gives new tool windows the focus obeys it).
// Only a window system that activates a window as it shows tells: the offscreen platform activates none, so
// this runs on a private X server with a window manager (run_on_xvfb.sh, a test of its own in CTest).
TEST_F(StatusWindowsE2eTest, StatusWindowsShowWithoutTakingTheActivation)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "needs a window system that activates windows (run_on_xvfb.sh)";
    startApp();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    ASSERT_NO_FATAL_FAILURE(startRun(p_doc, CQTXGUIDoc::e_smodeTrigger));  // a trigger capture runs
    // The capture shows its own "Waiting for trigger event..." window once the analyzer has seen it wait, after
    // the start: that show comes first, then the window goes, so that each row shows its window anew.
    QWidget* waiting = triggerStatusWindow()->widget();
    ASSERT_TRUE(waitFor([&] {
        return waiting->isVisible() && waiting->windowHandle() != nullptr &&
               waiting->windowHandle()->isExposed();
    })) << "the capture did not show its waiting window";
    frame()->SendMessage(UWM_HIDE_TRIGGER_STATUS, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !waiting->isVisible(); }));
    QWidget* main = frame()->widget();
    ASSERT_TRUE(activate(main));

    const struct {
        const char* name;
        UINT show;
        UINT hide;
        CWnd* wnd;
    } windows[] = {
        {"trigger status", UWM_SHOW_TRIGGER_STATUS, UWM_HIDE_TRIGGER_STATUS, triggerStatusWindow()},
        {"saving", UWM_SHOW_SAVING_STATUS, UWM_HIDE_SAVING_STATUS, savingWindow()},
        {"signal status", UWM_SHOW_WAITING_SIGNALS, UWM_HIDE_WAITING_SIGNALS, signalStatusWindow()},
        {"reconnecting", UWM_SHOW_STATUS_BOX, 0, statusBox()},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(nullptr, w.wnd);
        ActivationsUntilAnswered seen;
        frame()->SendMessage(w.show, 0, 0);
        QWidget* shown = w.wnd->widget();
        ASSERT_TRUE(waitFor([&] {
            return shown->isVisible() && shown->windowHandle() != nullptr &&
                   shown->windowHandle()->isExposed();
        }));
        EXPECT_EQ("0", userTimeOf(shown));
        EXPECT_TRUE(keptTheActivation(seen, shown, main));
        if (w.hide != 0)
            frame()->SendMessage(w.hide, 0, 0);
        else
            w.wnd->ShowWindow(SW_HIDE);
        main->activateWindow();
        ASSERT_TRUE(waitFor([&] { return !shown->isVisible() && QApplication::activeWindow() == main; }));
    }
    // A capture's notice, raised from the capture's worker side as any notice is.
    ActivationsUntilAnswered seen;
    QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_CAPTURES_REPLACED,
                                       "2 sweeps of the capture were replaced by later ones before a save "
                                       "could write them.");
    QWidget* p_notice = nullptr;
    ASSERT_TRUE(waitFor([&] {
        CMsgBoxDlg* p_wnd = noticeWindows_.window(QTXMngr::NOTICE_CAPTURES_REPLACED);
        p_notice = p_wnd != nullptr ? p_wnd->widget() : nullptr;
        return p_notice != nullptr && p_notice->isVisible() && p_notice->windowHandle() != nullptr &&
               p_notice->windowHandle()->isExposed();
    }));
    EXPECT_EQ("0", userTimeOf(p_notice));
    EXPECT_TRUE(keptTheActivation(seen, p_notice, main)) << "a notice";
    p_doc->OnScanStop();
}

// Stop while the host is silent (frozen: no command gets an answer) and the capture waits for its trigger
// event: the document stops at once (its scan pane says that it is stopping until the scan has ended), and the
// window that said what it waited for goes, also once the workers give up on the silent host.
TEST_F(StatusWindowsE2eTest, StopWithASilentHostTakesAwayTheWaitingWindow)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning() && triggerWindowShown(); }));

    host_->stallNext(1000000);
    ASSERT_TRUE(waitFor([&] { return host_->pendingCues() < 1000000; })) << "a poll waits for its answer";
    command(ID_MODE_STOP);
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_FALSE(triggerWindowShown());
    EXPECT_EQ(CChildFrame::SCAN_STOPPING_TEXT, childPane(1));
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(triggerWindowShown());
    // The link goes (the frozen host is given up): what the workers post as they end shows no window again.
    host_->clearCues();
    host_->dropNow();
    EXPECT_TRUE(waitFor([] { return !QTXMngr::getInstance()->isScanning(); }));
    pumpUntil([] { return false; }, 300);
    EXPECT_FALSE(triggerWindowShown());
    EXPECT_FALSE(p_doc->isScanning());
    EXPECT_EQ("IDLE", childPane(1));
}

// The child window's panes say what holds: "TRIG-WAIT" only while a trigger capture waits for its event,
// "TRIG-EVENT" only while one collects an event; an idle window in trigger mode, stopped while waiting or in
// the middle of an event or come back from another mode, says "TRIG".
class StatusPanesE2eTest : public ShellTest {};

TEST_F(StatusPanesE2eTest, TheTriggerPaneSaysWaitOnlyWhileACaptureWaits)
{
    TriggerOpts trig;
    ASSERT_TRUE(testplans::saveVoltageTrigger(true, trig));
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    auto panes = [&] { return childPane(1) + " / " + childPane(2); };

    command(ID_MODE_START_TRIGGER);
    EXPECT_TRUE(waitFor([&] { return panes() == "SCAN / TRIG-WAIT"; })) << panes();
    command(ID_MODE_STOP);
    EXPECT_EQ("IDLE / TRIG", panes()) << "stopped while waiting for the event";

    command(ID_MODE_START_TRIGGER);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
    host_->setOutputLevel(10.0);
    EXPECT_TRUE(waitFor([&] { return panes() == "SCAN / TRIG-EVENT"; })) << panes();
    command(ID_MODE_STOP);
    EXPECT_EQ("IDLE / TRIG", panes()) << "stopped during an event";
    host_->setOutputLevel(1.0);

    command(ID_SWITCH_TD);
    EXPECT_EQ("IDLE / TIME-DOMAIN", panes());
    command(ID_SWITCH_TRK);
    EXPECT_EQ("IDLE / TRIG", panes()) << "back from time domain";
}

}  // namespace
}  // namespace shelltest
