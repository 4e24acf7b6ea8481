/*
 * Runs a status bar whose panes can carry their own colours, tooltips and icons. Colouring a pane
 * creates a record in records_ and switches the pane to owner draw, and DrawItem then paints from
 * that record instead of the pane's own text. During a command update the bar sends one
 * MMStatusCmdUI through the target for each pane in turn, and the handlers change text, state,
 * width or icon through it. Text and icon changes must reach both the pane and its record, or the
 * drawn pane would show old content.
 */
#include "qtx2gui/source/ui/pagesdialogs/MMStatusBar.h"

#include "qtx2gui/platform/window/StringTable.h"

#include <cassert>

MMStatusBar::MMStatusBar() = default;

MMStatusBar::~MMStatusBar() = default;

BOOL MMStatusBar::setIndicators(const UINT* ids, int count, const UINT* tipIds, const HICON* icons)
{
    // The panes must exist before tips and icons can be attached to them by position, so a failure
    // here ends the call with nothing else applied.
    if (!SetIndicators(ids, count))
        return FALSE;
    if (tipIds != nullptr) {
        for (int i = 0; i < count; ++i) {
            // tipIds and icons run parallel to ids and must hold at least count entries. A pane
            // with id 0 is passed over even if it has an entry of its own.
            if (ids[i] == 0 || tipIds[i] == 0)
                continue;
            std::string tip;
            const BOOL loaded = LoadString(tipIds[i], tip);
            // The assert vanishes in builds with NDEBUG, and the cast to void then keeps the
            // result from counting as unused.
            assert(loaded);
            (void)loaded;
            SetPaneTipText(i, tip);
        }
    }
    if (icons != nullptr) {
        for (int i = 0; i < count; ++i) {
            if (ids[i] == 0 || icons[i] == nullptr)
                continue;
            SetPaneIcon(i, icons[i]);
            UINT id = 0;
            UINT style = 0;
            int width = 0;
            // Id and style are read back first because SetPaneInfo sets all three values together.
            // Only the width changes, growing by the icon so that the text keeps its room: a pane
            // 80 wide becomes 80 + SMALL_ICON_WIDTH.
            GetPaneInfo(i, id, style, width);
            SetPaneInfo(i, id, style, width + SMALL_ICON_WIDTH);
        }
    }
    return TRUE;
}

// Searches by pane index, as records exist only for coloured panes and stand in the order in which
// they were coloured, not in pane order. Null is the normal answer for a pane without colours.
MMStatusBar::PaneRecord* MMStatusBar::recordAt(int index)
{
    for (auto& r : records_)
        if (r->index == index)
            return r.get();
    return nullptr;
}

const MMStatusBar::PaneRecord* MMStatusBar::findRecord(int index) const
{
    // The cast only lets the const caller share one search; recordAt itself modifies nothing.
    return const_cast<MMStatusBar*>(this)->recordAt(index);
}

// The colours passed in count only when a record is created. An existing record comes back
// unchanged, which is why both setters compare and assign their own colour afterwards. The
// reference stays good when records_ grows, since the vector holds pointers and the records
// themselves do not move.
MMStatusBar::PaneRecord& MMStatusBar::recordFor(int index, COLORREF textColor, LONG bkColor)
{
    if (PaneRecord* r = recordAt(index))
        return *r;
    auto record = std::make_unique<PaneRecord>();
    record->index = index;
    record->textColor = textColor;
    record->bkColor = bkColor;
    // DrawItem paints the record's text, so a new record has to start with what the pane shows
    // now.
    record->text = GetPaneText(index);
    records_.push_back(std::move(record));
    return *records_.back();
}

void MMStatusBar::setPaneBkColor(int index, COLORREF color)
{
    if (index < 0 || index >= GetCount())
        return;
    // A pane that had no record gets the system's window text colour until setPaneTextColor is
    // called. An RGB value has a zero top byte, so as a LONG it does not collide with
    // TRANSPARENT_BK, which is -1.
    PaneRecord& r = recordFor(index, GetSysColor(COLOR_WINDOWTEXT), static_cast<LONG>(color));
    if (r.bkColor != static_cast<LONG>(color))
        r.bkColor = static_cast<LONG>(color);
    SetPaneOwnerDraw(index, TRUE);
}

