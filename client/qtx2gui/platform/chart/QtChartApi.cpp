/*
 * Gives a handle-based interface to live chart widgets: a map turns each handle into a guarded
 * QPointer, and calls are forwarded to the ChartControl behind it. Creation enters a widget in the
 * map, and later calls look it up afresh, so a widget deleted by its parent simply stops
 * answering. Calls on such a handle do nothing, and those with a bool result return false. The map
 * and the handle counter are the only state kept here; chart data and settings are passed on to
 * the control.
 */
#include "qtx2gui/platform/chart/QtChartApi.h"

#include "qtx2gui/platform/chart/ChartControl.h"

#include <QCoreApplication>

QtChartApi::~QtChartApi()
{
    // Widgets may only be deleted while the application object lives (not so for the process-wide
    // instance at exit, whose controls are gone with their parents by then).
    if (!QCoreApplication::instance())
        return;
    // A control already deleted by its parent has a null QPointer, and deleting null does nothing.
    for (auto& [h, c] : controls_)
        delete c.data();
}

QtChartApi& QtChartApi::instance()
{
    static QtChartApi api;
    return api;
}

ChartControl* QtChartApi::control(ChartHandle h) const
{
    // Null covers two cases alike: a handle with no entry, and an entry whose widget has since
    // been deleted, which cleared its QPointer.
    auto it = controls_.find(h);
    return it == controls_.end() ? nullptr : it->second.data();
}

ChartHandle QtChartApi::create(int objectType, const ChartRect& rect, const ChartParent& parent,
                               int controlId)
{
    // Handle 0 stands for failure and does not clash with a real one, since next_ starts at 1 and
    // counts up.
    if (objectType != e_chartPlot && objectType != e_chartSmith)
        return 0;
    // Drop entries of controls that their parents destroyed.
    std::erase_if(controls_, [](const auto& entry) { return entry.second.isNull(); });
    auto* c = new ChartControl(objectType, controlId, parent.widget, parent.notify);
    // A negative extent is clamped, so a width of -6 becomes 0.
    c->setGeometry(rect.left, rect.top, std::max(0, rect.width()), std::max(0, rect.height()));
    c->show();
    const ChartHandle h = next_++;
    controls_[h] = c;
    return h;
}

void QtChartApi::destroy(ChartHandle h)
{
    auto it = controls_.find(h);
    if (it == controls_.end())
        return;
    ChartControl* c = it->second.data();
    // The entry goes before discard() runs, so code reached from there that asks for this handle
    // already finds no window.
    controls_.erase(it);
    if (c)
        c->discard();
}

bool QtChartApi::isWindow(ChartHandle h) const
{
    return control(h) != nullptr;
}

void QtChartApi::moveWindow(ChartHandle h, int x, int y, int width, int height, bool repaint)
{
    if (ChartControl* c = control(h)) {
        c->setGeometry(x, y, std::max(0, width), std::max(0, height));
        if (repaint)
            c->update();
    }
}

void QtChartApi::show(ChartHandle h, bool visible)
{
    if (ChartControl* c = control(h))
        c->setVisible(visible);
}

void QtChartApi::setInt(ChartHandle h, int prop, int value)
{
    if (ChartControl* c = control(h))
        c->setInt(prop, value);
}

void QtChartApi::setText(ChartHandle h, int prop, const std::string& text)
{
    if (ChartControl* c = control(h))
        c->setText(prop, text);
}

void QtChartApi::setTextAt(ChartHandle h, int prop, int index, const std::string& text)
{
    if (ChartControl* c = control(h))
        c->setTextAt(prop, index, text);
}

void QtChartApi::setDoubles(ChartHandle h, int prop, std::span<const double> values)
{
    if (ChartControl* c = control(h))
        c->setDoubles(prop, values);
}

void QtChartApi::setInts(ChartHandle h, int prop, std::span<const int> values)
{
    if (ChartControl* c = control(h))
        c->setInts(prop, values);
}

void QtChartApi::setPointValue(ChartHandle h, int prop, int subset, int point, float value)
{
    if (ChartControl* c = control(h))
        c->setPointValue(prop, subset, point, value);
}

bool QtChartApi::getInts(ChartHandle h, int prop, std::span<int> values) const
{
    const ChartControl* c = control(h);
    // False means either that no live control exists or that the control itself refused; the
    // caller cannot tell which.
    return c && c->getInts(prop, values);
}

bool QtChartApi::getDoubles(ChartHandle h, int prop, std::span<double> values) const
{
    const ChartControl* c = control(h);
    return c && c->getDoubles(prop, values);
}

void QtChartApi::refresh(ChartHandle h)
{
    if (ChartControl* c = control(h))
        c->refresh();
}

void QtChartApi::customize(ChartHandle h)
{
    if (ChartControl* c = control(h))
        c->customize();
}

bool QtChartApi::pixelToData(ChartHandle h, int px, int py, double& x, double& y) const
{
    const ChartControl* c = control(h);
    return c && c->pixelToData(QPoint(px, py), x, y);
}

bool QtChartApi::dataToPixel(ChartHandle h, double x, double y, int& px, int& py) const
{
    const ChartControl* c = control(h);
    // For a dead handle px and py keep their old values; for a live one the result is true
    // wherever the point falls.
    if (!c)
        return false;
    const QPoint p = c->dataToPixel(x, y);
    px = p.x();
    py = p.y();
    return true;
}

bool QtChartApi::storeProps(ChartHandle h, std::vector<std::uint8_t>& block) const
{
    const ChartControl* c = control(h);
    if (!c)
        return false;
    block = c->storeBlock();
    return true;
}

bool QtChartApi::loadProps(ChartHandle h, const std::vector<std::uint8_t>& block)
{
    ChartControl* c = control(h);
    return c && c->loadBlock(block);
}
