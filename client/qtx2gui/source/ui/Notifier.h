#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <atomic>

class CWnd;

// Where the notifier's posts go: the main frame's window (setFrame), or a recorder in tests. It
// must return at once and keep the order of the posts; any thread calls it.
class NotifyTarget {
public:
    virtual ~NotifyTarget() = default;
    virtual void postMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The one way from worker threads, the instrument client and the dialogs to the main frame:
// every operation posts a message to the frame's window and returns at once; the GUI thread
// handles the messages in the order they were posted. While no frame is set (before it exists,
// after its window is destroyed) posts are dropped silently. Any thread.
//
// The posting side carries no window: the acquisition layer posts through it without the window
// layer. setFrame, which reaches the window layer, is defined with the windows.
class Notifier {
public:
    Notifier() = default;
    ~Notifier() = default;  // does nothing: the frame is not the notifier's
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // The main frame, or null (atomic exchange; the frame clears it before its window goes).
    // Makes the frame the target.
    void setFrame(CWnd* frame);
    CWnd* getFrame() const { return frame_.load(std::memory_order_acquire); }
    // Any target, or null (atomic exchange). The target must outlive every post made while it is
    // set.
    void setTarget(NotifyTarget* target);

    void postMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    // WM_COMMAND, wParam: document id (low word) and event code (high word), lParam 0; then
    // the posting thread yields the processor once.
    void postDocEvent(WORD documentId, WORD eventCode) const;
    void postInfo(UINT stringId) const;  // UWM_SHOW_INFO_MSG
    void postWarning(UINT stringId) const;  // UWM_SHOW_WARNING_MSG
    void postStoppedWarning(UINT stringId) const;  // UWM_SHOW_STOPPED_MSG
    void postStatusText(UINT stringId) const;  // UWM_SET_STATUS_TEXT
    void postAdcOverload(UINT stringId) const;  // UWM_ADC_OVERLOAD
    void postCommError(int errorCode) const;  // UWM_COMM_ERROR
    // UWM_SHOW_WARNING_MSG with the id, then UWM_SET_STATUS_TEXT with 61223.
    void postConnectionLost(UINT stringId) const;

private:
    // Tests read the state through a peer of their own.
    friend struct NotifierPeer;

    NotifyTarget* getTarget() const { return target_.load(std::memory_order_acquire); }

    std::atomic<CWnd*> frame_{nullptr};
    std::atomic<NotifyTarget*> target_{nullptr};
};

// The process-wide notifier.
Notifier& getNotifier();

// Registers the texts of the string ids the notifier's messages carry (defined with the windows).
void registerNotifierStrings();
// Shown for a string id that cannot be loaded.
inline constexpr const char* MSG_STRING_LOAD_ERROR = "Error - Unable to load message string!";
