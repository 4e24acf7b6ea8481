#include "support/LinkOpenerHook.h"

#include <QDesktopServices>
#include <QUrl>

#include <mutex>
#include <utility>

#include "qtx2gui/platform/window/LinkOpener.h"
#include "qtx2gui/platform/window/QtText.h"

namespace {

std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}
LinkOpenerHook& hookRef()
{
    static LinkOpenerHook h;
    return h;
}

}  // namespace

LinkOpenerHook setLinkOpenerHook(LinkOpenerHook hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    std::swap(hookRef(), hook);
    return hook;
}

bool openWithDesktop(const std::string& target, bool newWindow)
{
    LinkOpenerHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = hookRef();
    }
    if (hook)
        return hook(target, newWindow);
    const QUrl url = QUrl::fromUserInput(toQ(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}
