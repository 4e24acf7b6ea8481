#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <mutex>
#include <unordered_map>

class CWnd;
class QObject;
class QWidget;

// The live windows of the process by handle (any thread) and by widget (GUI thread), and the
// delivery of posted messages. Posted messages are Qt events to one dispatcher object on the
// GUI thread, so they arrive in posting order; a message whose handle is no longer registered
// when it arrives is dropped.
class WindowRegistry {
public:
    static WindowRegistry& instance();

    HWND add(CWnd* wnd, QWidget* widget);
    void remove(HWND hwnd, QWidget* widget);
    CWnd* find(HWND hwnd) const;
    CWnd* find(const QWidget* widget) const;
    bool post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // The dispatcher, created on the GUI thread by the first registration.
    QObject* dispatcher() const;

private:
    WindowRegistry() = default;
    mutable std::mutex mutex_;
    std::unordered_map<HWND, CWnd*> byHandle_;
    std::unordered_map<const QWidget*, CWnd*> byWidget_;
    std::uintptr_t next_ = 0;
    QObject* dispatcher_ = nullptr;
};
