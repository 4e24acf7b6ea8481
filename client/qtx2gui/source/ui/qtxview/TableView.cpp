/*
 * Gives tables their geometry and their painting of cells, headers and grid. init derives the cell
 * size from the device's resolution, and the drawing methods turn row and column into pixels with
 * it, so it has to come first. Bands and cells fill their background, so the grid and the header
 * band must be painted before the cells that lie on them.
 */
#include "qtx2gui/source/ui/qtxview/TableView.h"

#include "qtx2gui/source/graph/PEAssert.h"

TableView::~TableView() = default;

void TableView::init(CDC* pDC, int rows, int cols)
{
    if (!PE_ASSERT(pDC != nullptr, "pDC != 0"))
        return;
    numRows_ = rows;
    numCols_ = cols;
    // At 96 dots per inch a column is 81 pixels wide (81.6 cut down) and a row 24 high.
    colWidth_ = static_cast<int>(pDC->GetDeviceCaps(LOGPIXELSX) * 0.85);
    rowHeight_ = pDC->GetDeviceCaps(LOGPIXELSY) / 4;
    size_.cx = numCols_ * colWidth_;
    // One row more than asked for, which matches the last horizontal line in drawGrid.
    size_.cy = (numRows_ + 1) * rowHeight_;
}

// Starts one pixel in from the left and top so that filling a cell spares the grid lines. With
// 81-pixel columns, column 1 spans 82 to 162, and the next line lies at 162.
RECT TableView::getCellRect(int row, int col) const
{
    RECT r;
    r.left = col * colWidth_ + 1;
    r.top = row * rowHeight_ + 1;
    r.right = col * colWidth_ + colWidth_;
    r.bottom = row * rowHeight_ + rowHeight_;
    return r;
}

void TableView::drawCell(CDC* pDC, int row, int col, const std::string& text, COLORREF background,
                         COLORREF textColour)
{
    if (!pDC)
        return;
    RECT r = getCellRect(row, col);
    CBrush brush(background);
    pDC->FillRect(&r, &brush);
    // Transparent mode lets the fill show behind the text; mode, font and colour are put back
    // afterwards for the next user of the context.
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CFont* p_oldFont = p_dataFont_ ? pDC->SelectObject(p_dataFont_) : nullptr;
    const COLORREF oldColour = pDC->SetTextColor(textColour);
    pDC->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (p_oldFont)
        pDC->SelectObject(p_oldFont);
    pDC->SetTextColor(oldColour);
    pDC->SetBkMode(oldMode);
}

void TableView::drawCell(CDC* pDC, int row, int col, const std::string& text, COLORREF background)
{
    drawCell(pDC, row, col, text, background, RGB(0, 0, 0));
}

void TableView::drawCell(CDC* pDC, int row, int col, const std::string& text)
{
    drawCell(pDC, row, col, text, GetSysColor(COLOR_WINDOW), RGB(0, 0, 0));
}

void TableView::drawHeaderCell(CDC* pDC, int row, int col, const std::string& text)
{
    if (!pDC)
        return;
    const int x = col * colWidth_;
    pDC->MoveTo(x, 0);
    pDC->LineTo(x, rowHeight_);
    CFont* p_oldFont = p_headerFont_ ? pDC->SelectObject(p_headerFont_) : nullptr;
    RECT r{x, row * rowHeight_, x + colWidth_, row * rowHeight_ + rowHeight_};
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetBkMode(oldMode);
    if (p_oldFont)
        pDC->SelectObject(p_oldFont);
    // Moves the raised frame off the column line at x.
    r.left += 1;
    pDC->Draw3dRect(&r, RGB(255, 255, 255), HEADER_SHADOW);
}

void TableView::drawGrid(CDC* pDC)
{
    if (!pDC)
        return;
    // Width 0 gives a pen one pixel wide whatever the mapping mode.
    CPen pen(PS_SOLID, 0, GRID_COLOUR);
    CPen* p_oldPen = pDC->SelectObject(&pen);
    for (int i = 0; i <= numRows_; ++i) {
        pDC->MoveTo(0, (i + 1) * rowHeight_);
        pDC->LineTo(size_.cx, (i + 1) * rowHeight_);
    }
    for (int i = 0; i < numCols_; ++i) {
        pDC->MoveTo(i * colWidth_, 0);
        pDC->LineTo(i * colWidth_, size_.cy);
    }
    // The local pen must be out of the context before it is destroyed on return.
    pDC->SelectObject(p_oldPen);
}

void TableView::drawHeaderBand(CDC* pDC, int row)
{
    if (!pDC)
        return;
    // Spans the full table width and covers whatever was in the row, so header cells come after
    // it.
    const RECT r{0, row * rowHeight_, size_.cx, row * rowHeight_ + rowHeight_};
    pDC->FillRect(&r, GetStockBrush(LTGRAY_BRUSH));
    pDC->MoveTo(0, r.bottom);
    pDC->LineTo(size_.cx, r.bottom);
}
