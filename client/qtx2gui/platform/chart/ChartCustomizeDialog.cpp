/*
 * Builds a modal form for a chart's titles, axis ranges and grid, and moves the settings between
 * its widgets and a chart control. The caller runs loadFrom, then exec, then applyTo if the result
 * is Accepted; applyTo does not redraw, so the caller must refresh the chart. validate stands
 * between the OK button and closing, so a manual range that is empty or reversed keeps the dialog
 * open. The flag smith_, set by loadFrom, switches the range settings off in the widgets, in
 * validate and in applyTo alike.
 */
#include "qtx2gui/platform/chart/ChartCustomizeDialog.h"

#include "qtx2gui/platform/chart/ChartControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

constexpr double RANGE_LIMIT = 1e12;

// A spin box clamps and rounds what setValue gives it, so Qt's defaults of 0 to 99.99 with two
// decimals would alter axis limits on loading. The wider range and six decimals set here replace
// them.
QDoubleSpinBox* numberBox(QWidget* parent, const char* name)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(-RANGE_LIMIT, RANGE_LIMIT);
    box->setDecimals(6);
    return box;
}

QLineEdit* textBox(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

ChartCustomizeDialog::ChartCustomizeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Customize Graph"));
    auto* layout = new QVBoxLayout(this);

    auto* texts = new QGroupBox(tr("Titles"), this);
    auto* textForm = new QFormLayout(texts);
    title_ = textBox(texts, "title");
    subtitle_ = textBox(texts, "subtitle");
    xLabel_ = textBox(texts, "xLabel");
    yLabel_ = textBox(texts, "yLabel");
    textForm->addRow(tr("Title:"), title_);
    textForm->addRow(tr("Subtitle:"), subtitle_);
    textForm->addRow(tr("X axis label:"), xLabel_);
    textForm->addRow(tr("Y axis label:"), yLabel_);
    layout->addWidget(texts);

    auto* axes = new QGroupBox(tr("Axes"), this);
    auto* axisForm = new QFormLayout(axes);
    xManual_ = new QCheckBox(tr("Manual x range"), axes);
    xManual_->setObjectName(QStringLiteral("xManual"));
    xMin_ = numberBox(axes, "xMin");
    xMax_ = numberBox(axes, "xMax");
    yManual_ = new QCheckBox(tr("Manual y range"), axes);
    yManual_->setObjectName(QStringLiteral("yManual"));
    yMin_ = numberBox(axes, "yMin");
    yMax_ = numberBox(axes, "yMax");
    axisForm->addRow(xManual_);
    axisForm->addRow(tr("X minimum:"), xMin_);
    axisForm->addRow(tr("X maximum:"), xMax_);
    axisForm->addRow(yManual_);
    axisForm->addRow(tr("Y minimum:"), yMin_);
    axisForm->addRow(tr("Y maximum:"), yMax_);
    // Each item carries its ChartCustom grid value as data, and loadFrom and applyTo go by that
    // data, not by the index, so the items can be reordered without changing what is stored.
    grid_ = new QComboBox(axes);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->addItem(tr("None"), ChartCustom::e_gridNone);
    grid_->addItem(tr("Horizontal"), ChartCustom::e_gridY);
    grid_->addItem(tr("Vertical"), ChartCustom::e_gridX);
    grid_->addItem(tr("Both"), ChartCustom::e_gridBoth);
    axisForm->addRow(tr("Grid:"), grid_);
    layout->addWidget(axes);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChartCustomizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ChartCustomizeDialog::reject);
    layout->addWidget(buttons);

    // A limit can be edited only when its axis is manual and the chart is not a Smith chart. The
    // lambda reads smith_ at each toggle, so it follows a later loadFrom.
    auto enableRanges = [this] {
        xMin_->setEnabled(!smith_ && xManual_->isChecked());
        xMax_->setEnabled(!smith_ && xManual_->isChecked());
        yMin_->setEnabled(!smith_ && yManual_->isChecked());
        yMax_->setEnabled(!smith_ && yManual_->isChecked());
    };
    connect(xManual_, &QCheckBox::toggled, this, enableRanges);
    connect(yManual_, &QCheckBox::toggled, this, enableRanges);
    // The toggled signal comes only with a change, so the initial unchecked state has to be
    // applied by hand.
    enableRanges();
}

