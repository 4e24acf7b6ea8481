#include "qtx2gui/platform/window/LinkOpener.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QDesktopServices>
#include <QUrl>

#include <mutex>

namespace {

std::mutex& linkHookMutex()
{
    static std::mutex m;
    return m;
}
LinkOpenerHook& linkHookRef()
{
    static LinkOpenerHook h;
    return h;
}

}  // namespace

LinkOpenerHook setLinkOpenerHook(LinkOpenerHook hook)
{
    std::lock_guard<std::mutex> lock(linkHookMutex());
    std::swap(linkHookRef(), hook);
    return hook;
}

bool OpenLink(const std::string& target, bool newWindow)
{
    if (target.empty())
        return false;
    LinkOpenerHook hook;
    {
        std::lock_guard<std::mutex> lock(linkHookMutex());
        hook = linkHookRef();
    }
    if (hook)
        return hook(target, newWindow);
    // The desktop decides about windows; a new window is asked the same way.
    const QUrl url = QUrl::fromUserInput(toQ(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}
