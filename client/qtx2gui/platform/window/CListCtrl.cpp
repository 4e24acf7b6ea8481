/*
 * Drives a QTreeWidget as a flat report list in which top-level items are the rows and tree
 * columns are the sub-items. attached() configures the widget and connects its signals, which
 * notifyItem() turns into NMLISTVIEW notifications for the parent. The tree itself holds the rows,
 * texts, selection and item data, so the row methods look it up on each call and check indexes
 * against it. The heading count is kept apart in columns_, because a tree without headings still
 * has one column. sorting_ silences selection notifications while SortItems() takes the rows out
 * and puts them back.
 */
#include "qtx2gui/platform/window/CListCtrl.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <vector>

namespace {
// Item data sits under this role in column 0 of a row, apart from the display text, so changing
// texts or shifting columns leaves it alone.
const int kListCtrlDataRole = Qt::UserRole + 1;
}

CListCtrl::CListCtrl()
{
    setControl(true);
}

QTreeWidget* CListCtrl::tree() const
{
    // qobject_cast gives null for a null widget as well as for one of another class, so callers
    // test the result once for both.
    return qobject_cast<QTreeWidget*>(widget());
}

void CListCtrl::attached()
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return;
    // A fresh tree widget has one column headed "1"; headings from the layout count.
    const QString first = t->headerItem()->text(0);
    // A count of 0 makes the first InsertColumn() reuse the placeholder column: it then sets the
    // tree to 1 column, not 2.
    columns_ =
        t->columnCount() == 1 && (first.isEmpty() || first == QLatin1String("1")) ? 0 : t->columnCount();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    // Sorting by the tree would move rows on its own and invalidate the indexes callers work with;
    // the order changes through SortItems() instead.
    t->setSortingEnabled(false);
    t->header()->setSectionsClickable(true);
    // A stretched last section would override the width set for the last column.
    t->header()->setStretchLastSection(false);
    // bridge() is the context object of these connections, so they end when it is destroyed. A
    // heading click concerns no row, hence the item -1.
    QObject::connect(t->header(), &QHeaderView::sectionClicked, bridge(),
                     [this](int column) { notifyItem(LVN_COLUMNCLICK, -1, column, 0, 0); });
    QObject::connect(t, &QTreeWidget::itemClicked, bridge(), [this](QTreeWidgetItem* item, int column) {
        notifyItem(NM_CLICK, tree()->indexOfTopLevelItem(item), column, 0, 0);
    });
    QObject::connect(t, &QTreeWidget::itemDoubleClicked, bridge(), [this](QTreeWidgetItem* item, int column) {
        notifyItem(NM_DBLCLK, tree()->indexOfTopLevelItem(item), column, 0, 0);
    });
    // This binds to the selection model the tree has now; one installed later would not be heard.
    QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, bridge(),
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                         // SortItems() disturbs the selection and restores it, which is no change
                         // for the parent to hear about.
                         if (sorting_)
                             return;
                         // The model reports one index per column, so a selected row of three
                         // columns appears three times. The sets reduce that to one notification
                         // per row, in ascending order.
                         std::set<int> off;
                         std::set<int> on;
                         for (const QModelIndex& i : deselected.indexes())
                             off.insert(i.row());
                         for (const QModelIndex& i : selected.indexes())
                             on.insert(i.row());
                         // Rows that lost the selection are reported before those that gained it.
                         // Moving from row 2 to row 5 sends row 2 with LVIS_SELECTED as old state,
                         // then row 5 with it as new state.
                         for (int row : off)
                             notifyItem(LVN_ITEMCHANGED, row, 0, LVIS_SELECTED, 0);
                         for (int row : on)
                             notifyItem(LVN_ITEMCHANGED, row, 0, 0, LVIS_SELECTED);
                     });
}

