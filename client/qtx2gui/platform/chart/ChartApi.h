#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QWidget;

// Object types of the chart control.
enum ChartObjectType {
    e_chartPlot = 304,  // x/y plot of series
    e_chartSmith = 308,  // Smith chart of normalised impedances
};

// Codes of the notifications a chart control sends to its parent, with its control id.
enum ChartNotification {
    e_chartNotifyRightClick = 3968,
    e_chartNotifyMouseMove = 3969,
    e_chartNotifyKeyDown = 3976,
};

// A chart control as its callers address it; 0 is no control.
using ChartHandle = std::uintptr_t;

// A rectangle in the parent's client coordinates (right and bottom exclusive).
struct ChartRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ChartRect&) const = default;
};

// A pixel in the client coordinates of a control.
struct ChartPixel {
    int x = 0;
    int y = 0;

    bool operator==(const ChartPixel&) const = default;
};

// The window a chart control is created in: the widget it becomes a child of (none makes a top-level
// control) and the receiver of its notifications, called on the GUI thread with the control id and the
// notification code, before the event that caused it returns.
struct ChartParent {
    QWidget* widget = nullptr;
    std::function<void(int controlId, int code)> notify;
};

// The operations of the charting library as the graph wrappers call them. Every operation on a handle
// that names no live control does nothing and reports failure where it reports anything.
//
// Array properties take their values as a span: the count of values is the span's size. Property ids and
// values are those of ChartProps.h.
class ChartApi {
public:
    virtual ~ChartApi() = default;

    // A visible child control of the given object type in the parent; 0 on failure (an unknown type).
    virtual ChartHandle create(int objectType, const ChartRect& rect, const ChartParent& parent,
                               int controlId) = 0;
    // The handle names no control from now on and the control's place is free; allowed inside the
    // control's own notification or customisation dialog (the control goes once that has returned).
    virtual void destroy(ChartHandle h) = 0;
    // The control still exists (its parent may have destroyed it).
    virtual bool isWindow(ChartHandle h) const = 0;
    virtual void moveWindow(ChartHandle h, int x, int y, int width, int height, bool repaint) = 0;
    virtual void show(ChartHandle h, bool visible) = 0;

    virtual void setInt(ChartHandle h, int prop, int value) = 0;
    virtual void setText(ChartHandle h, int prop, const std::string& text) = 0;
    virtual void setTextAt(ChartHandle h, int prop, int index, const std::string& text) = 0;
    virtual void setDoubles(ChartHandle h, int prop, std::span<const double> values) = 0;
    virtual void setInts(ChartHandle h, int prop, std::span<const int> values) = 0;
    // One value of one point of one subset (the x or y data properties).
    virtual void setPointValue(ChartHandle h, int prop, int subset, int point, float value) = 0;

    // Fill `values` with the property's values; false when the control has no such value.
    virtual bool getInts(ChartHandle h, int prop, std::span<int> values) const = 0;
    virtual bool getDoubles(ChartHandle h, int prop, std::span<double> values) const = 0;

    // Makes settings and data given since the last refresh visible.
    virtual void refresh(ChartHandle h) = 0;
    // Runs the control's customisation dialog; returns when the user closed it.
    virtual void customize(ChartHandle h) = 0;

    // Pixel (client coordinates of the control) to data units and back; false without a control.
    virtual bool pixelToData(ChartHandle h, int px, int py, double& x, double& y) const = 0;
    virtual bool dataToPixel(ChartHandle h, double x, double y, int& px, int& py) const = 0;

    // The control's titles, axis settings and customisation as a block (never its data), and back.
    virtual bool storeProps(ChartHandle h, std::vector<std::uint8_t>& block) const = 0;
    virtual bool loadProps(ChartHandle h, const std::vector<std::uint8_t>& block) = 0;

    void setDouble(ChartHandle h, int prop, double value)
    {
        setDoubles(h, prop, std::span<const double>(&value, 1));
    }
};
