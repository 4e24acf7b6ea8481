#include "qtx2gui/source/ui/CaptureNotices.h"

#include <algorithm>

#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/pagesdialogs/CMsgBoxDlg.h"

namespace {

// Distinct texts a window of a kind without a count of its own keeps; older ones give way.
constexpr size_t KEPT_TEXTS = 4;
constexpr int MARGIN = 16;

CaptureNotices::Observer& observer()
{
    static CaptureNotices::Observer o;
    return o;
}

}  // namespace

CaptureNotices::Observer CaptureNotices::setObserver(Observer o)
{
    std::swap(observer(), o);
    return o;
}

CaptureNotices::CaptureNotices(CFrameWnd* p_frame) : p_frame_(p_frame) {}

CaptureNotices::~CaptureNotices() = default;

bool CaptureNotices::countsItself(int kind)
{
    return kind == QTXMngr::WARNING_ARC_RECORDS_LOST || kind == QTXMngr::WARNING_EVENT_DATASETS_LOST ||
           kind == QTXMngr::NOTICE_CAPTURES_REPLACED || kind == QTXMngr::NOTICE_DATASETS_DROPPED;
}

CaptureNotices::Notice& CaptureNotices::noticeFor(int kind)
{
    Notice& notice = notices_[kind];
    if (!notice.p_wnd) {
        notice.p_wnd = std::make_unique<CMsgBoxDlg>();
        notice.p_wnd->Create(CMsgBoxDlg::IDD, p_frame_);
        // Shown and updated without the focus: a menu the user has open stays open, a click meant for the
        // frame reaches it.
        notice.p_wnd->ModifyStyleEx(0, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
        notice.p_wnd->SetWindowText(CAPTION);
        place(notice.p_wnd.get(), notices_.size() - 1);
    }
    return notice;
}

void CaptureNotices::place(CMsgBoxDlg* p_wnd, size_t slot)
{
    // Stacked up from the frame's bottom right corner, clear of the menus and toolbars and of each other.
    if (p_frame_ == nullptr || p_frame_->GetSafeHwnd() == nullptr)
        return;
    RECT frame{};
    p_frame_->GetWindowRect(&frame);
    RECT own{};
    p_wnd->GetWindowRect(&own);
    const int width = own.Width();
    const int height = own.Height();
    const int x = std::max(frame.left, frame.right - width - MARGIN);
    const int y =
        std::max(frame.top, frame.bottom - 3 * MARGIN - static_cast<int>(slot + 1) * (height + MARGIN));
    p_wnd->MoveWindow(x, y, width, height, FALSE);
}

std::string CaptureNotices::compose(int kind, const Notice& notice, const std::string& text)
{
    if (countsItself(kind))
        return text;
    std::string out;
    for (const std::string& each : notice.texts)
        out += (out.empty() ? "" : "\n\n") + each;
    if (notice.raised > 1)
        out += "\n\n(" + std::to_string(notice.raised) + " such notices since the capture started.)";
    return out;
}

void CaptureNotices::raise(int kind, const std::string& text)
{
    if (observer())
        observer()(kind, text);
    Notice& notice = noticeFor(kind);
    ++notice.raised;
    if (!countsItself(kind)) {
        notice.texts.erase(std::remove(notice.texts.begin(), notice.texts.end(), text), notice.texts.end());
        notice.texts.push_back(text);
        if (notice.texts.size() > KEPT_TEXTS)
            notice.texts.erase(notice.texts.begin());
    }
    notice.shown = compose(kind, notice, text);
    notice.p_wnd->setText(notice.shown);
    if (p_frame_ != nullptr && p_frame_->GetSafeHwnd() != nullptr) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\r', ' ');
        std::replace(line.begin(), line.end(), '\n', ' ');
        p_frame_->SetMessageText(line);
    }
    if (notice.p_wnd->IsWindowVisible()) {
        notice.unseen = false;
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
}

void CaptureNotices::withdraw(const std::string& text)
{
    for (auto& [kind, notice] : notices_) {
        const auto it = std::find(notice.texts.begin(), notice.texts.end(), text);
        if (it == notice.texts.end() && notice.shown != text)
            continue;
        if (it != notice.texts.end())
            notice.texts.erase(it);
        notice.unseen = false;
        if (notice.texts.empty()) {
            notice.shown.clear();
            notice.p_wnd->ShowWindow(SW_HIDE);
        } else {
            notice.shown = compose(kind, notice, notice.texts.back());
            notice.p_wnd->setText(notice.shown);
        }
    }
}

void CaptureNotices::withdrawKind(int kind)
{
    const auto it = notices_.find(kind);
    if (it == notices_.end())
        return;
    Notice& notice = it->second;
    notice.texts.clear();
    notice.shown.clear();
    notice.unseen = false;
    // Not closed by the user: news that comes later shows again.
    notice.shownInRun = false;
    notice.p_wnd->ShowWindow(SW_HIDE);
}

int CaptureNotices::raised(int kind) const
{
    const auto it = notices_.find(kind);
    return it != notices_.end() ? it->second.raised : 0;
}

void CaptureNotices::captureStarted()
{
    running_ = true;
    for (auto& [kind, notice] : notices_) {
        notice.raised = 0;
        notice.texts.clear();
        notice.shownInRun = notice.p_wnd->IsWindowVisible() != FALSE;
        notice.unseen = false;
    }
}

void CaptureNotices::capturesStopped()
{
    running_ = false;
    for (auto& [kind, notice] : notices_) {
        if (!notice.unseen)
            continue;
        notice.unseen = false;
        notice.p_wnd->ShowWindow(SW_SHOWNA);
    }
}

CMsgBoxDlg* CaptureNotices::window(int kind) const
{
    const auto it = notices_.find(kind);
    return it != notices_.end() ? it->second.p_wnd.get() : nullptr;
}

std::string CaptureNotices::text(int kind) const
{
    const auto it = notices_.find(kind);
    return it != notices_.end() ? it->second.shown : std::string();
}

int CaptureNotices::visibleWindows() const
{
    int visible = 0;
    for (const auto& [kind, notice] : notices_)
        visible += notice.p_wnd->IsWindowVisible() != FALSE ? 1 : 0;
    return visible;
}

std::vector<int> CaptureNotices::kinds() const
{
    std::vector<int> out;
    for (const auto& [kind, notice] : notices_)
        out.push_back(kind);
    return out;
}
