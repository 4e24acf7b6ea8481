/*
 * Keeps one reusable window per pair of kind and owner and routes each raised text to it. raise
 * finds or makes the window, folds the text into what the notice keeps, sizes the window, copies
 * the text to the message pane, then shows the window or marks the news unseen. running_ and each
 * notice's shownInRun and unseen decide between the two; captureStarted sets them anew and
 * capturesStopped shows what stayed unseen. Closing or withdrawing only hides a window, so entries
 * in notices_ and order_ stay for reuse.
 */
#include "qtx2gui/source/ui/CaptureNotices.h"

#include <algorithm>

#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

namespace {

// Distinct texts a window of a kind without a count of its own keeps; older ones give way.
constexpr size_t KEPT_TEXTS = 4;
constexpr int MARGIN = 16;
// The room kept above a window for its title bar while the window system has not told its height.
constexpr int TITLE_ROOM = 30;
// Between the text and the Close button, and below the button.
constexpr int GAP = 8;
constexpr int CLOSE_WIDTH = 75;
// The object name by which fit finds the button that noticeFor made.
const char* const CLOSE_NAME = "noticeClose";

QLabel* textOf(CMsgBoxDlg* p_wnd)
{
    CWnd* p_text = p_wnd->GetDlgItem(CMsgBoxDlg::IDC_MESSAGE);
    return p_text != nullptr ? qobject_cast<QLabel*>(p_text->widget()) : nullptr;
}

// The window system's frame around a window: its title bar (or the room kept for one) and its borders.
struct Frame {
    int title = TITLE_ROOM;
    int side = 0;
    int bottom = 0;
};

// Compares the window's rectangle without its frame to the one with it. While the two coincide,
// the title falls back to TITLE_ROOM and the borders to 0. A title bar of 22 also counts as 30,
// one of 38 as 38.
Frame frameOf(const QWidget* p_window)
{
    const QRect inner = p_window->geometry();
    const QRect outer = p_window->frameGeometry();
    Frame f;
    f.title = std::max(TITLE_ROOM, inner.top() - outer.top());
    f.side = std::max(0, inner.left() - outer.left());
    f.bottom = std::max(0, outer.bottom() - inner.bottom());
    return f;
}

}  // namespace

// The title is added only when at least two capture documents are open and the owner is among them
// with a title that is not empty: "A" and "text" give "A: text".
std::string CaptureNotices::titled(unsigned owner, const std::string& text)
{
    CWinApp* p_app = AfxGetApp();
    if (owner == 0 || p_app == nullptr)
        return text;
    int captures = 0;
    std::string title;
    for (CDocument* p_doc : p_app->GetDocuments()) {
        if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc)) {
            ++captures;
            if (p_capture->getDocId() == owner)
                title = p_capture->GetTitle();
        }
    }
    return captures > 1 && !title.empty() ? title + ": " + text : text;
}

CaptureNotices::CaptureNotices(CFrameWnd* p_frame) : p_frame_(p_frame) {}

// Defaulted here, where CMsgBoxDlg is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
CaptureNotices::~CaptureNotices() = default;

// For these kinds the window shows just the latest text, with no list of earlier ones and no count
// line added by compose.
bool CaptureNotices::countsItself(int kind)
{
    return kind == QTXMngr::WARNING_ARC_RECORDS_LOST || kind == QTXMngr::WARNING_EVENT_DATASETS_LOST ||
           kind == QTXMngr::NOTICE_CAPTURES_REPLACED || kind == QTXMngr::NOTICE_DATASETS_DROPPED ||
           kind == QTXMngr::NOTICE_TRANSIENT_FOLDER || kind == QTXMngr::NOTICE_LATE_DATASETS ||
           kind == QTXMngr::NOTICE_DATA_CLEARED;
}

