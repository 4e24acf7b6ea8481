#include "support/PopupMenuHooks.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& popupHookMutex()
{
    static std::mutex m;
    return m;
}
PopupMenuHook& popupHook()
{
    static PopupMenuHook h;
    return h;
}

}  // namespace

PopupMenuHook setPopupMenuHook(PopupMenuHook hook)
{
    std::lock_guard<std::mutex> lock(popupHookMutex());
    std::swap(popupHook(), hook);
    return hook;
}

UINT answerPopupMenu(const PopupRequest& request, QMenu* popup)
{
    PopupMenuHook hook;
    {
        std::lock_guard<std::mutex> lock(popupHookMutex());
        hook = popupHook();
    }
    return hook ? hook(request) : showPopupMenu(request, popup);
}
