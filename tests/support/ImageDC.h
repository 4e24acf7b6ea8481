// A drawing context over an image of its own, for tests: they draw through it (a view's OnDraw, a table's
// cells) and read the pixels and the texts back.
#pragma once

#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/QtText.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// What ImageDC recorded of one text: the text, the rectangle it was drawn in, the colours and
// background mode, and the font.
struct DrawnText {
    std::string text;
    RECT rect;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    int bkMode = OPAQUE;
    std::string face;
    int weight = FW_NORMAL;
};

// A context over an image of its own (96 pixels per inch), filled with `background`, that also
// records each text it draws.
class ImageDC : public CDC {
public:
    ImageDC(int width, int height, COLORREF background = RGB(255, 255, 255))
        : image_(std::max(1, width), std::max(1, height), QImage::Format_RGB32)
    {
        // 96 pixels per inch.
        image_.setDotsPerMeterX(3780);
        image_.setDotsPerMeterY(3780);
        image_.fill(toColor(background));
        painter_.begin(&image_);
        setPainter(&painter_, nullptr);
        setResolution(96, 96);
    }
    ~ImageDC() override { painter_.end(); }

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    // The pixel's colour; 0 outside the image.
    COLORREF pixel(int x, int y) const
    {
        if (!image_.valid(x, y))
            return 0;
        const QColor c(image_.pixel(x, y));
        return RGB(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                   static_cast<unsigned>(c.blue()));
    }
    const std::vector<DrawnText>& texts() const { return texts_; }

    // The first text recorded equal to `text`, or null.
    const DrawnText* findText(const std::string& text) const
    {
        const auto found =
            std::find_if(texts_.begin(), texts_.end(), [&](const DrawnText& t) { return t.text == text; });
        return found != texts_.end() ? &*found : nullptr;
    }

    // Writes the image as a PNG file (at 96 pixels per inch); false when it cannot be written.
    bool savePng(const std::string& path) const { return image_.save(QString::fromStdString(path), "PNG"); }

protected:
    void textDrawn(const std::string& text, const RECT& rect) override
    {
        DrawnText t;
        t.text = text;
        t.rect = rect;
        t.textColor = GetTextColor();
        t.backColor = GetBkColor();
        t.bkMode = GetBkMode();
        const QFont f = painter()->font();
        CFont* current = SelectObject(static_cast<CFont*>(nullptr));
        t.face = current->IsCreated() ? current->face() : fromQ(f.family());
        t.weight = current->IsCreated() ? current->weight() : FW_NORMAL;
        texts_.push_back(std::move(t));
    }

private:
    static QColor toColor(COLORREF c)
    {
        return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                      static_cast<int>(GetBValue(c)));
    }

    QImage image_;
    QPainter painter_;
    std::vector<DrawnText> texts_;
};