CaptureNotices::Notice& CaptureNotices::noticeFor(const Key& key)
{
    // References into a std::map survive later insertions, so the caller may keep the one
    // returned.
    Notice& notice = notices_[key];
    if (!notice.p_wnd) {
        notice.p_wnd = std::make_unique<CMsgBoxDlg>();
        notice.p_wnd->Create(CMsgBoxDlg::IDD, p_frame_);
        // Shown and updated without the focus: a menu the user has open stays open, a click meant for the
        // frame reaches it.
        notice.p_wnd->ModifyStyleEx(0, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        notice.p_wnd->SetWindowText(CAPTION);
        // A way to close it that no other window can cover: its title bar may be out of reach.
        if (QWidget* p_window = notice.p_wnd->widget()) {
            auto* p_close = new QPushButton(QString::fromUtf8(CLOSE), p_window);
            p_close->setObjectName(QString::fromUtf8(CLOSE_NAME));
            p_close->setAutoDefault(false);
            CMsgBoxDlg* p_wnd = notice.p_wnd.get();
            // With p_window as context, Qt drops the connection once that widget is destroyed, and
            // the captured raw pointer is not used after it.
            QObject::connect(p_close, &QPushButton::clicked, p_window,
                             [p_wnd] { p_wnd->ShowWindow(SW_HIDE); });
            p_close->show();
        }
        // Reached only when the window is made, so each key stands in order_ once.
        order_.push_back(key);
    }
    return notice;
}

bool CaptureNotices::fit(CMsgBoxDlg* p_wnd)
{
    QWidget* p_window = p_wnd->widget();
    QLabel* p_label = textOf(p_wnd);
    auto* p_close =
        p_window != nullptr ? p_window->findChild<QPushButton*>(QString::fromUtf8(CLOSE_NAME)) : nullptr;
    if (p_label == nullptr || p_close == nullptr)
        return false;
    // heightForWidth gives -1 for a label whose height does not depend on its width; the font
    // height then keeps room for one line.
    const int textHeight =
        std::max(p_label->fontMetrics().height(), p_label->heightForWidth(p_label->width()));
    p_label->resize(p_label->width(), textHeight);
    const QSize button(std::max(CLOSE_WIDTH, p_close->sizeHint().width()), p_close->sizeHint().height());
    const int right = p_label->x() + p_label->width();
    p_close->setGeometry(right - button.width(), p_label->y() + textHeight + GAP, button.width(),
                         button.height());
    // With the label at y 10, a text height of 40 and a button height of 24, the button sits at 58
    // and the window becomes 90 high.
    const int height = p_close->y() + button.height() + GAP;
    if (height == p_window->height())
        return false;
    p_window->resize(p_window->width(), height);
    return true;
}

void CaptureNotices::stack()
{
    // Up from the frame's bottom right corner, above its status bar, below its toolbars and within the screen;
    // a column that is full continues to its left. Each window keeps its title bar clear of the one above.
    if (p_frame_ == nullptr || p_frame_->GetSafeHwnd() == nullptr || p_frame_->widget() == nullptr)
        return;
    RECT frame{};
    p_frame_->GetWindowRect(&frame);
    // RECT excludes its right and bottom edges while QRect includes them, hence the 1 taken off
    // here and added back below.
    QRect area(QPoint(frame.left, frame.top), QPoint(frame.right - 1, frame.bottom - 1));
    // Below the menus and toolbars.
    if (auto* p_main = qobject_cast<QMainWindow*>(p_frame_->widget());
        p_main != nullptr && p_main->centralWidget() != nullptr)
        area.setTop(std::max(area.top(), p_main->centralWidget()->mapToGlobal(QPoint(0, 0)).y()));
    if (QScreen* p_screen = p_frame_->widget()->screen()) {
        const QRect screen = p_screen->availableGeometry();
        // Without an overlap the intersection would be empty and leave no area to place windows
        // in.
        if (area.intersects(screen))
            area &= screen;
    }
    const int bottom = area.bottom() + 1 - 3 * MARGIN;
    int right = area.right() + 1 - MARGIN;
    int y = bottom;
    int columnWidth = 0;
    for (const Key& key : order_) {
        CMsgBoxDlg* p_wnd = notices_[key].p_wnd.get();
        QWidget* p_window = p_wnd->widget();
        if (p_window == nullptr || !p_window->isVisible())
            continue;
        const Frame f = frameOf(p_window);
        const int outerWidth = p_window->width() + 2 * f.side;
        const int outerHeight = f.title + p_window->height() + f.bottom;
        // The first window of a column is placed even when it is taller than the area; a new
        // column would give it no more room.
        if (y != bottom && y - outerHeight < area.top()) {
            right = std::max(area.left() + outerWidth, right - columnWidth - MARGIN);
            y = bottom;
            columnWidth = 0;
        }
        const int x = std::max(area.left(), right - outerWidth) + f.side;
        // The position passed on is that of the content, below the title. With y 952 and an outer
        // height of 120 the frame starts at 832 and the content at 862; the next window's frame
        // ends at 816.
        const int top = std::max(area.top(), y - outerHeight) + f.title;
        p_wnd->MoveWindow(x, top, p_window->width(), p_window->height(), FALSE);
        y -= outerHeight + MARGIN;
        columnWidth = std::max(columnWidth, outerWidth);
    }
}

std::string CaptureNotices::compose(int kind, const Notice& notice, const std::string& text)
{
    if (countsItself(kind))
        return text;
    std::string out;
    // Texts "A" and "B" raised three times in all give "A", "B" and the line with 3, each after a
    // blank line.
    for (const std::string& each : notice.texts)
        out += (out.empty() ? "" : "\n\n") + each;
    if (notice.raised > 1)
        out += "\n\n(" + std::to_string(notice.raised) + " such notices since the capture started.)";
    return out;
}

void CaptureNotices::raise(int kind, const std::string& raisedText, unsigned owner)
{
    noticeRaised(kind, owner, raisedText);
    const std::string text = titled(owner, raisedText);
    Notice& notice = noticeFor(Key(kind, owner));
    ++notice.raised;
    if (!countsItself(kind)) {
        // A repeated text moves to the end instead of appearing twice, so the one dropped beyond
        // KEPT_TEXTS is the one raised longest ago.
        notice.texts.erase(std::remove(notice.texts.begin(), notice.texts.end(), text), notice.texts.end());
        notice.texts.push_back(text);
        if (notice.texts.size() > KEPT_TEXTS)
            notice.texts.erase(notice.texts.begin());
    }
    notice.shown = compose(kind, notice, text);
    notice.p_wnd->setText(notice.shown);
    const bool resized = fit(notice.p_wnd.get());
    if (p_frame_ != nullptr && p_frame_->GetSafeHwnd() != nullptr) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        p_frame_->SetMessageText(line);
    }
    if (notice.p_wnd->IsWindowVisible()) {
        notice.unseen = false;
        // A changed height shifts the windows stacked above; with the same height all positions
        // still hold.
        if (resized)
            stack();
        return;
    }
    // Closed by the user during this capture: the pane carries the news until the capture stops.
    if (running_ && notice.shownInRun) {
        notice.unseen = true;
        return;
    }
    notice.shownInRun = true;
    notice.unseen = false;
    notice.p_wnd->ShowWindow(SW_SHOWNA);
    stack();
}

