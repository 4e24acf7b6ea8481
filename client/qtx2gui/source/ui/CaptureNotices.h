#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFrameWnd;
class CMsgBoxDlg;

// What running captures have to say, said where it does not block: one modeless window per kind of notice
// that never takes the focus, whose text a later notice of the same kind replaces (its count grows in
// place), and the frame's message pane, which shows the latest notice. Stop, the menus and the toolbars
// stay in reach while the windows are up, and a flood of notices leaves one window per kind.
// Each window is as tall as its text and has a Close button of its own; the windows that show stand apart, in
// columns up from the frame's bottom right corner, each clear of the others' title bars.
// A window the user closed stays closed while the captures run (the message pane carries the news); when
// they stop, each kind with news the user has not seen shows its window once more, with its last text.
// Raise notices from anywhere with QTXMngr::postNotice; this class lives on the GUI thread.
class CaptureNotices {
public:
    explicit CaptureNotices(CFrameWnd* p_frame);
    ~CaptureNotices();
    CaptureNotices(const CaptureNotices&) = delete;
    CaptureNotices& operator=(const CaptureNotices&) = delete;

    static constexpr const char* CAPTION = "QTX2 Capture Notice";
    static constexpr const char* CLOSE = "Close";

    // Shows the notice in its kind's window (made on first use).
    void raise(int kind, const std::string& text);
    // Hides what a notice said that something later made untrue (the link that was lost is back).
    void withdraw(const std::string& text);
    // What the kind's notices said holds no more: its window goes and shows no more at the stop; the pane
    // keeps what was said.
    void withdrawKind(int kind);
    // Every notice raised passes here too, so that tests record them; returns the previous observer.
    using Observer = std::function<void(int kind, const std::string& text)>;
    static Observer setObserver(Observer observer);
    // Notices of this kind since the capture started.
    int raised(int kind) const;
    // A capture starts: the counts of repeated notices start again, and closed windows may show again.
    void captureStarted();
    // Every capture has stopped: the kinds whose news the user has not seen show their windows again.
    void capturesStopped();

    // The kind's window (null before its first notice) and the text it shows ("" before).
    CMsgBoxDlg* window(int kind) const;
    std::string text(int kind) const;
    // How many notice windows are visible.
    int visibleWindows() const;
    std::vector<int> kinds() const;

private:
    struct Notice {
        std::unique_ptr<CMsgBoxDlg> p_wnd;
        std::vector<std::string>
            texts;  // a kind without a count of its own: its distinct texts, oldest first
        std::string shown;
        int raised = 0;  // notices of this kind since the capture started
        bool shownInRun = false;
        bool unseen = false;  // news that came while the user had the window closed
    };

    Notice& noticeFor(int kind);
    static bool countsItself(int kind);
    std::string compose(int kind, const Notice& notice, const std::string& text);
    // Sizes the window to its text, its Close button below; true when its height changed.
    static bool fit(CMsgBoxDlg* p_wnd);
    // Places the windows that show, in the order their kinds first came.
    void stack();

    CFrameWnd* p_frame_;
    std::map<int, Notice> notices_;
    std::vector<int> order_;  // the kinds, in the order their windows were made
    bool running_ = false;
};
