/*
 * Gives a QComboBox the list-and-edit calls and CBN_ notifications of a classic combo box. User
 * picks and typing are passed to the parent, while changes made from code run with the box's
 * signals blocked. The insert and delete calls also undo the selection changes Qt makes by itself.
 * Calls made with no combo box attached return an error or empty result, or do nothing.
 */
#include "qtx2gui/platform/window/CComboBox.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {
// One above Qt::UserRole, the role QComboBox uses by default for item data, so the two do not
// overwrite each other.
const int kDataRole = Qt::UserRole + 1;

// Whether a combo box's list is open (or was closed by the pick being reported).
class PopupWatch : public QObject {
public:
    // The owner deletes the watch as its QObject parent; the popup is held by a QPointer because
    // it may be destroyed first.
    PopupWatch(QWidget* popup, QObject* owner) : QObject(owner), popup_(popup)
    {
        popup_->installEventFilter(this);
    }
    ~PopupWatch() override
    {
        if (popup_ != nullptr)
            popup_->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            open = true;
        else if (event->type() == QEvent::Hide)
            QTimer::singleShot(0, this, [this] { open = popup_ != nullptr && popup_->isVisible(); });
        return false;
    }
    bool open = false;

private:
    QPointer<QWidget> popup_;
};
}  // namespace

CComboBox::CComboBox()
{
    setControl(true);
}

QComboBox* CComboBox::combo() const
{
    return qobject_cast<QComboBox*>(widget());
}

void CComboBox::attached()
{
    QComboBox* c = combo();
    if (c == nullptr)
        return;
    // Otherwise pressing Enter in an editable box would add the typed text to the list.
    c->setInsertPolicy(QComboBox::NoInsert);
    // CBN_SELENDOK goes with a pick from the open list only (a key in the closed box changes the
    // selection alone). The list is hidden just before the pick is reported, so it counts as open
    // until the events queued by then have run.
    auto* popupOpen = new PopupWatch(c->view()->window(), bridge());
    // Qt emits activated only for a choice by the user, even when the same item is picked again,
    // so SetCurSel does not cause these notifications.
    QObject::connect(c, &QComboBox::activated, bridge(), [this, popupOpen](int) {
        notifyParent(CBN_SELCHANGE);
        if (popupOpen->open)
            notifyParent(CBN_SELENDOK);
    });
    // Only an editable box has a line edit. textEdited is emitted for typing but not for text set
    // from code.
    if (QLineEdit* e = c->lineEdit())
        QObject::connect(e, &QLineEdit::textEdited, bridge(), [this] {
            notifyParent(CBN_EDITUPDATE);
            notifyParent(CBN_EDITCHANGE);
        });
}

UINT CComboBox::focusNotification(bool gained) const
{
    return gained ? CBN_SETFOCUS : CBN_KILLFOCUS;
}

