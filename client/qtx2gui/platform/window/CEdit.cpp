/*
 * Turns Qt input into edit messages and applies their default effect to the Qt widget. widgetEvent
 * sends a key as WM_KEYDOWN and its characters as WM_CHAR through WindowProc, where a derived
 * control can stop or change them; what is left reaches DefWindowProc, which edits the text.
 * During a key, keyEvent_ and passKey_ carry the answer back to widgetEvent, which decides whether
 * Qt still handles the key. For a line edit, positions are converted between characters and the
 * UTF-16 units that Qt counts.
 */
#include "qtx2gui/platform/window/CEdit.h"

#include "qtx2gui/platform/window/QtText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Characters to UTF-16 units, where a surrogate pair is one character of two units. In "a", an
// emoji, "b", position 2 becomes 3. Counts past the end stop at the size of the string.
int toUnits(const QString& s, int chars)
{
    int units = 0;
    for (int c = 0; c < chars && units < s.size(); ++c)
        units += (s[units].isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
    return units;
}

// The reverse of toUnits: in the same string, unit 3 becomes position 2. A position inside a pair
// counts the whole pair.
int toChars(const QString& s, int units)
{
    int chars = 0;
    for (int u = 0; u < units && u < s.size(); ++chars)
        u += (s[u].isHighSurrogate() && u + 1 < s.size()) ? 2 : 1;
    return chars;
}

UINT virtualKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        // Qt's codes for the digits and letters equal the virtual keys: A is 0x41 in both.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            return static_cast<UINT>(key);
        return static_cast<UINT>(key & 0xFFFF);
    }
}

}  // namespace

CEdit::CEdit()
{
    setControl(true);
}

QLineEdit* CEdit::line() const
{
    return qobject_cast<QLineEdit*>(widget());
}
QPlainTextEdit* CEdit::plain() const
{
    return qobject_cast<QPlainTextEdit*>(widget());
}

void CEdit::attached()
{
    if (QLineEdit* e = line()) {
        // Dragged text would change the edit without passing through the messages that a derived
        // control filters. The built-in context menu would do the same, hence the custom one.
        // bridge() as context object ends the connections when it is destroyed.
        e->setDragEnabled(false);
        e->setAcceptDrops(false);
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(e, &QLineEdit::textChanged, bridge(), [this] { notifyChange(); });
        QObject::connect(e, &QWidget::customContextMenuRequested, bridge(),
                         [this](const QPoint& pos) { showContextMenu(pos); });
    } else if (QPlainTextEdit* p = plain()) {
        QObject::connect(p, &QPlainTextEdit::textChanged, bridge(), [this] { notifyChange(); });
    }
}

// Qt's textChanged ends here. WM_SETTEXT sets quiet_ and sends the pair itself, so that setting
// the same text again, for which Qt emits nothing, still notifies the parent, and a changed text
// does so just once.
void CEdit::notifyChange()
{
    if (quiet_)
        return;
    notifyParent(EN_UPDATE);
    notifyParent(EN_CHANGE);
}

UINT CEdit::focusNotification(bool gained) const
{
    return gained ? EN_SETFOCUS : EN_KILLFOCUS;
}

// Runs only for the line edit, the one widget attached() connects to it. The edit actions go out
// as messages, so they meet the same filters as the keys.
void CEdit::showContextMenu(const QPoint& pos)
{
    QLineEdit* e = line();
    QMenu menu;
    const bool sel = e->hasSelectedText();
    const bool ro = e->isReadOnly();
    menu.addAction(QObject::tr("&Undo"), [this] { SendMessage(WM_UNDO); })
        ->setEnabled(!ro && e->isUndoAvailable());
    menu.addSeparator();
    menu.addAction(QObject::tr("Cu&t"), [this] { SendMessage(WM_CUT); })->setEnabled(sel && !ro);
    menu.addAction(QObject::tr("&Copy"), [this] { SendMessage(WM_COPY); })->setEnabled(sel);
    menu.addAction(QObject::tr("&Paste"), [this] { SendMessage(WM_PASTE); })->setEnabled(!ro);
    menu.addAction(QObject::tr("&Delete"), [this] { SendMessage(WM_CLEAR); })->setEnabled(sel && !ro);
    menu.addSeparator();
    menu.addAction(QObject::tr("Select &All"), [this] { SetSel(0, -1); });
    menu.exec(e->mapToGlobal(pos));
}

