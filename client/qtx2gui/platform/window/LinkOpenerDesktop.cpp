#include "qtx2gui/platform/window/LinkOpener.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QDesktopServices>
#include <QUrl>

// fromUserInput takes URLs and absolute file paths alike; the window wish is ignored.
bool openWithDesktop(const std::string& target, bool)
{
    const QUrl url = QUrl::fromUserInput(toQ(target));
    return url.isValid() && QDesktopServices::openUrl(url);
}
