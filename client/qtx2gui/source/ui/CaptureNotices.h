#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CFrameWnd;
class CMsgBoxDlg;

// What running captures have to say, said where it does not block: one modeless window per kind of notice
// and owner (a capture window's document id, 0 for the program's) that never takes the focus, whose text a later notice of the same kind replaces (its count grows in
// place), and the frame's message pane, which shows the latest notice. Stop, the menus and the toolbars
// stay in reach while the windows are up, and a flood of notices leaves one window per kind.
// Each window is as tall as its text and has a Close button of its own; the windows that show stand apart, in
// columns up from the frame's bottom right corner, each clear of the others' title bars.
// A window the user closed stays closed while the captures run (the message pane carries the news); when
// they stop, each kind with news the user has not seen shows its window once more, with its last text.
// With more than one capture window open, a capture's notice starts with its window's title.
// Raise notices from anywhere with QTXMngr::postNotice; this class lives on the GUI thread.
// Every notice raised passes here, with its kind and owner and the text as raised (without the window's title).
// The program's own does nothing; it is defined in a file of its own (CaptureNoticeRaised.cpp): a program that
// links a definition of its own learns of each notice.
void noticeRaised(int kind, unsigned owner, const std::string& text);

class CaptureNotices {
public:
    explicit CaptureNotices(CFrameWnd* p_frame);
    ~CaptureNotices();
    CaptureNotices(const CaptureNotices&) = delete;
    CaptureNotices& operator=(const CaptureNotices&) = delete;

    static constexpr const char* CAPTION = "QTX2 Capture Notice";
    static constexpr const char* CLOSE = "Close";

    // Shows the notice in the window of its kind and owner (made on first use).
    void raise(int kind, const std::string& text, unsigned owner = 0);
    // Hides what a notice said that something later made untrue (the link that was lost is back).
    void withdraw(const std::string& text);
    // What the kind's notices said holds no more: its window goes and shows no more at the stop; the pane
    // keeps what was said.
    // Only the owner's window of the kind goes.
    void withdrawKind(int kind, unsigned owner = 0);
    // Every notice raised also goes to noticeRaised (above).
    // A capture starts: the counts of repeated notices start again, and closed windows may show again.
    void captureStarted();
    // Every capture has stopped: the kinds whose news the user has not seen show their windows again.
    void capturesStopped();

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

    using Key = std::pair<int, unsigned>;  // kind, owner
    Notice& noticeFor(const Key& key);
    // The text as the owner's window says it: with several capture windows, after the window's title.
    static std::string titled(unsigned owner, const std::string& text);
    static bool countsItself(int kind);
    std::string compose(int kind, const Notice& notice, const std::string& text);
    // Sizes the window to its text, its Close button below; true when its height changed.
    static bool fit(CMsgBoxDlg* p_wnd);
    // Places the windows that show, in the order their kinds first came.
    void stack();

    CFrameWnd* p_frame_;
    std::map<Key, Notice> notices_;
    std::vector<Key> order_;  // in the order their windows were made
    bool running_ = false;
};
