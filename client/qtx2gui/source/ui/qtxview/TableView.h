#pragma once

#include <string>

#include "qtx2gui/platform/window/CDC.h"

// A fixed grid of text cells drawn straight onto a device context: the cell geometry follows the screen
// resolution (a column is 0.85 inch, a row a quarter inch). Rows 0 to getNumRows are drawn. Every drawing
// operation does nothing without a device context. UI thread.
class TableView {
public:
    TableView() = default;
    virtual ~TableView();
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    // Stores rows (the index of the last row) and columns and takes the cell size from the device's
    // resolution.
    virtual void init(CDC* pDC, int rows, int cols);
    virtual void setRows(CDC* pDC, int rows) { init(pDC, rows, numCols_); }
    virtual void setCols(CDC* pDC, int cols) { init(pDC, numRows_, cols); }
    void setRowCount(CDC* pDC, int rows) { setRows(pDC, rows); }
    virtual RECT getCellRect(int row, int col) const;
    // Fills the cell with the background and draws the text centred on one line, in the data font when
    // one is set.
    virtual void drawCell(CDC* pDC, int row, int col, const std::string& text, COLORREF background,
                          COLORREF textColour);
    virtual void drawCell(CDC* pDC, int row, int col, const std::string& text, COLORREF background);
    // On the system window colour, in black.
    virtual void drawCell(CDC* pDC, int row, int col, const std::string& text);
    // A raised header cell in the header font.
    virtual void drawHeaderCell(CDC* pDC, int row, int col, const std::string& text);
    virtual void draw(CDC* pDC) { drawGrid(pDC); }
    virtual void drawGrid(CDC* pDC);

    // The fonts are not owned.
    virtual void setDataFont(CFont* font) { p_dataFont_ = font; }
    virtual void setHeaderFont(CFont* font) { p_headerFont_ = font; }
    virtual void setFont(CFont* font) { setDataFont(font); }
    virtual void setBoldFont(CFont* font) { setHeaderFont(font); }
    CFont* getDataFont() const { return p_dataFont_; }
    CFont* getHeaderFont() const { return p_headerFont_; }
    virtual SIZE getSize() const { return size_; }
    int getNumRows() const { return numRows_; }
    int getNumCols() const { return numCols_; }
    int getRowHeight() const { return rowHeight_; }
    int getColWidth() const { return colWidth_; }
    // Store only; the geometry follows at the next init.
    void setNumRows(int rows) { numRows_ = rows; }
    void setNumCols(int cols) { numCols_ = cols; }

    static constexpr COLORREF GRID_COLOUR = RGB(192, 192, 192);
    static constexpr COLORREF HEADER_SHADOW = RGB(128, 128, 128);

protected:
    // Fills a row with the light grey stock brush and draws a line under it.
    void drawHeaderBand(CDC* pDC, int row);

    CFont* p_dataFont_ = nullptr;
    CFont* p_headerFont_ = nullptr;
    int rowHeight_ = 0;
    int colWidth_ = 0;
    int numRows_ = 0;
    int numCols_ = 0;
    SIZE size_;
};
