#pragma once

#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/platform/chart/ChartModel.h"
#include "qtx2gui/platform/chart/ChartRenderer.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The chart control: a child widget that keeps the properties it is given (ChartProps.h), draws a plot or
// a Smith chart from them, converts between its pixels and data, stores and loads its settings as a
// block, and tells its parent about right clicks, mouse moves and keys through the parent's callback.
//
// Property writes only change what is kept; refresh() makes them visible (the callers write many
// properties, then refresh once).
class ChartControl : public QWidget {
    Q_OBJECT

public:
    using Notify = std::function<void(int controlId, int code)>;

    ChartControl(int objectType, int controlId, QWidget* parent, Notify notify);
    ~ChartControl() override;

    int objectType() const { return model_.objectType(); }
    int controlId() const { return controlId_; }

    void setInt(int id, int value) { setInts(id, std::span<const int>(&value, 1)); }
    void setInts(int id, std::span<const int> values) { model_.setInts(id, values); }
    void setDouble(int id, double value) { setDoubles(id, std::span<const double>(&value, 1)); }
    void setDoubles(int id, std::span<const double> values) { model_.setDoubles(id, values); }
    void setText(int id, const std::string& text) { model_.setText(id, text); }
    void setTextAt(int id, int index, const std::string& text) { model_.setTextAt(id, index, text); }
    void setPointValue(int id, int subset, int point, float value)
    {
        model_.setPointValue(id, subset, point, value);
    }
    bool getInts(int id, std::span<int> values) const { return model_.getInts(id, values); }
    bool getDoubles(int id, std::span<double> values) const { return model_.getDoubles(id, values); }

    void refresh();
    // The customisation dialog, modal; true when the user accepted changes. The dialog is no child of
    // the control: a rebuild while it is open may let the control go (see discard()).
    bool customize();

    // Lets the control go: it leaves its parent and is hidden at once and sends no more notifications;
    // it is deleted now when none of its handlers runs, else when the outermost one has returned (a
    // notification or the customisation dialog may rebuild the chart that runs it).
    void discard();

    bool pixelToData(QPoint px, double& x, double& y) const;
    QPoint dataToPixel(double x, double y) const;

    std::vector<std::uint8_t> storeBlock() const { return model_.storeBlock(); }
    bool loadBlock(std::span<const std::uint8_t> block);

    const ChartModel& model() const { return model_; }
    void setCustom(const ChartCustom& custom) { model_.setCustom(custom); }
    // The geometry of the control's current size and contents.
    const ChartGeometry& geometryNow() const;
    // The graph annotations as they are drawn at the control's current size, each with its text's place.
    std::vector<AnnotationLabel> annotationLabelsNow() const
    {
        return ChartRenderer::annotationLabels(model_, geometryNow(), font());
    }

    // Draws the chart as it would appear on screen at the control's size.
    void paintTo(QPainter& p);

    // The key code the control reports for a Qt key (Windows virtual-key numbering); 0 for none.
    static int virtualKey(int qtKey);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Marks one of the control's handlers that call out as running (see discard()).
    class HandlerGuard {
    public:
        explicit HandlerGuard(ChartControl* c);
        ~HandlerGuard();
        HandlerGuard(const HandlerGuard&) = delete;
        HandlerGuard& operator=(const HandlerGuard&) = delete;

    private:
        QPointer<ChartControl> control_;
    };

    void send(int code);

    ChartModel model_;
    int controlId_;
    Notify notify_;
    ChartRenderer renderer_;
    mutable std::optional<ChartGeometry> geometry_;
    mutable std::uint64_t geometryVersion_ = 0;
    int handlers_ = 0;
    bool discarded_ = false;
};
