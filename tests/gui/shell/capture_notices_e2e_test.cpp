// What a running capture has to say never stands in the user's way: its notices come in windows that take
// neither the focus nor the input, one per kind whose count grows in place, and a click on the toolbar's Stop
// reaches the capture at once while they flood in. Message boxes are the real ones here, so that a box a
// capture raised would hold the click.
#include "RealInput.h"
#include "ShellFixture.h"
#include "gui/pagesdialogs/LayoutChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "gui/pagesdialogs/PageControls.h"
#include "qtx2gui/source/datasets/StdDocContents.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/pagesdialogs/CFreeRunPage.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"
#include "qtx2gui/source/ui/pagesdialogs/CScanPropertySheet.h"

using namespace shell_ids;

namespace shelltest {
namespace {

class CaptureNoticesE2eTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        recorder_ = setMessageBoxHook({});  // the real, modal boxes
    }
    void TearDown() override
    {
        setMessageBoxHook(recorder_);
        ShellTest::TearDown();
    }

    void clickStop()
    {
        CToolBar& bar = *scanBar();
        RECT r{};
        bar.GetItemRect(bar.CommandToIndex(ID_MODE_STOP), &r);
        ASSERT_GT(r.Width(), 0);
        clickAt(bar.widget(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    NoticeWindows* notices() { return &noticeWindows_; }
    bool shown(int kind)
    {
        CMsgBoxDlg* p_wnd = notices()->window(kind);
        return p_wnd != nullptr && p_wnd->IsWindowVisible() != FALSE;
    }

    MessageBoxHook recorder_;
};

std::string lostText(int n)
{
    return "Transient data not saved to /x: No such file or directory. Transient records lost in this scan: " +
           std::to_string(n) + ".";
}
std::string replacedText(int n)
{
    return std::to_string(n) +
           " sweeps of the capture were replaced by later ones before a save could write them.";
}

// Notices of two kinds flood in from a worker thread while a capture with auto-save runs: each kind has one
// window, showing its last count; a window the user closed stays closed while the capture runs and shows its
// final count once the capture stops; and the first click on the toolbar's Stop stops the capture.
TEST_F(CaptureNoticesE2eTest, AFloodOfNoticesLeavesOneWindowPerKindAndStopWorksAtTheFirstClick)
{
    setFileOptions(captures_.path(), true);
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    ASSERT_NE(nullptr, p_doc);
    command(ID_MODE_START);
    ASSERT_TRUE(
        waitFor([&] { return p_doc->isScanning() && p_doc->getStdContents()->getNumSamples() >= 2; }));

    bool clickDue = false;
    bool clicked = false;
    ModalWatch watch([&] {
        // The click comes while a notice is up, or a box a capture raised, whichever shows.
        if (clickDue && !clicked &&
            (notices()->visible() > 0 || QApplication::activeModalWidget() != nullptr)) {
            clicked = true;
            clickStop();
        }
    });
    auto flood = [](int from, int to) {
        std::thread worker([from, to] {
            for (int i = from; i <= to; ++i) {
                QTXMngr::getInstance()->postNotice(QTXMngr::WARNING_ARC_RECORDS_LOST, lostText(i));
                QTXMngr::getInstance()->postNotice(QTXMngr::NOTICE_CAPTURES_REPLACED, replacedText(i));
                if (i % 20 == 0)
                    std::this_thread::yield();
            }
        });
        worker.join();
    };
    flood(1, 100);
    ASSERT_TRUE(waitFor([&] {
        return notices()->text(QTXMngr::WARNING_ARC_RECORDS_LOST) == lostText(100) &&
               notices()->text(QTXMngr::NOTICE_CAPTURES_REPLACED) == replacedText(100);
    }));
    EXPECT_EQ(2, notices()->visible());
    EXPECT_TRUE(p_doc->isScanning());
    grabMain("capture_notices_flood.png");

    // The user closes the lost records' window: later counts go to the message pane, not to a new window.
    notices()->window(QTXMngr::WARNING_ARC_RECORDS_LOST)->widget()->close();
    flood(101, 300);
    ASSERT_TRUE(waitFor([&] {
        return notices()->text(QTXMngr::WARNING_ARC_RECORDS_LOST) == lostText(300) &&
               notices()->text(QTXMngr::NOTICE_CAPTURES_REPLACED) == replacedText(300);
    }));
    EXPECT_FALSE(shown(QTXMngr::WARNING_ARC_RECORDS_LOST));
    EXPECT_TRUE(shown(QTXMngr::NOTICE_CAPTURES_REPLACED));
    EXPECT_EQ(1, notices()->visible());
    EXPECT_TRUE(p_doc->isScanning());

    clickDue = true;
    ASSERT_TRUE(waitFor([&] { return clicked; }));
    // The one click, carried out as the toolbar carries out its commands.
    EXPECT_TRUE(waitFor([&] { return !p_doc->isScanning(); }, 3000))
        << "the first click on Stop stops the capture";
    EXPECT_TRUE(waitFor([&] { return !QTXMngr::getInstance()->isScanning(); }));
    EXPECT_EQ(0, watch.boxes);
    // Stopped: the closed window comes back once with the count it missed.
    EXPECT_TRUE(waitFor([&] { return shown(QTXMngr::WARNING_ARC_RECORDS_LOST); }));
    std::string text;
    notices()->window(QTXMngr::WARNING_ARC_RECORDS_LOST)->getText(text);
    EXPECT_EQ(lostText(300), text);
    EXPECT_EQ(2, notices()->visible());
}

// A warning without a kind of its own is a notice while a capture runs, and a box the user answers once no
// capture runs.
TEST_F(CaptureNoticesE2eTest, AWarningIsANoticeWhileACaptureRunsAndABoxOtherwise)
{
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    ModalWatch watch;
    QTXMngr::getInstance()->postWarningText("first while idle");
    ASSERT_TRUE(waitFor([&] { return watch.boxes == 1; }));
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
    for (const char* text : {"one", "two", "one"})
        QTXMngr::getInstance()->postWarningText(text);
    ASSERT_TRUE(waitFor([&] { return shown(QTXMngr::NOTICE_OTHER); }));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ("two\n\none\n\n(3 such notices since the capture started.)",
              notices()->text(QTXMngr::NOTICE_OTHER));
    EXPECT_EQ(1, watch.boxes);
    command(ID_MODE_STOP);
}

// Several kinds of notice up at once: each window shows its whole text, its title bar and its own Close button
// clear of every other notice window, and its Close closes it alone.
TEST_F(CaptureNoticesE2eTest, StackedNoticesKeepEveryWindowsCloseInReach)
{
    startApp();
    pumpEvents();
    const std::pair<int, std::string> raised[] = {
        {QTXMngr::WARNING_ARC_RECORDS_LOST, lostText(3)},
        {QTXMngr::NOTICE_CAPTURES_REPLACED, replacedText(12)},
        {QTXMngr::NOTICE_AUTO_SAVE_FAILED,
         "The auto-save could not write /home/operator/captures/Line3/auto_0007.csv: No space left on device."},
        {QTXMngr::NOTICE_TRANSIENT_FOLDER,
         "The transient folder /mnt/arcs refused a record: Permission denied."},
        {QTXMngr::NOTICE_COMM_ERROR, "The receiver refused the scan's request: the host's NAK 0x0C."},
        {QTXMngr::NOTICE_OTHER, "The data rate was raised to 20 ms."},
        {QTXMngr::NOTICE_OTHER, "The sweep's last point was moved to 13.56 MHz."},
    };
    // Raised as the frame raises them, in notice windows over the program's frame.
    CaptureNotices stacked(frame());
    for (const auto& [kind, text] : raised)
        stacked.raise(kind, text);
    pumpEvents();
    const int kinds = static_cast<int>(notices()->kinds().size());
    ASSERT_EQ(6, kinds);
    ASSERT_EQ(kinds, notices()->visible());

    struct Shown {
        int kind;
        QWidget* p_window;
        QAbstractButton* p_close;
    };
    std::vector<Shown> shownWindows;
    for (int kind : notices()->kinds()) {
        QWidget* p_window = notices()->window(kind)->widget();
        QAbstractButton* p_close = nullptr;
        for (auto* p_button : p_window->findChildren<QAbstractButton*>())
            if (p_button->text() == "Close" && p_button->isVisibleTo(p_window))
                p_close = p_button;
        ASSERT_NE(nullptr, p_close) << "kind " << kind << ": a Close button of its own";
        shownWindows.push_back({kind, p_window, p_close});
    }
    auto global = [](QWidget* p_widget) {
        return QRect(p_widget->mapToGlobal(QPoint(0, 0)), p_widget->size());
    };
    // A window manager maps, frames and places the windows in its own time, later on a loaded machine: the
    // stack is judged once it has done so for every window (exposed, framed where the window system frames
    // windows, a window found at its Close button, no window's frame over another's) and nothing has moved
    // for a while, or at the time-out.
    const bool framedBySystem = QGuiApplication::platformName() != QLatin1String("offscreen");
    auto placed = [&] {
        for (const Shown& w : shownWindows) {
            QWindow* p_handle = w.p_window->windowHandle();
            if (p_handle == nullptr || !p_handle->isExposed())
                return false;
            if (framedBySystem && p_handle->frameMargins().isNull())
                return false;
            if (QApplication::topLevelAt(global(w.p_close).center()) == nullptr)
                return false;
            for (const Shown& other : shownWindows) {
                if (other.p_window != w.p_window &&
                    other.p_window->frameGeometry().intersects(w.p_window->frameGeometry()))
                    return false;
            }
        }
        return true;
    };
    std::vector<QRect> lastFrames;
    QElapsedTimer still;
    auto settled = [&] {
        std::vector<QRect> frames;
        for (const Shown& w : shownWindows)
            frames.push_back(w.p_window->frameGeometry());
        if (frames != lastFrames || !placed()) {
            lastFrames = frames;
            still.restart();
            return false;
        }
        return still.elapsed() >= 300;
    };
    still.start();
    EXPECT_TRUE(waitFor(settled, 20000)) << "the window manager did not place the notices";
    for (const Shown& w : shownWindows) {
        SCOPED_TRACE("kind " + std::to_string(w.kind));
        const std::vector<std::string> cut = layoutcheck::pageFaults(CaptureNotices::CAPTION, w.p_window);
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
        const QRect close = global(w.p_close);
        EXPECT_TRUE(global(w.p_window).contains(close)) << "the Close button inside its window";
        // The title bar: the window system's frame above the window where it has one, else room for one.
        const QRect outer = w.p_window->frameGeometry();
        const int titleHeight = std::max(24, w.p_window->geometry().top() - outer.top());
        const QRect title(outer.left(), w.p_window->geometry().top() - titleHeight, outer.width(),
                          titleHeight);
        for (const Shown& other : shownWindows) {
            if (other.p_window == w.p_window)
                continue;
            const QRect covering = other.p_window->frameGeometry();
            EXPECT_FALSE(covering.intersects(close)) << "kind " << other.kind << " covers the Close button";
            EXPECT_FALSE(covering.intersects(title)) << "kind " << other.kind << " covers the title bar";
        }
        EXPECT_EQ(w.p_window, QApplication::topLevelAt(close.center())) << "the Close button is on top";
    }
    // A picture of the frame with the notices where they stand.
    QRect all = frame()->widget()->frameGeometry();
    for (const Shown& w : shownWindows)
        all |= w.p_window->frameGeometry();
    QImage picture(all.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        painter.drawPixmap(frame()->widget()->geometry().topLeft() - all.topLeft(),
                           frame()->widget()->grab());
        for (const Shown& w : shownWindows) {
            const QRect outer = w.p_window->frameGeometry();
            painter.fillRect(QRect(outer.topLeft() - all.topLeft(),
                                   QSize(outer.width(), w.p_window->geometry().top() - outer.top())),
                             Qt::darkBlue);
            painter.drawPixmap(w.p_window->geometry().topLeft() - all.topLeft(), w.p_window->grab());
        }
    }
    EXPECT_TRUE(picture.save(QString::fromStdString(reviewImagePath("capture_notices_stack.png"))));

    int left = kinds;
    for (const Shown& w : shownWindows) {
        clickAt(w.p_close, w.p_close->rect().center());
        pumpEvents();
        EXPECT_FALSE(shown(w.kind)) << "kind " << w.kind << ": its Close closes it";
        EXPECT_EQ(--left, notices()->visible()) << "kind " << w.kind << ": the others stay";
    }
}

// A sheet's refusal answers the user's own click: while a capture runs it is still a box, owned by the sheet
// the user works in, and no notice; what the capture itself says is still a notice.
TEST_F(CaptureNoticesE2eTest, ASheetsRefusalIsABoxOverTheSheetWhileACaptureRuns)
{
    MessageBoxRecorder boxes;
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
    const std::string missing = captures_.file("gone");
    setFileOptions(missing, true);

    CScanPropertySheet* p_sheet = p_doc->getScanSheet();
    bool applied = false;
    QTimer::singleShot(0, [&] {
        pumpUntil([&] { return p_sheet->GetSafeHwnd() != nullptr && p_sheet->widget()->isVisible(); }, 5000);
        p_sheet->activateSlot(CScanPropertySheet::e_pageFreeRun);
        pumpEvents();
        CMyPropPage* p_freeRun = p_sheet->getPage(CScanPropertySheet::e_pageFreeRun);
        pagectl::type(p_freeRun, CFreeRunPage::IDC_NUM_DATASETS, "500");
        p_sheet->PressButton(PSBTN_APPLYNOW);
        pumpEvents();
        applied = true;
        p_sheet->PressButton(PSBTN_CANCEL);
    });
    command(ID_MODE_TRK_OPTIONS);
    ASSERT_TRUE(applied);
    EXPECT_TRUE(p_doc->isScanning());
    const std::string refusal =
        "WARNING: the set capture folder(" + missing + ")does not exist.\nPlease select another folder.";
    ASSERT_EQ(1u, boxes.requests.size()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(refusal, boxes.requests[0].text);
    EXPECT_EQ(static_cast<CWnd*>(p_sheet), boxes.requests[0].owner);
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(notices_.told.empty()) << ::testing::PrintToString(notices_.texts());
    EXPECT_EQ(0, notices()->visible());

    QTXMngr::getInstance()->postWarningText("the capture's own");
    ASSERT_TRUE(waitFor([&] { return shown(QTXMngr::NOTICE_OTHER); }));
    EXPECT_EQ("the capture's own", notices()->text(QTXMngr::NOTICE_OTHER));
    EXPECT_EQ(1u, boxes.requests.size());
    setFileOptions(captures_.path(), false);
    command(ID_MODE_STOP);
}

// A notice whose news holds no more is withdrawn: its window goes, does not come back at the stop, and a
// notice of the kind raised after the withdrawal shows again; the order of notices and withdrawals posted
// from a worker before the frame takes them is kept.
TEST_F(CaptureNoticesE2eTest, AWithdrawnNoticeGoesAndOnlyALaterOneShowsAgain)
{
    startApp();
    connect();
    CQTXGUIDoc* p_doc = document();
    command(ID_MODE_START);
    ASSERT_TRUE(waitFor([&] { return p_doc->isScanning(); }));
    QTXMngr* p_mngr = QTXMngr::getInstance();
    const int kind = QTXMngr::NOTICE_AUTO_SAVE_FAILED;
    p_mngr->postNotice(kind, "the folder refused the file");
    ASSERT_TRUE(waitFor([&] { return shown(kind); }));
    std::thread([p_mngr, kind] { p_mngr->withdrawNotice(kind); }).join();
    ASSERT_TRUE(waitFor([&] { return !shown(kind); }));
    EXPECT_EQ("", notices()->text(kind));
    // Posted, withdrawn and posted again before the frame looks: the last notice shows.
    std::thread([p_mngr, kind] {
        p_mngr->postNotice(kind, "stale");
        p_mngr->withdrawNotice(kind);
        p_mngr->postNotice(kind, "the disk is full");
    }).join();
    ASSERT_TRUE(waitFor([&] { return shown(kind); }));
    EXPECT_EQ("the disk is full", notices()->text(kind).substr(0, 16));
    // Posted then withdrawn: nothing shows, and the stop does not bring the withdrawn news back.
    p_mngr->withdrawNotice(kind);
    ASSERT_TRUE(waitFor([&] { return !shown(kind); }));
    std::thread([p_mngr, kind] {
        p_mngr->postNotice(kind, "stale again");
        p_mngr->withdrawNotice(kind);
    }).join();
    pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(shown(kind));
    command(ID_MODE_STOP);
    ASSERT_TRUE(waitFor([&] { return !p_doc->isScanning(); }));
    pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(shown(kind));
}

}  // namespace
}  // namespace shelltest
