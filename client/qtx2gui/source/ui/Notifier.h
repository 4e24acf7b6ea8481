#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <atomic>

class CWnd;

// The one way from worker threads, the instrument client and the dialogs to the main frame:
// every operation posts a message to the frame's window and returns at once; the GUI thread
// handles the messages in the order they were posted. While no frame is set (before it exists,
// after its window is destroyed) posts are dropped silently. Any thread.
class Notifier {
public:
    Notifier() = default;
    ~Notifier() = default;  // does nothing: the frame is not the notifier's
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // The main frame, or null (atomic exchange; the frame clears it before its window goes).
    void setFrame(CWnd* frame);
    CWnd* getFrame() const { return frame_.load(std::memory_order_acquire); }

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
    std::atomic<CWnd*> frame_{nullptr};
};

// The process-wide notifier.
Notifier& getNotifier();

// Registers the texts of the string ids the notifier's messages carry.
void registerNotifierStrings();
// Shown for a string id that cannot be loaded.
inline constexpr const char* MSG_STRING_LOAD_ERROR = "Error - Unable to load message string!";
