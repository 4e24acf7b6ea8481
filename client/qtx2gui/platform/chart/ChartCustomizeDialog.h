#pragma once

#include <QDialog>

class ChartControl;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

// The chart control's own customisation dialog: titles, axis labels, the x and y ranges (automatic or
// manual) and the grid. Its widgets carry object names ("title", "subtitle", "xLabel", "yLabel",
// "xManual", "xMin", "xMax", "yManual", "yMin", "yMax", "grid").
class ChartCustomizeDialog : public QDialog {
    Q_OBJECT

public:
    explicit ChartCustomizeDialog(QWidget* parent = nullptr);

    // Shows the control's current settings; a range shows the values it has now, also when automatic.
    void loadFrom(const ChartControl& chart);
    // Writes the dialog's settings into the control as properties.
    void applyTo(ChartControl& chart) const;
    // Empty when the settings can be applied, else the reason shown to the user.
    QString validate() const;

public slots:
    void accept() override;

private:
    QLineEdit* title_;
    QLineEdit* subtitle_;
    QLineEdit* xLabel_;
    QLineEdit* yLabel_;
    QCheckBox* xManual_;
    QDoubleSpinBox* xMin_;
    QDoubleSpinBox* xMax_;
    QCheckBox* yManual_;
    QDoubleSpinBox* yMin_;
    QDoubleSpinBox* yMax_;
    QComboBox* grid_;
    bool smith_ = false;
};
