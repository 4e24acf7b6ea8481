// What tests read of the platform's windows, drawing contexts and charts beyond what the program asks of
// them: private state of the classes that name this peer as a friend, and what the tests make of the
// public state of the others. The tests alone define it.
#pragma once

#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/window/CDC.h"
#include "qtx2gui/platform/window/CView.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <string>

struct PlatformPeer {
    // The chart drawn as it would appear on screen, at the control's size, on white.
    static QImage renderImage(ChartControl& control)
    {
        QImage image(control.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        control.paintTo(p);
        return image;
    }

    // Whether the view scales its drawing to its window (SetScaleToFitSize) rather than scrolling it.
    static bool isScaleToFit(const CScrollView& view) { return view.scaleToFit_; }

    // The first text the context recorded equal to `text`, or null.
    static const DrawnText* findText(const ImageDC& dc, const std::string& text)
    {
        const auto found = std::find_if(dc.texts().begin(), dc.texts().end(),
                                        [&](const DrawnText& t) { return t.text == text; });
        return found != dc.texts().end() ? &*found : nullptr;
    }

    // Writes the context's image as a PNG file (its pixels at 96 pixels per inch, as the context keeps them);
    // false when it cannot be written.
    static bool savePng(const ImageDC& dc, const std::string& path)
    {
        QImage image(dc.width(), dc.height(), QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const COLORREF c = dc.pixel(x, y);
                image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        }
        return image.save(QString::fromStdString(path), "PNG");
    }
};
