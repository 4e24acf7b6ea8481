#pragma once

#include "qtx2gui/platform/window/CWnd.h"

#include <string>

class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPoint;

// An edit control over a QLineEdit (or, for multi-line edits, a QPlainTextEdit, which offers
// text and notifications only). Positions count characters (code points).
//
// Notifications to the parent, as the platform sends them: EN_UPDATE then EN_CHANGE whenever
// the text changes, whether the user typed or code set it (setting a text sends them even when
// the text stays the same); EN_SETFOCUS and EN_KILLFOCUS.
//
// Keyboard input arrives as WM_KEYDOWN (virtual key) followed, for keys that type, by one
// WM_CHAR per character; the clipboard keys and the context menu send WM_CUT, WM_COPY,
// WM_PASTE, WM_CLEAR and WM_UNDO. The default handling of each edits the text, so a derived
// control filters input by overriding WindowProc for these messages.
class CEdit : public CWnd {
public:
    CEdit();

    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Replaces the selection (inserts at the caret) and puts the caret behind the new text.
    void ReplaceSel(const std::string& text, BOOL canUndo = FALSE);
    void SetLimitText(UINT maxChars);  // 0: no limit
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    bool isReadOnly() const;

    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
    BOOL Undo() { return SendMessage(WM_UNDO) != 0 ? TRUE : FALSE; }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void attached() override;
    bool widgetEvent(QObject* watched, QEvent* event) override;
    UINT focusNotification(bool gained) const override;

    QLineEdit* line() const;
    QPlainTextEdit* plain() const;

private:
    void notifyChange();
    void showContextMenu(const QPoint& pos);

    bool quiet_ = false;  // a change made while setting text from code
    QKeyEvent* keyEvent_ = nullptr;  // the key being dispatched
    bool passKey_ = false;  // its default handling is the widget's own
};
