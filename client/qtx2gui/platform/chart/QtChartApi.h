#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"

#include <QPointer>

#include <map>

class ChartControl;

// The chart library over ChartControl widgets. Handles are never reused within a process; a handle whose
// widget its parent destroyed is no window any more. GUI thread only.
class QtChartApi : public ChartApi {
public:
    QtChartApi() = default;
    ~QtChartApi() override;
    QtChartApi(const QtChartApi&) = delete;
    QtChartApi& operator=(const QtChartApi&) = delete;

    // The library the graphs use unless told otherwise.
    static QtChartApi& instance();

    // The widget of a handle; null when it names no live control.
    ChartControl* control(ChartHandle h) const;

    ChartHandle create(int objectType, const ChartRect& rect, const ChartParent& parent,
                       int controlId) override;
    void destroy(ChartHandle h) override;
    bool isWindow(ChartHandle h) const override;
    void moveWindow(ChartHandle h, int x, int y, int width, int height, bool repaint) override;
    void show(ChartHandle h, bool visible) override;
    void setInt(ChartHandle h, int prop, int value) override;
    void setText(ChartHandle h, int prop, const std::string& text) override;
    void setTextAt(ChartHandle h, int prop, int index, const std::string& text) override;
    void setDoubles(ChartHandle h, int prop, std::span<const double> values) override;
    void setInts(ChartHandle h, int prop, std::span<const int> values) override;
    void setPointValue(ChartHandle h, int prop, int subset, int point, float value) override;
    bool getInts(ChartHandle h, int prop, std::span<int> values) const override;
    bool getDoubles(ChartHandle h, int prop, std::span<double> values) const override;
    void refresh(ChartHandle h) override;
    void customize(ChartHandle h) override;
    bool pixelToData(ChartHandle h, int px, int py, double& x, double& y) const override;
    bool dataToPixel(ChartHandle h, double x, double y, int& px, int& py) const override;
    bool storeProps(ChartHandle h, std::vector<std::uint8_t>& block) const override;
    bool loadProps(ChartHandle h, const std::vector<std::uint8_t>& block) override;

private:
    std::map<ChartHandle, QPointer<ChartControl>> controls_;
    ChartHandle next_ = 1;
};
