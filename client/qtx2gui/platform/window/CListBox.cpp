/*
 * Wraps a QListWidget behind index-based list box calls that answer a bad index or absent widget
 * with an error value. Each call fetches the widget afresh through list(), so items, selection and
 * item data live in Qt and nothing is cached here. attached() must run first: it installs the
 * delegate that paints tabs and connects the signals that become parent notifications. Methods
 * that change items or selection block the widget's signals meanwhile, so those notifications come
 * from user actions only. The SetTabStops overloads write the delegate's fields, which its next
 * paint reads.
 */
#include "qtx2gui/platform/window/CListBox.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

const int kListBoxDataRole = Qt::UserRole + 1;

// Average letter width in pixels, rounded to nearest. Dividing the width of 52 letters by 26 gives
// twice the average, and adding 1 before halving rounds it: a width of 390 gives 15, then 8.
int baseUnitX(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return (width / 26 + 1) / 2;
}

// Draws item texts with tabs expanded to the list's tab stops (dialog units).
class TabStopDelegate : public QStyledItemDelegate {
public:
    explicit TabStopDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    std::vector<int> stops;  // empty: every 32 units
    // Spacing in dialog units, used for the whole line when stops is empty and past the last entry
    // otherwise. It must stay positive, or the search for the next stop in paint() might not end.
    int each = 32;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.contains(QLatin1Char('\t'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text removed, the style draws only the background, selection and other
        // decoration; the pieces are drawn over it below. Leaving it in would paint the text
        // twice.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w != nullptr ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const int unit = baseUnitX(opt.font);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        const QFontMetrics fm(opt.font);
        int x = 0;
        // Kept across the pieces of one line, so each tab resumes after the last stop tried. Since
        // x only grows, a stop already passed can't be needed again.
        std::size_t stop = 0;
        const QStringList parts = text.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                int next = 0;
                // Skips stops the text has already reached. With no explicit stops and a unit of
                // 8, stops fall at 64, 128 and so on, so text 70 pixels wide continues at 128.
                // With stops 40 and 90, the third candidate is 90 + 32 = 122 units.
                while (true) {
                    const int du = stop < stops.size() ? stops[stop]
                                   : stops.empty()
                                       ? static_cast<int>(stop + 1) * each
                                       : stops.back() + static_cast<int>(stop + 1 - stops.size()) * each;
                    ++stop;
                    next = du * unit / 4;
                    if (next > x)
                        break;
                }
                x = next;
            }
            painter->drawText(QRect(r.left() + x, r.top(), r.width() - x, r.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            x += fm.horizontalAdvance(parts[i]);
        }
        painter->restore();
    }
};

}  // namespace

// Packs two values into one: a width of 8 and a height of 16 give 0x00100008. It measures the
// application font, whereas the delegate uses the item's own font.
LONG GetDialogBaseUnits()
{
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    return static_cast<LONG>(static_cast<unsigned>(baseUnitX(font)) |
                             (static_cast<unsigned>(fm.height()) << 16));
}

int GetTextWidth(const CWnd* wnd, const std::string& text)
{
    const QFont font =
        wnd != nullptr && wnd->widget() != nullptr ? wnd->widget()->font() : QApplication::font();
    return QFontMetrics(font).horizontalAdvance(toQ(text));
}

CListBox::CListBox()
{
    setControl(true);
}

QListWidget* CListBox::list() const
{
    return qobject_cast<QListWidget*>(widget());
}

bool CListBox::multiple() const
{
    QListWidget* l = list();
    return l != nullptr && (l->selectionMode() == QAbstractItemView::MultiSelection ||
                            l->selectionMode() == QAbstractItemView::ExtendedSelection);
}