void CListCtrl::notifyItem(int code, int item, int subItem, UINT oldState, UINT newState)
{
    NMLISTVIEW nm;
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = code == LVN_ITEMCHANGED ? LVIF_STATE : 0;
    // Item -1 fails this test, so a heading click carries no item data.
    if (item >= 0 && item < GetItemCount())
        nm.lParam = static_cast<LPARAM>(GetItemData(item));
    notifyParent(&nm.hdr);
}

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width)
{
    QTreeWidget* t = tree();
    if (t == nullptr || column < 0)
        return -1;
    const int count = GetColumnCount();
    // A position past the end appends, and the return value tells the index really used: asking
    // for 7 with 2 headings gives 2.
    column = std::min(column, count);
    QTreeWidgetItem* header = t->headerItem();
    t->setColumnCount(count + 1);
    columns_ = count + 1;
    // Shift headings and sub-items right of the new column.
    for (int c = count; c > column; --c) {
        // Working from the right copies each column before it is overwritten. With 3 headings and
        // a new one at 1, column 2 moves to 3, then 1 to 2. Item data is not moved, since it
        // belongs to the row and stays in column 0.
        header->setText(c, header->text(c - 1));
        header->setTextAlignment(c, Qt::Alignment(QFlag(header->textAlignment(c - 1))));
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = t->topLevelItem(i);
            item->setText(c, item->text(c - 1));
            item->setTextAlignment(c, Qt::Alignment(QFlag(item->textAlignment(c - 1))));
        }
    }
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    header->setText(column, toQ(heading));
    header->setTextAlignment(column, align | Qt::AlignVCenter);
    // After the shift this column still holds its old texts, so existing rows are blanked here
    // until SetItemText() fills them.
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        t->topLevelItem(i)->setText(column, QString());
        t->topLevelItem(i)->setTextAlignment(column, align | Qt::AlignVCenter);
    }
    // A negative width, the default, leaves the tree's own width in place.
    if (width >= 0)
        t->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    QTreeWidget* t = tree();
    const int count = GetColumnCount();
    if (t == nullptr || column < 0 || column >= count)
        return FALSE;
    QTreeWidgetItem* header = t->headerItem();
    // Texts move left in ascending order so that each is read before it is overwritten. Removing
    // column 0 of 3 copies 1 to 0, then 2 to 1, and the leftover last column is cut off below.
    for (int c = column; c + 1 < count; ++c) {
        header->setText(c, header->text(c + 1));
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            t->topLevelItem(i)->setText(c, t->topLevelItem(i)->text(c + 1));
    }
    // The tree keeps at least one column, so once the last heading is gone columns_ is 0 while the
    // tree still has 1. The next InsertColumn() takes that column over.
    t->setColumnCount(std::max(count - 1, 1));
    columns_ = count - 1;
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    return tree() != nullptr ? columns_ : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    QTreeWidget* t = tree();
    if (t == nullptr || column < 0 || column >= t->columnCount())
        return FALSE;
    t->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    QTreeWidget* t = tree();
    return t != nullptr ? t->columnWidth(column) : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    const DWORD previous = exStyle_;
    exStyle_ = style;
    // LVS_EX_FULLROWSELECT is the one bit that affects the tree; the others are just stored for
    // GetExtendedStyle().
    if (QTreeWidget* t = tree())
        t->setAllColumnsShowFocus((style & LVS_EX_FULLROWSELECT) != 0);
    return previous;
}

int CListCtrl::InsertItem(int index, const std::string& text)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0)
        return -1;
    index = std::min(index, t->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, toQ(text));
    // InsertColumn() can align only the rows present at that time, so a new row copies its
    // alignments from the headings.
    for (int c = 0; c < t->columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(QFlag(t->headerItem()->textAlignment(c))));
    t->insertTopLevelItem(index, item);
    return index;
}

BOOL CListCtrl::DeleteItem(int index)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    // takeTopLevelItem() detaches the row and passes its ownership to the caller, so it must be
    // deleted here. The rows after it move up by one index.
    delete t->takeTopLevelItem(index);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return FALSE;
    while (t->topLevelItemCount() > 0)
        delete t->takeTopLevelItem(t->topLevelItemCount() - 1);
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    QTreeWidget* t = tree();
    return t != nullptr ? t->topLevelItemCount() : 0;
}

BOOL CListCtrl::SetItemText(int index, int subItem, const std::string& text)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount() || subItem < 0 ||
        subItem >= std::max(1, t->columnCount()))
        return FALSE;
    t->topLevelItem(index)->setText(subItem, toQ(text));
    return TRUE;
}

std::string CListCtrl::GetItemText(int index, int subItem) const
{
    QTreeWidget* t = tree();
    // An invalid position gives the same empty string as an empty cell.
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount() || subItem < 0)
        return {};
    return fromQ(t->topLevelItem(index)->text(subItem));
}

BOOL CListCtrl::SetItemData(int index, std::uintptr_t data)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    // qulonglong is wide enough for a pointer-sized value. GetItemData() reads it back with
    // toULongLong(), which yields 0 for a row that was never given data.
    t->topLevelItem(index)->setData(0, kListCtrlDataRole, QVariant::fromValue<qulonglong>(data));
    return TRUE;
}

