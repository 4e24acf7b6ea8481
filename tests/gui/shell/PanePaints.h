// Every text the main window's message pane was painted with, in order (repeats folded): what the user saw, also
// while the window was busy and painted only the pane.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <string>
#include <vector>

#include "qtx2gui/source/ui/CMainFrame.h"

namespace shelltest {

class PanePaints : public QObject {
public:
    explicit PanePaints(CMainFrame* p_frame) : p_frame_(p_frame)
    {
        QWidget* p_bar = p_frame->getStatusBar().widget();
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
            const std::string text = p_frame_->getStatusBar().GetPaneText(0);
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
        }
        return false;
    }

private:
    CMainFrame* p_frame_;
};

}  // namespace shelltest
