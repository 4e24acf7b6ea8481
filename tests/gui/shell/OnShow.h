// Runs an action each time a widget is shown: the saving window, once a save has fixed what it writes and
// while it writes, is where tests make data arrive or the pool drop in the middle of a save.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace shelltest {

class OnShow : public QObject {
public:
    OnShow(QWidget* p_widget, std::function<void()> action) : p_widget_(p_widget), action_(std::move(action))
    {
        p_widget_->installEventFilter(this);
    }
    ~OnShow() override { p_widget_->removeEventFilter(this); }
    OnShow(const OnShow&) = delete;
    OnShow& operator=(const OnShow&) = delete;
    bool eventFilter(QObject*, QEvent* p_event) override
    {
        if (p_event->type() == QEvent::Show)
            action_();
        return false;
    }

private:
    QWidget* p_widget_;
    std::function<void()> action_;
};

}  // namespace shelltest
