/*
 * Shows the subfolders of one folder in a QTreeWidget and lets the user move through them. A
 * change of folder goes through setFolder, which checks the path, stores it in folder_, has fill
 * rebuild the rows and then tells the parent; openSelected, goUp and the activation of a row end
 * there too. The rows hold only names, so a full path is made by joining folder_ and the text of
 * column 0. Folder and view mode may be set before the control has a widget; attached applies them
 * then.
 */
#include "qtx2gui/platform/window/CFolderView.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string cleanAbsolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec)
        p = fs::path(path);
    std::string s = p.lexically_normal().string();
    // "/home/user/docs/.." is normalized to "/home/user/", and this leaves "/home/user". With the
    // slash kept, goUp would stay in place, as the parent path of "/home/user/" is "/home/user".
    // The size test keeps "/" itself.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

CFolderView::CFolderView()
{
    setControl(true);
}

QTreeWidget* CFolderView::tree() const
{
    return qobject_cast<QTreeWidget*>(widget());
}

void CFolderView::attached()
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return;
    t->setColumnCount(2);
    t->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date Modified")});
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSortingEnabled(false);
    setViewMode(viewMode_);
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, bridge(),
                     [this] { notifyParent(FVN_SELCHANGE); });
    QObject::connect(t, &QTreeWidget::itemActivated, bridge(), [this](QTreeWidgetItem* item, int) {
        // The path is built before setFolder runs, because fill deletes the rows, this item among
        // them.
        if (item != nullptr)
            setFolder((fs::path(folder_) / fromQ(item->text(0))).string());
    });
    if (!folder_.empty())
        fill();
}

bool CFolderView::setFolder(const std::string& path)
{
    const std::string folder = cleanAbsolute(path);
    std::error_code ec;
    // With the error code, a missing or unreadable path gives false instead of an exception, and
    // folder_ and the rows stay as they were.
    if (path.empty() || !fs::is_directory(folder, ec))
        return false;
    folder_ = folder;
    fill();
    notifyParent(FVN_FOLDERCHANGE);
    return true;
}

void CFolderView::refresh()
{
    fill();
}

void CFolderView::fill()
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return;
    struct Entry {
        std::string name;
        QDateTime modified;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    // A failure to open the folder or to step on ends the loop without an exception; the entries
    // read so far are still shown.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statEc;
        // is_directory follows symbolic links, so a link to a folder is listed too.
        if (name.empty() || name[0] == '.' || !it->is_directory(statEc))
            continue;
        QDateTime modified;
        const auto time = it->last_write_time(statEc);
        // When the time cannot be read, modified stays invalid and the date cell is left empty.
        if (!statEc) {
            const auto sys = std::chrono::file_clock::to_sys(time);
            modified = QDateTime::fromMSecsSinceEpoch(
                std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
        }
        entries.push_back({name, modified});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = QString::compare(toQ(a.name), toQ(b.name), Qt::CaseInsensitive);
        // Names that differ only in case compare equal above, so the plain comparison decides:
        // "Data" comes before "data".
        return c != 0 ? c < 0 : a.name < b.name;
    });
    // Rebuilding the rows sends no FVN_SELCHANGE, also when refresh drops the selection.
    const QSignalBlocker block(t);
    t->clear();
    for (const Entry& e : entries) {
        auto* item = new QTreeWidgetItem(t);
        item->setText(0, toQ(e.name));
        item->setText(1, e.modified.isValid() ? e.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                              : QString());
    }
}

std::string CFolderView::getSelectedPath() const
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return {};
    const QList<QTreeWidgetItem*> selected = t->selectedItems();
    if (selected.isEmpty())
        return {};
    return (fs::path(folder_) / fromQ(selected.front()->text(0))).string();
}

bool CFolderView::openSelected()
{
    const std::string path = getSelectedPath();
    return !path.empty() && setFolder(path);
}

bool CFolderView::goUp()
{
    if (folder_.empty() || folder_ == "/")
        return false;
    return setFolder(fs::path(folder_).parent_path().string());
}

void CFolderView::setViewMode(int mode)
{
    // A value other than e_fvDetails counts as the list mode.
    viewMode_ = mode == e_fvDetails ? e_fvDetails : e_fvList;
    if (QTreeWidget* t = tree()) {
        const bool details = viewMode_ == e_fvDetails;
        t->setHeaderHidden(!details);
        t->setColumnHidden(1, !details);
        // Names take the width the dates leave.
        t->header()->setStretchLastSection(false);
        t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        t->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    }
}
