/*
 * Gives milliseconds since an arbitrary epoch, so only differences between readings mean anything.
 */
#include "qtx2gui/source/ui/CQTXGUIDoc.h"

#include <chrono>

int64_t CQTXGUIDoc::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
