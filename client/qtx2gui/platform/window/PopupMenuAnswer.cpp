/*
 * Forwards each popup request unchanged to showPopupMenu and returns its result.
 */
#include "qtx2gui/platform/window/CMenu.h"

UINT answerPopupMenu(const PopupRequest& request, QMenu* popup)
{
    return showPopupMenu(request, popup);
}