void ChartCustomizeDialog::loadFrom(const ChartControl& chart)
{
    const ChartModel& m = chart.model();
    smith_ = m.isSmith();
    title_->setText(QString::fromStdString(m.props().getText(e_cpMainTitle)));
    subtitle_->setText(QString::fromStdString(m.props().getText(e_cpSubTitle)));
    xLabel_->setText(QString::fromStdString(m.props().getText(e_cpXAxisLabel)));
    yLabel_->setText(QString::fromStdString(m.props().getText(e_cpYAxisLabel)));
    const ChartRange x = m.xRange();
    // The left axis, the one whose scale control and limits this dialog edits.
    const ChartRange y = m.yRange(false);
    xMin_->setValue(x.min);
    xMax_->setValue(x.max);
    yMin_->setValue(y.min);
    yMax_->setValue(y.max);
    xManual_->setEnabled(!smith_);
    yManual_->setEnabled(!smith_);
    // Bit 1 makes the minimum manual and bit 2 the maximum; the box is checked only when both are
    // set. A control value of 1 or 2 therefore shows as unchecked.
    xManual_->setChecked((m.props().getInt(e_cpXScaleControl, 0) & 3) == 3);
    yManual_->setChecked((m.props().getInt(e_cpYScaleControl, 0) & 3) == 3);
    // Repeated here because setChecked emits nothing when the state stays the same, while smith_
    // may just have changed.
    xMin_->setEnabled(!smith_ && xManual_->isChecked());
    xMax_->setEnabled(!smith_ && xManual_->isChecked());
    yMin_->setEnabled(!smith_ && yManual_->isChecked());
    yMax_->setEnabled(!smith_ && yManual_->isChecked());
    grid_->setCurrentIndex(grid_->findData(m.custom().grid));
}

void ChartCustomizeDialog::applyTo(ChartControl& chart) const
{
    chart.setText(e_cpMainTitle, title_->text().toStdString());
    chart.setText(e_cpSubTitle, subtitle_->text().toStdString());
    chart.setText(e_cpXAxisLabel, xLabel_->text().toStdString());
    chart.setText(e_cpYAxisLabel, yLabel_->text().toStdString());
    if (!smith_) {
        // The scale control must be written before the limits: when an end turns manual, the model
        // overwrites its stored limit with the value shown at that moment. In the opposite order
        // the user's numbers would be lost. For an automatic axis 0 is written and the limits are
        // left alone.
        chart.setInt(e_cpXScaleControl, xManual_->isChecked() ? 3 : 0);
        if (xManual_->isChecked()) {
            chart.setDouble(e_cpXMin, xMin_->value());
            chart.setDouble(e_cpXMax, xMax_->value());
        }
        chart.setInt(e_cpYScaleControl, yManual_->isChecked() ? 3 : 0);
        if (yManual_->isChecked()) {
            chart.setDouble(e_cpYMin, yMin_->value());
            chart.setDouble(e_cpYMax, yMax_->value());
        }
    }
    // Starts from the chart's present ChartCustom, so that whatever it holds besides the grid is
    // written back unchanged.
    ChartCustom custom = chart.model().custom();
    custom.grid = grid_->currentData().toInt();
    chart.setCustom(custom);
}

QString ChartCustomizeDialog::validate() const
{
    // Equal limits are refused too: 5 to 5 fails because 5 is not above 5. The values of an
    // automatic axis are not checked, since applyTo does not write them.
    if (!smith_ && xManual_->isChecked() && !(xMax_->value() > xMin_->value()))
        return tr("The x maximum must be above the x minimum.");
    if (!smith_ && yManual_->isChecked() && !(yMax_->value() > yMin_->value()))
        return tr("The y maximum must be above the y minimum.");
    return {};
}

// Runs for the OK button. Returning without QDialog::accept keeps the dialog and its entries open
// for correction, so exec gives Accepted only after validate has passed.
void ChartCustomizeDialog::accept()
{
    const QString problem = validate();
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}
