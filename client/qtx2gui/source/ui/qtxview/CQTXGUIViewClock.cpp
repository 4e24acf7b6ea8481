/*
 * Supplies the steady clock in whole milliseconds and a frame notice that does nothing.
 */
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

#include <chrono>

int64_t CQTXGUIView::frameClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CQTXGUIView::frameDrawn() {}
