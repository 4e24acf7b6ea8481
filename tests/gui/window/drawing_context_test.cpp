// The drawing context over an image: what the tables draw (filled cells, grid lines, centred
// one-line text, 3-D header frames) read back pixel by pixel, the texts it records, and the
// measurements that size a table (resolution, text extent).

#include "gui/GuiTestSupport.h"

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CWnd.h"
#include "support/ImageDC.h"

#include <QFontMetrics>
#include <QListWidget>

namespace {

constexpr COLORREF kGrid = RGB(192, 192, 192);
constexpr COLORREF kCell = RGB(253, 245, 230);
constexpr COLORREF kRed = RGB(250, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A small table drawn the way the data view's tables draw: grid, grey header row with framed
// header cells, data cells filled and centred.
struct TableGeometry {
    int rowHeight;
    int colWidth;
    int rows;
    int cols;
    RECT cell(int row, int col) const
    {
        return RECT{col * colWidth + 1, row * rowHeight + 1, col * colWidth + colWidth,
                    row * rowHeight + rowHeight};
    }
};

TableGeometry geometryFor(const CDC& dc, int rows, int cols)
{
    return TableGeometry{dc.GetDeviceCaps(LOGPIXELSY) / 4,
                         static_cast<int>(dc.GetDeviceCaps(LOGPIXELSX) * 0.85), rows, cols};
}

void drawGrid(CDC& dc, const TableGeometry& g)
{
    CPen pen(PS_SOLID, 0, kGrid);
    CPen* old = dc.SelectObject(&pen);
    for (int i = 0; i < g.rows; ++i) {
        dc.MoveTo(0, (i + 1) * g.rowHeight);
        dc.LineTo(g.cols * g.colWidth, (i + 1) * g.rowHeight);
    }
    for (int i = 0; i < g.cols; ++i) {
        dc.MoveTo(i * g.colWidth, 0);
        dc.LineTo(i * g.colWidth, g.rows * g.rowHeight);
    }
    dc.SelectObject(old);
}

void drawCell(CDC& dc, const TableGeometry& g, CFont* font, int row, int col, const std::string& text,
              COLORREF back, COLORREF color)
{
    const RECT r = g.cell(row, col);
    CBrush brush(back);
    dc.FillRect(&r, &brush);
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(font);
    const COLORREF oldColor = dc.SetTextColor(color);
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
    dc.SetTextColor(oldColor);
}

void drawHeaderCell(CDC& dc, const TableGeometry& g, CFont* font, int col, const std::string& text)
{
    dc.MoveTo(col * g.colWidth, 0);
    dc.LineTo(col * g.colWidth, g.rowHeight);
    CFont* oldFont = dc.SelectObject(font);
    RECT r{col * g.colWidth, 0, col * g.colWidth + g.colWidth, g.rowHeight};
    dc.DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
    r.left += 1;
    dc.Draw3dRect(&r, kWhite, RGB(128, 128, 128));
}

struct Fonts {
    Fonts()
    {
        bold.CreateFont(10, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 32, "MS Sans Serif");
        normal.CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 32, "MS Sans Serif");
    }
    CFont bold;
    CFont normal;
};

void drawSampleTable(ImageDC& dc, const TableGeometry& g, Fonts& fonts)
{
    drawGrid(dc, g);
    const RECT row0{0, 0, g.cols * g.colWidth, g.rowHeight};
    dc.FillRect(&row0, GetStockBrush(LTGRAY_BRUSH));
    const char* headers[] = {"Dataset", "Timestamp", "Elapsed (ms)", "AGC"};
    for (int c = 0; c < g.cols; ++c)
        drawHeaderCell(dc, g, &fonts.bold, c, headers[c]);
    drawCell(dc, g, &fonts.normal, 1, 0, "17", GetSysColor(COLOR_WINDOW), kBlack);
    drawCell(dc, g, &fonts.normal, 1, 1, "12:34:56:789", kCell, kBlack);
    drawCell(dc, g, &fonts.normal, 1, 2, "1000", kCell, kBlack);
    drawCell(dc, g, &fonts.normal, 1, 3, "Yes (Over)", kRed, kWhite);
}

// The horizontal extent of the pixels of `color`-ish text inside `r` (pixels that differ from
// the cell's background), as {first, last} columns; {-1, -1} when none.
std::pair<int, int> inkColumns(const ImageDC& dc, const RECT& r, COLORREF background)
{
    int first = -1;
    int last = -1;
    for (int x = r.left; x < r.right; ++x) {
        for (int y = r.top; y < r.bottom; ++y) {
            if (dc.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(DrawingContext, ImageHas96PixelsPerInchAndTableGeometryFollows)
{
    ImageDC dc(200, 100);
    EXPECT_EQ(96, dc.GetDeviceCaps(LOGPIXELSX));
    EXPECT_EQ(96, dc.GetDeviceCaps(LOGPIXELSY));
    const TableGeometry g = geometryFor(dc, 1, 1);
    EXPECT_EQ(81, g.colWidth);
    EXPECT_EQ(24, g.rowHeight);
}

TEST(DrawingContext, TableCellsGridAndCentredTextReadBack)
{
    Fonts fonts;
    ImageDC probe(1, 1);
    const TableGeometry g = geometryFor(probe, 3, 4);
    ImageDC dc(g.cols * g.colWidth + 10, g.rows * g.rowHeight + 10, kWhite);
    drawSampleTable(dc, g, fonts);
    EXPECT_TRUE(dc.savePng(reviewImagePath("window_table.png")));

    // Grid lines: horizontal under each row, vertical at each column's left edge.
    EXPECT_EQ(kGrid, dc.pixel(5, 2 * g.rowHeight));
    EXPECT_EQ(kGrid, dc.pixel(2 * g.colWidth, 2 * g.rowHeight + 5));
    // A line stops short of its end point.
    EXPECT_EQ(kGrid, dc.pixel(g.cols * g.colWidth - 1, 3 * g.rowHeight));
    EXPECT_EQ(kWhite, dc.pixel(g.cols * g.colWidth, 3 * g.rowHeight));

    // Filled cells: corner pixels of the cell rectangle (text never reaches them).
    const RECT c1 = g.cell(1, 1);
    EXPECT_EQ(kCell, dc.pixel(c1.left, c1.top));
    EXPECT_EQ(kCell, dc.pixel(c1.right - 1, c1.bottom - 1));
    const RECT c3 = g.cell(1, 3);
    EXPECT_EQ(kRed, dc.pixel(c3.left + 1, c3.bottom - 2));

    // The header row: light grey inside, a white top-left and grey bottom-right frame.
    EXPECT_EQ(RGB(192, 192, 192), dc.pixel(g.colWidth + 3, 3));
    EXPECT_EQ(kWhite, dc.pixel(g.colWidth + 1, 0));
    EXPECT_EQ(kWhite, dc.pixel(g.colWidth + 1, 5));
    EXPECT_EQ(RGB(128, 128, 128), dc.pixel(2 * g.colWidth - 1, 5));
    EXPECT_EQ(RGB(128, 128, 128), dc.pixel(g.colWidth + 5, g.rowHeight - 1));

    // Centred text: the ink of "1000" sits in the middle of its cell, and the white text on red
    // has white pixels.
    const RECT c2 = g.cell(1, 2);
    const auto [first, last] = inkColumns(dc, c2, kCell);
    ASSERT_GE(first, 0) << "no text drawn";
    const int inkMiddle = (first + last) / 2;
    const int cellMiddle = (c2.left + c2.right) / 2;
    EXPECT_NEAR(cellMiddle, inkMiddle, 2);
    EXPECT_GT(first, c2.left + 5);
    bool whiteInk = false;  // text is smoothed: look for light pixels on the red
    for (int x = c3.left; x < c3.right && !whiteInk; ++x)
        for (int y = c3.top; y < c3.bottom && !whiteInk; ++y)
            whiteInk = GetGValue(dc.pixel(x, y)) > 160;
    EXPECT_TRUE(whiteInk);
}

TEST(DrawingContext, RecordsEachTextWithItsRectangleColoursAndFont)
{
    Fonts fonts;
    ImageDC probe(1, 1);
    const TableGeometry g = geometryFor(probe, 3, 4);
    ImageDC dc(g.cols * g.colWidth, g.rows * g.rowHeight);
    drawSampleTable(dc, g, fonts);

    ASSERT_EQ(8u, dc.texts().size());
    const DrawnText* over = dc.findText("Yes (Over)");
    ASSERT_NE(nullptr, over);
    EXPECT_EQ(g.cell(1, 3).left, over->rect.left);
    EXPECT_EQ(g.cell(1, 3).right, over->rect.right);
    EXPECT_EQ(kWhite, over->textColor);
    EXPECT_EQ(TRANSPARENT, over->bkMode);
    EXPECT_EQ("MS Sans Serif", over->face);
    EXPECT_EQ(FW_NORMAL, over->weight);
    const DrawnText* header = dc.findText("Timestamp");
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(FW_BOLD, header->weight);
    EXPECT_EQ((RECT{g.colWidth, 0, 2 * g.colWidth, g.rowHeight}.left), header->rect.left);
    EXPECT_EQ(nullptr, dc.findText("absent"));
    // Colours and fonts were restored after each cell.
    EXPECT_EQ(kBlack, dc.GetTextColor());
}

TEST(DrawingContext, SelectObjectReturnsThePreviousObject)
{
    ImageDC dc(10, 10);
    CFont a;
    a.CreateSimpleFont(12, FW_BOLD, "MS Sans Serif");
    CPen p(PS_SOLID, 0, kRed);
    CFont* first = dc.SelectObject(&a);
    EXPECT_EQ(&a, dc.SelectObject(first));
    CPen* firstPen = dc.SelectObject(&p);
    EXPECT_EQ(&p, dc.SelectObject(firstPen));
    EXPECT_EQ(first, dc.SelectObject(static_cast<CFont*>(nullptr)));  // null selects nothing
}

TEST(DrawingContext, TextExtentFollowsTheSelectedFont)
{
    ImageDC dc(10, 10);
    CFont small;
    small.CreateSimpleFont(10, FW_NORMAL, "MS Sans Serif");
    CFont large;
    large.CreateSimpleFont(20, FW_NORMAL, "MS Sans Serif");
    dc.SelectObject(&small);
    const SIZE s = dc.GetTextExtent("999");
    dc.SelectObject(&large);
    const SIZE l = dc.GetTextExtent("999");
    EXPECT_GT(s.cx, 0);
    EXPECT_GT(l.cx, s.cx);
    EXPECT_GT(l.cy, s.cy);
    EXPECT_LT(dc.GetTextExtent("99").cx, l.cx);
}

TEST(DrawingContext, ClientContextMeasuresInTheWindowsFontAndDrawsNothing)
{
    auto* list = new QListWidget;
    QFont f = list->font();
    f.setPixelSize(17);
    list->setFont(f);
    CWnd wnd;
    ASSERT_TRUE(wnd.SubclassWidget(list));
    CClientDC dc(&wnd);
    dc.SelectObject(wnd.GetFont());
    EXPECT_EQ(QFontMetrics(f).horizontalAdvance(QStringLiteral("999")), dc.GetTextExtent("999").cx);
    EXPECT_EQ(list->logicalDpiX(), dc.GetDeviceCaps(LOGPIXELSX));
    const RECT r{0, 0, 10, 10};
    dc.FillSolidRect(r, kRed);
    dc.DrawText("x", &r, DT_CENTER);
    dc.MoveTo(0, 0);
    EXPECT_EQ(TRUE, dc.LineTo(5, 5));
    CPaintDC outside(&wnd);  // not painting: no painter either
    outside.FillSolidRect(r, kRed);
    wnd.DestroyWindow();
}

}  // namespace
