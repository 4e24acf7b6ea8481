/*
 * Sends each link target to the installed hook, whose answer is returned as it is, or else to the
 * desktop through Qt.
 */
#include "support/LinkOpenerHook.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

#include "qtx2gui/platform/window/LinkOpener.h"
#include "qtx2gui/platform/window/QtText.h"
#include "support/HookSlot.h"

namespace {

HookSlot<LinkOpenerHook>& linkOpenerHook()
{
    static HookSlot<LinkOpenerHook> slot;
    return slot;
}

}  // namespace

LinkOpenerHook setLinkOpenerHook(LinkOpenerHook hook)
{
    return linkOpenerHook().swap(std::move(hook));
}

bool openWithDesktop(const std::string& target, bool newWindow)
{
    if (const LinkOpenerHook hook = linkOpenerHook().get())
        return hook(target, newWindow);
    // fromUserInput also takes text without a scheme, such as a bare host name; a target it cannot
    // parse returns false unopened.
    const QUrl url = QUrl::fromUserInput(toQ(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}