bool CEdit::widgetEvent(QObject* watched, QEvent* event)
{
    QLineEdit* e = line();
    if (e == nullptr || watched != e)
        return CWnd::widgetEvent(watched, event);
    if (event->type() == QEvent::InputMethod) {
        const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
        // Composed text arrives in one piece but is passed on character by character, as if typed.
        // Returning true keeps the line edit from inserting it a second time.
        for (char32_t c : commit.toUcs4())
            WindowProc(WM_CHAR, c, 0);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return CWnd::widgetEvent(watched, event);

    auto* ke = static_cast<QKeyEvent*>(event);
    // The dialog's keys stay with the dialog.
    switch (ke->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    // The clipboard and undo keys are taken before WM_KEYDOWN, so they appear only as their own
    // messages.
    if (ke->matches(QKeySequence::Paste)) {
        SendMessage(WM_PASTE);
        return true;
    }
    if (ke->matches(QKeySequence::Cut)) {
        SendMessage(WM_CUT);
        return true;
    }
    if (ke->matches(QKeySequence::Copy)) {
        SendMessage(WM_COPY);
        return true;
    }
    if (ke->matches(QKeySequence::Undo)) {
        SendMessage(WM_UNDO);
        return true;
    }
    // Swallowed, since the line edit would otherwise redo by itself, past the message handling.
    if (ke->matches(QKeySequence::Redo))
        return true;

    const QString text = ke->text();
    // Backspace (0x08) is not printable but counts as typing, because WM_CHAR carries it out. Ctrl
    // and Alt combinations do not type.
    const bool types = !text.isEmpty() && (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0 &&
                       (text[0].isPrint() || text[0] == QChar(0x08));
    keyEvent_ = ke;
    // Starts as false, so a WindowProc override that drops WM_KEYDOWN also keeps the key from the
    // line edit. Only the default handling sets it to true.
    passKey_ = false;
    WindowProc(WM_KEYDOWN, virtualKey(ke->key()), 0);
    // The event belongs to Qt and is valid only during this call. A WM_KEYDOWN that code sends
    // later must find null here.
    keyEvent_ = nullptr;
    if (types) {
        // One message per code point, so an emoji is a single WM_CHAR and not two surrogates.
        for (char32_t c : text.toUcs4())
            WindowProc(WM_CHAR, c, 0);
        return true;
    }
    // False hands keys such as the arrows to the line edit for its own caret movement.
    return !passKey_;
}

LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QLineEdit* e = line();
    QPlainTextEdit* p = plain();
    if (e == nullptr && p == nullptr)
        return CWnd::DefWindowProc(message, wParam, lParam);
    const bool ro = isReadOnly();
    switch (message) {
    case WM_SETTEXT: {
        const QString text = toQ(reinterpret_cast<const char*>(lParam));
        quiet_ = true;
        if (e != nullptr) {
            e->setText(text);
            // setText leaves the caret at the end; the control starts with it in front.
            e->setCursorPosition(0);
        } else {
            p->setPlainText(text);
        }
        quiet_ = false;
        notifyParent(EN_UPDATE);
        notifyParent(EN_CHANGE);
        return TRUE;
    }
    case WM_KEYDOWN:
        if (e == nullptr)
            return 0;
        if (wParam == VK_DELETE) {
            if (!ro)
                e->del();
        } else if (keyEvent_ != nullptr) {
            // Keys that type are handled by WM_CHAR; the others are the line edit's own.
            const QString text = keyEvent_->text();
            const bool types = !text.isEmpty() && (text[0].isPrint() || text[0] == QChar(0x08)) &&
                               (keyEvent_->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
            // Must use the same test as widgetEvent. A typing key passed on to Qt as well would be
            // inserted twice.
            passKey_ = !types;
        }
        return 0;
    case WM_CHAR: {
        if (e == nullptr || ro)
            return 0;
        const auto c = static_cast<char32_t>(wParam);
        // Other control characters are ignored: a tab (0x09) or 0x7F inserts nothing.
        if (c == 0x08)
            e->backspace();
        else if (c >= 0x20 && c != 0x7F)
            e->insert(QString::fromUcs4(&c, 1));
        return 0;
    }
    case WM_PASTE:
        if (!ro) {
            if (e != nullptr)
                e->paste();
            else
                p->paste();
        }
        return 0;
    case WM_CUT:
        if (!ro) {
            if (e != nullptr)
                e->cut();
            else
                p->cut();
        }
        return 0;
    case WM_COPY:
        if (e != nullptr)
            e->copy();
        else
            p->copy();
        return 0;
    case WM_CLEAR:
        // Without a selection del() would remove the character after the caret, so the check is
        // needed.
        if (!ro && e != nullptr && e->hasSelectedText())
            e->del();
        return 0;
    case WM_UNDO:
        // The result tells the caller of Undo whether anything was undone.
        if (ro || e == nullptr || !e->isUndoAvailable())
            return FALSE;
        e->undo();
        return TRUE;
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// In the line edit an end below 0 or past the text means the end of the text, so SetSel(0, -1)
// selects everything. With start above end, as in SetSel(5, 2), the length becomes negative and
// the caret lands at 2.
void CEdit::SetSel(int start, int end, BOOL)
{
    if (QLineEdit* e = line()) {
        const QString t = e->text();
        const int len = toChars(t, static_cast<int>(t.size()));
        if (start < 0) {  // the platform's "no selection": caret kept where it is
            e->deselect();
            return;
        }
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        const int s = toUnits(t, start);
        const int en = toUnits(t, end);
        // The caret stands at the end of the selection, as the platform puts it.
        e->setSelection(s, en - s);
        // An empty range selects nothing, so the caret is placed explicitly.
        if (en == s)
            e->setCursorPosition(s);
    } else if (QPlainTextEdit* p = plain()) {
        QTextCursor c = p->textCursor();
        const int len = static_cast<int>(p->toPlainText().size());
        c.setPosition(std::clamp(start, 0, len));
        c.setPosition(end < 0 ? len : std::clamp(end, 0, len), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

// Without a selection both values are the caret position; without a widget both are 0.
void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (QLineEdit* e = line()) {
        const QString t = e->text();
        if (e->hasSelectedText()) {
            const int s = static_cast<int>(e->selectionStart());
            start = toChars(t, s);
            end = toChars(t, s + static_cast<int>(e->selectedText().size()));
        } else {
            start = end = toChars(t, e->cursorPosition());
        }
    } else if (QPlainTextEdit* p = plain()) {
        const QTextCursor c = p->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
}

void CEdit::ReplaceSel(const std::string& text, BOOL)
{
    if (QLineEdit* e = line()) {
        // insert() would stop at the length limit and refuses nothing else; it replaces the
        // selection and leaves the caret behind the new text.
        e->insert(toQ(text));
    } else if (QPlainTextEdit* p = plain()) {
        p->insertPlainText(toQ(text));
    }
}

void CEdit::SetLimitText(UINT maxChars)
{
    // 0 and anything above 32767 give 32767, so GetLimitText then returns 32767 and not the 0 that
    // was passed in.
    if (QLineEdit* e = line())
        e->setMaxLength(maxChars == 0 || maxChars > 32767 ? 32767 : static_cast<int>(maxChars));
}

UINT CEdit::GetLimitText() const
{
    QLineEdit* e = line();
    return e != nullptr ? static_cast<UINT>(e->maxLength()) : 0;
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    if (QLineEdit* e = line())
        e->setReadOnly(readOnly != FALSE);
    else if (QPlainTextEdit* p = plain())
        p->setReadOnly(readOnly != FALSE);
    // FALSE only when there is no widget yet; the setting is not remembered for one attached
    // later.
    return widget() != nullptr ? TRUE : FALSE;
}

bool CEdit::isReadOnly() const
{
    if (QLineEdit* e = line())
        return e->isReadOnly();
    if (QPlainTextEdit* p = plain())
        return p->isReadOnly();
    return false;
}