void CListBox::attached()
{
    QListWidget* l = list();
    if (l == nullptr)
        return;
    // The check keeps an existing delegate and its tab stops. The widget doesn't take ownership of
    // a delegate, so making it a child of the list is what frees it.
    if (dynamic_cast<TabStopDelegate*>(l->itemDelegate()) == nullptr)
        l->setItemDelegate(new TabStopDelegate(l));
    // bridge() is the context object, so Qt drops these connections when it is destroyed and the
    // lambdas no longer run.
    QObject::connect(l, &QListWidget::itemSelectionChanged, bridge(),
                     [this] { notifyParent(LBN_SELCHANGE); });
    QObject::connect(l, &QListWidget::itemDoubleClicked, bridge(), [this] { notifyParent(LBN_DBLCLK); });
}

UINT CListBox::focusNotification(bool gained) const
{
    return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
}

int CListBox::AddString(const std::string& text)
{
    QListWidget* l = list();
    if (l == nullptr)
        return LB_ERR;
    int index = l->count();
    // The scan stops at the first item greater than the new one, so equal texts keep insertion
    // order: adding "pear" to "apple", "Pear" gives index 2. It relies on the list being in order
    // already; InsertString takes any position and can break that.
    if (l->property("sorted").toBool()) {
        const QString t = toQ(text);
        index = 0;
        while (index < l->count() && l->item(index)->text().compare(t, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

int CListBox::InsertString(int index, const std::string& text)
{
    QListWidget* l = list();
    // An index equal to the count is valid and appends.
    if (l == nullptr || index > l->count())
        return LB_ERR;
    if (index < 0)
        index = l->count();
    const QSignalBlocker block(l);
    l->insertItem(index, toQ(text));
    return index;
}

int CListBox::DeleteString(int index)
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return LB_ERR;
    const QSignalBlocker block(l);
    // takeItem detaches the item and hands over its ownership, so it has to be deleted here.
    delete l->takeItem(index);
    return l->count();
}

void CListBox::ResetContent()
{
    if (QListWidget* l = list()) {
        const QSignalBlocker block(l);
        l->clear();
    }
}

int CListBox::GetCount() const
{
    QListWidget* l = list();
    return l != nullptr ? l->count() : 0;
}

// On failure the output string is left untouched. The result counts the bytes of the converted
// std::string, which need not equal the number of characters.
int CListBox::GetText(int index, std::string& text) const
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return LB_ERR;
    text = fromQ(l->item(index)->text());
    return static_cast<int>(text.size());
}

// A bad index gives an empty string, just as an item without text does; the other overload tells
// them apart.
std::string CListBox::GetText(int index) const
{
    std::string text;
    GetText(index, text);
    return text;
}

int CListBox::GetTextLen(int index) const
{
    std::string text;
    return GetText(index, text);
}

int CListBox::GetCurSel() const
{
    QListWidget* l = list();
    if (l == nullptr)
        return LB_ERR;
    if (multiple())
        return l->currentRow() >= 0 ? l->currentRow() : LB_ERR;
    // The selection is asked rather than the current row, because clearSelection() in SetCurSel
    // leaves the current row in place.
    const auto sel = l->selectedItems();
    return sel.isEmpty() ? LB_ERR : l->row(sel.first());
}

int CListBox::SetCurSel(int index)
{
    QListWidget* l = list();
    if (l == nullptr || multiple())
        return LB_ERR;
    const QSignalBlocker block(l);
    if (index < 0 || index >= l->count()) {
        l->clearSelection();
        return LB_ERR;  // also for -1, which clears
    }
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(index));
    return index;
}

int CListBox::GetSel(int index) const
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return LB_ERR;
    return l->item(index)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int index, BOOL select)
{
    QListWidget* l = list();
    if (l == nullptr || !multiple() || index >= l->count() || index < -1)
        return LB_ERR;
    const QSignalBlocker block(l);
    if (index == -1) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(select != FALSE);
    } else {
        l->item(index)->setSelected(select != FALSE);
    }
    return 0;
}

int CListBox::GetSelCount() const
{
    QListWidget* l = list();
    return l != nullptr ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}

