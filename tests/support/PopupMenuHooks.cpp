/*
 * Answers each popup menu from the installed hook, or else by showing it.
 */
#include "support/PopupMenuHooks.h"

#include <utility>

#include "support/HookSlot.h"

namespace {

HookSlot<PopupMenuHook>& popupHook()
{
    static HookSlot<PopupMenuHook> slot;
    return slot;
}

}  // namespace

PopupMenuHook setPopupMenuHook(PopupMenuHook hook)
{
    return popupHook().swap(std::move(hook));
}

UINT answerPopupMenu(const PopupRequest& request, QMenu* popup)
{
    const PopupMenuHook hook = popupHook().get();
    // The hook sees the request but not the QMenu, and its result is returned unchanged.
    return hook ? hook(request) : showPopupMenu(request, popup);
}