void MMStatusBar::setPaneTextColor(int index, COLORREF color)
{
    if (index < 0 || index >= GetCount())
        return;
    // Setting only the text colour leaves the background unfilled, because a new record starts
    // with TRANSPARENT_BK. A background set earlier is kept.
    PaneRecord& r = recordFor(index, color, TRANSPARENT_BK);
    if (r.textColor != color)
        r.textColor = color;
    SetPaneOwnerDraw(index, TRUE);
}

void MMStatusBar::OnUpdateCmdUI(CWnd* target, BOOL)
{
    MMStatusCmdUI ui;
    // MMStatusCmdUI casts m_pOther to MMStatusBar without a check, so this must be a bar of this
    // class. The same object serves each pane, with index and id renewed before every dispatch.
    ui.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_nID = GetItemID(i);
        if (target != nullptr)
            target->updateCommandUI(&ui);  // panes without a handler stay as they are
    }
}

void MMStatusBar::DrawItem(DRAWITEMSTRUCT* item)
{
    const PaneRecord* r = findRecord(static_cast<int>(item->itemID));
    // itemID is taken as the pane index. Without a record there are no colours or text to paint
    // with.
    if (r == nullptr || item->pDC == nullptr)
        return;
    CDC& dc = *item->pDC;
    if (r->bkColor != TRANSPARENT_BK)
        dc.FillSolidRect(item->rcItem, static_cast<COLORREF>(r->bkColor));
    // With an opaque text background the glyph cells would paint over the fill made just above.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(r->textColor);
    RECT text = item->rcItem;
    // Leaves a margin of 2 pixels and, if the pane has an icon, the icon's width, so that the text
    // starts to the right of it.
    text.left += 2 + r->iconWidth;
    dc.DrawTextLeft(r->text, text);
}

BOOL MMStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NOTIFY) {
        const auto* nm = reinterpret_cast<const NMMOUSE*>(lParam);
        // The comparison is unsigned, so a negative index stored in paneIndex becomes a huge
        // number and is rejected along with those past the last pane.
        if (nm != nullptr && nm->hdr.code == NM_DBLCLK && nm->paneIndex < static_cast<UINT_PTR>(GetCount())) {
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, GetItemID(static_cast<int>(nm->paneIndex)), 0);
        }
    }
    // The base class sees every message, including a double click that has already been sent on as
    // a command.
    return CStatusBar::OnChildNotify(message, wParam, lParam, result);
}

void MMStatusCmdUI::Enable(BOOL on)
{
    const UINT style = bar()->GetPaneStyle(index());
    bar()->SetPaneStyle(index(), on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
}

void MMStatusCmdUI::SetCheck(int check)
{
    const UINT style = bar()->GetPaneStyle(index());
    bar()->SetPaneStyle(index(), check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
}

void MMStatusCmdUI::SetText(const std::string& text)
{
    MMStatusBar* b = bar();
    // For a coloured pane the record's text is what gets drawn, so it is updated before the
    // repaint. Unchanged text causes no repaint, which matters because update handlers may set the
    // same text again and again. The icon width is renewed either way, so the text offset follows
    // an icon that has come or gone.
    if (MMStatusBar::PaneRecord* r = b->recordAt(index())) {
        r->iconWidth = b->GetPaneIcon(index()) != nullptr ? SMALL_ICON_WIDTH : 0;
        if (r->text != text) {
            r->text = text;
            b->SetPaneText(index(), text, FALSE);
            b->repaintNow();
        }
        return;
    }
    b->SetPaneText(index(), text, TRUE);
}

void MMStatusCmdUI::setTipText(const std::string& text)
{
    bar()->SetPaneTipText(index(), text);
}

// Replaces the width alone; id and style are read first and written back as they were.
void MMStatusCmdUI::setWidth(int pixels)
{
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    bar()->GetPaneInfo(index(), id, style, width);
    bar()->SetPaneInfo(index(), id, style, pixels);
}

void MMStatusCmdUI::setIcon(HICON icon)
{
    MMStatusBar* b = bar();
    b->SetPaneIcon(index(), icon);
    const int iconWidth = icon != nullptr ? SMALL_ICON_WIDTH : 0;
    if (MMStatusBar::PaneRecord* r = b->recordAt(index()))
        r->iconWidth = iconWidth;
    // The width is computed afresh from the current text plus the icon, so a width set earlier is
    // lost. A text of 50 pixels without an icon gives a pane of 50.
    setWidth(b->GetTextWidth(b->GetPaneText(index())) + iconWidth);
}
