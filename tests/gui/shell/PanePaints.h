// What tests read of the program's windows as the window layer holds them: the status bars, the armed timers,
// and every text the main window's message pane was painted with, in order (repeats folded): what the user saw,
// also while the window was busy and painted only the pane.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <string>
#include <vector>

#include "qtx2gui/platform/window/CStatusBar.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

namespace shelltest {

// The first window of class `Bar` among the window's own widgets, or null.
template <class Bar>
Bar* ownBar(CWnd* p_wnd)
{
    for (QWidget* p_widget : p_wnd->widget()->findChildren<QWidget*>())
        if (auto* p_bar = dynamic_cast<Bar*>(WindowRegistry::instance().find(p_widget));
            p_bar != nullptr && p_bar->widget() == p_widget)
            return p_bar;
    return nullptr;
}

// The main window's status bar, found among the window's own.
inline MMStatusBar* mainStatusBar(CWnd* p_frame)
{
    return ownBar<MMStatusBar>(p_frame);
}

// Whether the window has a timer armed (SetTimer, not yet killed): the window layer keeps a window's timers with
// the context object of its connections.
struct WindowTimers : CWnd {
    static bool armed(const CWnd* p_wnd)
    {
        QObject* (CWnd::*context)() const = &WindowTimers::bridge;
        QObject* p_context = (p_wnd->*context)();
        if (p_context == nullptr)
            return false;
        for (QTimer* p_timer : p_context->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            if (p_timer->isActive())
                return true;
        return false;
    }
};

// A capture window's status bar (the panes its view fills), found among the window's own.
inline CStatusBar* childStatusBar(CWnd* p_child)
{
    return ownBar<CStatusBar>(p_child);
}

class PanePaints : public QObject {
public:
    explicit PanePaints(CMainFrame* p_frame) : p_bar_(mainStatusBar(p_frame))
    {
        QWidget* p_bar = p_bar_->widget();
        p_bar->installEventFilter(this);
        for (QWidget* p_child : p_bar->findChildren<QWidget*>())
            p_child->installEventFilter(this);
    }
    std::vector<std::string> texts;

protected:
    // A hidden bar paints nothing: the frame is alive whenever this runs.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const std::string text = p_bar_->GetPaneText(0);
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
        }
        return false;
    }

private:
    MMStatusBar* p_bar_;
};

}  // namespace shelltest