// Walking the rows yields ascending indexes, an order selectedItems() doesn't promise.
std::vector<int> CListBox::GetSelItems() const
{
    std::vector<int> out;
    if (QListWidget* l = list())
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                out.push_back(i);
    return out;
}

// Writes at most maxItems entries and returns how many were written; the buffer must have room for
// that many.
int CListBox::GetSelItems(int maxItems, int* indexes) const
{
    const std::vector<int> sel = GetSelItems();
    int n = 0;
    for (; n < maxItems && n < static_cast<int>(sel.size()); ++n)
        indexes[n] = sel[static_cast<std::size_t>(n)];
    return n;
}

// Case-insensitive search that wraps round and tests the startAfter item last. With 5 items and
// startAfter 3 it visits 4, 0, 1, 2, 3. An out-of-range startAfter, such as -1, begins at item 0.
int CListBox::find(int startAfter, const std::string& text, bool exact) const
{
    QListWidget* l = list();
    if (l == nullptr || l->count() == 0)
        return LB_ERR;
    const QString t = toQ(text);
    const int n = l->count();
    const int first = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString item = l->item(i)->text();
        if (exact ? item.compare(t, Qt::CaseInsensitive) == 0 : item.startsWith(t, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

int CListBox::FindString(int startAfter, const std::string& text) const
{
    return find(startAfter, text, false);
}

int CListBox::FindStringExact(int startAfter, const std::string& text) const
{
    return find(startAfter, text, true);
}

int CListBox::SelectString(int startAfter, const std::string& text)
{
    const int i = find(startAfter, text, false);
    if (i != LB_ERR)
        SetCurSel(i);
    return i;
}

int CListBox::SetItemData(int index, std::uintptr_t data)
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return LB_ERR;
    l->item(index)->setData(kListBoxDataRole, QVariant::fromValue<qulonglong>(data));
    return 0;
}

// Returns 0 for a bad index and also for an item whose data was never set, so 0 alone doesn't show
// which.
std::uintptr_t CListBox::GetItemData(int index) const
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return 0;
    return static_cast<std::uintptr_t>(l->item(index)->data(kListBoxDataRole).toULongLong());
}

int CListBox::GetTopIndex() const
{
    QListWidget* l = list();
    if (l == nullptr)
        return LB_ERR;
    // Hit-tests a point just inside the viewport's corner; if no item lies there, as in an empty
    // list, the answer is 0.
    const QModelIndex top = l->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

int CListBox::SetTopIndex(int index)
{
    QListWidget* l = list();
    if (l == nullptr || index < 0 || index >= l->count())
        return LB_ERR;
    // The scroll range limits this: an item near the end may stay below the top, and GetTopIndex
    // then reports an earlier one.
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
    return 0;
}

BOOL CListBox::SetTabStops(int eachStop)
{
    QListWidget* l = list();
    auto* d = l != nullptr ? dynamic_cast<TabStopDelegate*>(l->itemDelegate()) : nullptr;
    if (d == nullptr)
        return FALSE;
    // An empty list switches paint() to even spacing. Values of zero or less fall back to 32,
    // which keeps the spacing positive.
    d->stops.clear();
    d->each = eachStop > 0 ? eachStop : 32;
    // Changing the delegate's fields doesn't trigger a repaint by itself.
    l->viewport()->update();
    return TRUE;
}

BOOL CListBox::SetTabStops(int count, const int* stops)
{
    if (count == 1)
        return SetTabStops(stops[0]);  // one stop: every that many units
    QListWidget* l = list();
    auto* d = l != nullptr ? dynamic_cast<TabStopDelegate*>(l->itemDelegate()) : nullptr;
    if (d == nullptr)
        return FALSE;
    // The positions are copied, so the caller's array needn't outlive the call. A count of zero or
    // less leaves the list empty, which means a stop every 32 units.
    d->stops.assign(stops, stops + std::max(count, 0));
    d->each = 32;
    l->viewport()->update();
    return TRUE;
}