void CaptureNotices::withdraw(const std::string& text)
{
    for (auto& [key, notice] : notices_) {
        const auto it = std::find(notice.texts.begin(), notice.texts.end(), text);
        // Kinds that count themselves keep nothing in texts, so they can match only through shown.
        if (it == notice.texts.end() && notice.shown != text)
            continue;
        if (it != notice.texts.end())
            notice.texts.erase(it);
        notice.unseen = false;
        if (notice.texts.empty()) {
            notice.shown.clear();
            notice.p_wnd->setText(notice.shown);
            notice.p_wnd->ShowWindow(SW_HIDE);
        } else {
            notice.shown = compose(key.first, notice, notice.texts.back());
            notice.p_wnd->setText(notice.shown);
            fit(notice.p_wnd.get());
        }
    }
}

void CaptureNotices::withdrawKind(int kind, unsigned owner)
{
    // find rather than operator[], which would insert a notice without a window that the other
    // loops would then dereference.
    const auto it = notices_.find(Key(kind, owner));
    if (it == notices_.end())
        return;
    Notice& notice = it->second;
    notice.texts.clear();
    notice.shown.clear();
    notice.p_wnd->setText(notice.shown);
    notice.unseen = false;
    // Not closed by the user: news that comes later shows again.
    notice.shownInRun = false;
    notice.p_wnd->ShowWindow(SW_HIDE);
}

void CaptureNotices::captureStarted()
{
    running_ = true;
    for (auto& [key, notice] : notices_) {
        notice.raised = 0;
        notice.texts.clear();
        // A window still open from before counts as shown, so closing it during the run keeps it
        // closed; one already closed may open again.
        notice.shownInRun = notice.p_wnd->IsWindowVisible() != FALSE;
        notice.unseen = false;
    }
}

void CaptureNotices::capturesStopped()
{
    running_ = false;
    bool shown = false;
    for (auto& [key, notice] : notices_) {
        if (!notice.unseen)
            continue;
        notice.unseen = false;
        // raise already set the text while the window was hidden, so showing it is enough.
        notice.p_wnd->ShowWindow(SW_SHOWNA);
        shown = true;
    }
    if (shown)
        stack();
}
