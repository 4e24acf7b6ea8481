// What tests read of the platform's windows and charts beyond what the program asks of them: private state
// of the classes that name this peer as a friend, and what the tests make of the public state of the others.
// The tests alone define it.
#pragma once

#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/window/CView.h"

#include <QImage>
#include <QPainter>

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
};
