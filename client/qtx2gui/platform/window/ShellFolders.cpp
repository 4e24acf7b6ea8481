/*
 * Asks Qt for the user's folders and returns them as UTF-8, with cleanPath normalising separators.
 */
#include "qtx2gui/platform/window/ShellFolders.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QDir>
#include <QStandardPaths>

std::string GetHomeFolder()
{
    return fromQ(QDir::cleanPath(QDir::homePath()));
}

std::string GetDocumentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt returns an empty path when it cannot determine the location.
    if (docs.isEmpty())
        docs = QDir::homePath() + QStringLiteral("/Documents");
    return fromQ(QDir::cleanPath(docs));
}
