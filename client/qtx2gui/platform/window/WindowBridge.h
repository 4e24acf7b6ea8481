#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

class CWnd;
class QTimer;

// The Qt side of one window object: filters its widget's events into the object, owns its
// timers (its children while armed), and is the context of every signal connection the object makes, so that forgetting
// the window (deleting the bridge) cuts all of them at once.
class WindowBridge : public QObject {
public:
    WindowBridge(CWnd* owner, QWidget* widget);
    ~WindowBridge() override;

    UINT_PTR setTimer(UINT_PTR id, UINT elapseMs);
    bool killTimer(UINT_PTR id);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWnd* owner_;
    QPointer<QWidget> widget_;
    QPointer<QWidget> proxy_;
    std::map<UINT_PTR, QTimer*> timers_;
};