int CComboBox::AddString(const std::string& text)
{
    QComboBox* c = combo();
    if (c == nullptr)
        return CB_ERR;
    int index = c->count();
    // In a sorted box the new item goes after those that compare equal without regard to case:
    // adding "apple" to "Apple", "Pear" gives index 1. The scan relies on the items being in order
    // already; InsertString does not keep that order.
    if (c->property("sorted").toBool()) {
        const QString t = toQ(text);
        index = 0;
        while (index < c->count() && c->itemText(index).compare(t, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    return InsertString(index, text);
}

int CComboBox::InsertString(int index, const std::string& text)
{
    QComboBox* c = combo();
    if (c == nullptr || index > c->count())
        return CB_ERR;
    // A negative index appends; an index equal to the count does the same, and a larger one has
    // been refused above.
    if (index < 0)
        index = c->count();
    const QSignalBlocker block(c);
    const int current = c->currentIndex();
    const QString editText = c->currentText();
    c->insertItem(index, toQ(text));
    // Qt may select the first item put into an empty box, which is undone here. An existing
    // selection needs no repair, since Qt moves it with its item: with item 2 selected, inserting
    // at 0 makes it 3.
    if (current < 0) {  // inserting never selects, nor changes the edit text
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(editText);
    }
    return index;
}

int CComboBox::DeleteString(int index)
{
    QComboBox* c = combo();
    if (c == nullptr || index < 0 || index >= c->count())
        return CB_ERR;
    const QSignalBlocker block(c);
    const int current = c->currentIndex();
    const QString editText = c->currentText();
    c->removeItem(index);
    // Qt would select a neighbour of the removed item; instead nothing stays selected and the edit
    // text is kept. Removing an earlier item only shifts the selection, for example from 3 to 2.
    if (current == index) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(editText);
    }
    // The result is the number of items left, so deleting the last one returns 0, which is not an
    // error.
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = combo()) {
        const QSignalBlocker block(c);
        c->clear();
        if (c->isEditable())
            c->setEditText(QString());
    }
}

int CComboBox::GetCount() const
{
    QComboBox* c = combo();
    return c != nullptr ? c->count() : 0;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = combo();
    return c != nullptr && c->currentIndex() >= 0 ? c->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* c = combo();
    if (c == nullptr)
        return CB_ERR;
    const QSignalBlocker block(c);
    // Clearing the selection with -1 takes this path too, so CB_ERR is also the result of a
    // deliberate clear.
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        return CB_ERR;
    }
    c->setCurrentIndex(index);
    return index;
}

void CComboBox::GetLBText(int index, std::string& text) const
{
    text = GetLBText(index);
}

std::string CComboBox::GetLBText(int index) const
{
    QComboBox* c = combo();
    if (c == nullptr || index < 0 || index >= c->count())
        return {};
    return fromQ(c->itemText(index));
}

int CComboBox::GetLBTextLen(int index) const
{
    QComboBox* c = combo();
    if (c == nullptr || index < 0 || index >= c->count())
        return CB_ERR;
    // Counts the bytes of the converted std::string, so it agrees with the size of what GetLBText
    // returns.
    return static_cast<int>(GetLBText(index).size());
}

int CComboBox::find(int startAfter, const std::string& text, bool exact) const
{
    QComboBox* c = combo();
    if (c == nullptr || c->count() == 0)
        return CB_ERR;
    const QString t = toQ(text);
    const int n = c->count();
    // The search starts after startAfter and wraps round, testing that item last: with 4 items and
    // startAfter 2 the order is 3, 0, 1, 2. A negative or too large value starts at 0, and for the
    // last item the modulo below brings 4 back to 0.
    const int first = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString item = c->itemText(i);
        if (exact ? item.compare(t, Qt::CaseInsensitive) == 0 : item.startsWith(t, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

int CComboBox::FindString(int startAfter, const std::string& text) const
{
    return find(startAfter, text, false);
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const
{
    return find(startAfter, text, true);
}

int CComboBox::SelectString(int startAfter, const std::string& text)
{
    const int i = find(startAfter, text, false);
    // Without a match the current selection stays; calling SetCurSel with CB_ERR would clear it.
    if (i != CB_ERR)
        SetCurSel(i);
    return i;
}

int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    QComboBox* c = combo();
    if (c == nullptr || index < 0 || index >= c->count())
        return CB_ERR;
    c->setItemData(index, QVariant::fromValue<qulonglong>(data), kDataRole);
    return 0;
}

std::uintptr_t CComboBox::GetItemData(int index) const
{
    QComboBox* c = combo();
    if (c == nullptr || index < 0 || index >= c->count())
        return 0;
    // An item whose data was never set also gives 0, as an invalid index does, so the result
    // cannot tell these cases apart.
    return static_cast<std::uintptr_t>(c->itemData(index, kDataRole).toULongLong());
}

BOOL CComboBox::LimitText(int maxChars)
{
    QComboBox* c = combo();
    if (c == nullptr || c->lineEdit() == nullptr)
        return FALSE;
    // Zero or a negative limit means the largest length, 32767. Text already longer than the new
    // limit is cut by Qt.
    c->lineEdit()->setMaxLength(maxChars <= 0 ? 32767 : maxChars);
    return TRUE;
}