std::uintptr_t CListCtrl::GetItemData(int index) const
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount())
        return 0;
    return static_cast<std::uintptr_t>(t->topLevelItem(index)->data(0, kListCtrlDataRole).toULongLong());
}

int CListCtrl::GetNextItem(int start, int flags) const
{
    QTreeWidget* t = tree();
    if (t == nullptr)
        return -1;
    // The start row itself is excluded, so -1 begins at row 0. Without LVNI_SELECTED the next row
    // matches whatever its state.
    for (int i = start + 1; i < t->topLevelItemCount(); ++i)
        if ((flags & LVNI_SELECTED) == 0 || t->topLevelItem(i)->isSelected())
            return i;
    return -1;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    // A position is the row index plus one, so row 0 becomes 1 and 0 stays free to mean the end.
    return first < 0 ? 0 : static_cast<POSITION>(first + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    // Returns the row that pos names and moves pos on to the next selected one. With rows 1 and 4
    // selected, pos runs 2, 5, 0 and the calls return 1 and 4. The next row is found before the
    // caller handles this one, so deselecting the returned row does not disturb the walk, but
    // deleting it shifts the rows that pos counts. A pos of 0 returns -1.
    const int current = static_cast<int>(pos) - 1;
    const int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? 0 : static_cast<POSITION>(next + 1);
    return current;
}

UINT CListCtrl::GetSelectedCount() const
{
    QTreeWidget* t = tree();
    return t != nullptr ? static_cast<UINT>(t->selectedItems().size()) : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < -1 || index >= t->topLevelItemCount())
        return FALSE;
    // Index -1 applies the change to all rows. mask selects which states are touched and state
    // gives their new values.
    for (int i = index < 0 ? 0 : index; i < (index < 0 ? t->topLevelItemCount() : index + 1); ++i) {
        QTreeWidgetItem* item = t->topLevelItem(i);
        // NoUpdate moves the focus without altering the selection. Clearing LVIS_FOCUSED has no
        // effect.
        if (mask & LVIS_FOCUSED && state & LVIS_FOCUSED)
            t->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        if (mask & LVIS_SELECTED) {
            // With single selection the current row and the selected row move together, and the
            // previous selection is replaced. In other modes setSelected() changes this row and
            // leaves the rest selected.
            if (state & LVIS_SELECTED && t->selectionMode() == QAbstractItemView::SingleSelection)
                t->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                item->setSelected((state & LVIS_SELECTED) != 0);
        }
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int index, UINT mask) const
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount())
        return 0;
    UINT state = 0;
    if (t->topLevelItem(index)->isSelected())
        state |= LVIS_SELECTED;
    if (t->currentItem() == t->topLevelItem(index))
        state |= LVIS_FOCUSED;
    return state & mask;
}

BOOL CListCtrl::EnsureVisible(int index, BOOL)
{
    QTreeWidget* t = tree();
    if (t == nullptr || index < 0 || index >= t->topLevelItemCount())
        return FALSE;
    t->scrollToItem(t->topLevelItem(index));
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortData)
{
    QTreeWidget* t = tree();
    if (t == nullptr || compare == nullptr)
        return FALSE;
    sorting_ = true;
    std::vector<std::pair<QTreeWidgetItem*, bool>> items;
    // The current row and the selected flags are recorded before the rows are taken out, because a
    // detached item reports itself as unselected and the tree picks another current row.
    QTreeWidgetItem* current = t->currentItem();
    while (t->topLevelItemCount() > 0) {
        QTreeWidgetItem* item = t->topLevelItem(0);
        items.emplace_back(item, item->isSelected());
        t->takeTopLevelItem(0);
    }
    // A negative result puts a before b; zero keeps the existing order. compare must be a
    // consistent ordering, as std::stable_sort requires, and it sees 0 for a row without item
    // data.
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return compare(static_cast<LPARAM>(a.first->data(0, kListCtrlDataRole).toULongLong()),
                       static_cast<LPARAM>(b.first->data(0, kListCtrlDataRole).toULongLong()), sortData) < 0;
    });
    for (auto& [item, selected] : items) {
        // The item has to be back in the tree first, since setSelected() does nothing on a
        // detached item.
        t->addTopLevelItem(item);
        item->setSelected(selected);
    }
    if (current != nullptr)
        t->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    // Cleared last, because restoring the selection above raises selectionChanged too.
    sorting_ = false;
    return TRUE;
}
