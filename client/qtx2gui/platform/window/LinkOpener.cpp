/*
 * Refuses an empty target and hands others to openWithDesktop unchanged.
 */
#include "qtx2gui/platform/window/LinkOpener.h"

bool OpenLink(const std::string& target, bool newWindow)
{
    if (target.empty())
        return false;
    return openWithDesktop(target, newWindow);
}
