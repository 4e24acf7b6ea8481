// Input as the window system delivers it, for tests that run the real event loop with real message boxes: a
// modal box blocks these clicks, as it blocks the user's.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace shelltest {

// A left click at `at` (in `widget`'s coordinates) as the window system delivers it: to the top-level window,
// where a modal box blocks it.
inline void clickAt(QWidget* widget, QPoint at)
{
    QWidget* top = widget->window();
    const QPointF local(widget->mapTo(top, at));
    const QPointF global(top->mapToGlobal(local.toPoint()));
    QWindow* window = top->windowHandle();
    ASSERT_NE(nullptr, window);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(window, &release);
}

// Counts the modal boxes that come up and closes each, so that a box never leaves the test waiting.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void()> onTick = {}) : onTick_(std::move(onTick))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (onTick_)
                onTick_();
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++boxes;
                modal->reject();
            }
        });
        timer_.start();
    }
    int boxes = 0;

private:
    std::function<void()> onTick_;
    QTimer timer_;
};

}  // namespace shelltest
