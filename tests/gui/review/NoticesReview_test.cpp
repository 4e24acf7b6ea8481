// The windows a running capture speaks through, written as PNG images into the working folder (the build's
// tests folder) for a person to look at: the transient window telling of a record with a long name, and a stack
// of notices of several kinds over the main window. Only that the pictures were made is asserted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <string>
#include <vector>

#include "gui/GuiTestSupport.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/WindowRegistry.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/CaptureNotices.h"
#include "qtx2gui/source/ui/pagesdialogs/CArcMsgDlg.h"

namespace {

QString noticePicture(const char* name)
{
    return QDir::current().filePath(QString::fromUtf8(name));
}

TEST(NoticesReview, TransientWindowWithALongRecordName)
{
    CArcMsgDlg dlg;
    ASSERT_TRUE(dlg.Create(CArcMsgDlg::IDD_ARC, nullptr));
    // The file path is one long stretch without a space, so wrapping at words alone can't break
    // it; that is the case the picture shows.
    dlg.setText(
        "Transient detected!\r\nThe record is lost: it could not be saved to your specified location. It "
        "could not be saved to /home/operator/captures/Line3/transients/"
        "Arc_Chamber3_Wafer12_Lot9_2026-12-13_2359_59_123_VI_4711.csv either: No space left on device.");
    dlg.enableDontShow();
    dlg.ShowWindow(SW_SHOW);
    // Lets the pending show, layout and paint events run before the window is grabbed.
    pumpEvents();
    EXPECT_TRUE(dlg.widget()->grab().save(noticePicture("review_transient_long_name.png")));
}

// The notice windows on show (caption CaptureNotices::CAPTION), as the user sees them.
std::vector<QWidget*> shownNotices()
{
    std::vector<QWidget*> out;
    // allWidgets() lists child widgets too, and in no promised order, so the result has no order
    // to rely on either.
    for (QWidget* p_widget : QApplication::allWidgets()) {
        CWnd* p_wnd = WindowRegistry::instance().find(p_widget);
        // The null test comes first, as widgets without a registered window give no CWnd.
        // Comparing widget() with p_widget keeps only the window's own widget and not a part
        // inside it.
        if (p_wnd != nullptr && p_wnd->widget() == p_widget &&
            p_wnd->GetWindowText() == CaptureNotices::CAPTION && p_widget->isVisible())
            out.push_back(p_widget);
    }
    return out;
}

TEST(NoticesReview, NoticesOfSeveralKindsStandApart)
{
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    frame.widget()->setGeometry(0, 0, 1000, 700);
    frame.ShowWindow(SW_SHOW);
    pumpEvents();
    // Declared after the frame it points to, so it is destroyed first, while the frame is still
    // there.
    CaptureNotices notices(&frame);
    notices.raise(QTXMngr::WARNING_ARC_RECORDS_LOST,
                  "Transient data not saved to /x: No such file or directory. Transient records lost in this "
                  "scan: 3.");
    notices.raise(QTXMngr::NOTICE_CAPTURES_REPLACED,
                  "12 sweeps of the capture were replaced by later ones before a save could write them.");
    notices.raise(
        QTXMngr::NOTICE_AUTO_SAVE_FAILED,
        "The auto-save could not write /home/operator/captures/Line3/auto_0007.csv: No space left on "
        "device.");
    notices.raise(QTXMngr::NOTICE_OTHER, "The data rate was raised to 20 ms.");
    notices.raise(QTXMngr::NOTICE_OTHER, "The sweep's last point was moved to 13.56 MHz.");
    pumpEvents();
    const std::vector<QWidget*> windows = shownNotices();
    // Five notices are raised but four windows expected: the two of kind NOTICE_OTHER share one,
    // and each other kind has its own.
    ASSERT_EQ(4u, windows.size());
    // Grows to the smallest rectangle holding the main window and all the notices, in screen
    // coordinates. Notices outside the main window therefore still fit in the picture.
    QRect all = frame.widget()->frameGeometry();
    for (QWidget* p_window : windows)
        all |= p_window->frameGeometry();
    QImage picture(all.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the gaps between the windows need a fill.
    picture.fill(Qt::darkGray);
    {
        QPainter painter(&picture);
        // Subtracting the top left corner of the whole area turns screen positions into picture
        // positions: with that corner at x = -20, a window at x = 100 is drawn at 120.
        painter.drawPixmap(frame.widget()->geometry().topLeft() - all.topLeft(), frame.widget()->grab());
        for (QWidget* p_window : windows) {
            const QRect outer = p_window->frameGeometry();
            // grab() leaves out the window frame, so a blue bar stands in for the caption. Its
            // height is the distance from the outer top to the content's top: 30 pixels if these
            // are 50 and 80, and nothing where the window has no frame.
            painter.fillRect(QRect(outer.topLeft() - all.topLeft(),
                                   QSize(outer.width(), p_window->geometry().top() - outer.top())),
                             Qt::darkBlue);
            painter.drawPixmap(p_window->geometry().topLeft() - all.topLeft(), p_window->grab());
        }
    }
    // The inner block has ended the painter by now, so the picture is complete when it is saved.
    EXPECT_TRUE(picture.save(noticePicture("review_notices_stack.png")));
}

}  // namespace
