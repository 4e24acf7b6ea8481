#include "qtx2gui/platform/chart/ChartControl.h"

#include "qtx2gui/platform/chart/ChartApi.h"
#include "qtx2gui/platform/chart/ChartCustomizeDialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Key flags as the control reports them: set while a key repeats.
constexpr int KEY_FLAG_REPEAT = 0x4000;

}  // namespace

ChartControl::ChartControl(int objectType, int controlId, QWidget* parent, Notify notify)
    : QWidget(parent), model_(objectType), controlId_(controlId), notify_(std::move(notify))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Not marked opaque although it paints every pixel: a window that a control covers must still get
    // its paint when it is invalidated, as the views do their drawing (the graph's re-plot) from it.
}

ChartControl::~ChartControl() = default;

void ChartControl::refresh()
{
    geometry_.reset();
    update();
}

bool ChartControl::customize()
{
    HandlerGuard running(this);
    QPointer<ChartControl> self(this);
    // A child of the top-level window, not of the control: what deletes a window deletes its dialogs
    // too, and the dialog's own loop copes with that (a dialog on the stack would not).
    QPointer<ChartCustomizeDialog> dialog = new ChartCustomizeDialog(window());
    dialog->loadFrom(*this);
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog && self && !discarded_;
    if (accepted) {
        dialog->applyTo(*this);
        refresh();
    }
    delete dialog.data();
    return accepted;
}

void ChartControl::discard()
{
    discarded_ = true;
    hide();
    setParent(nullptr);
    if (handlers_ == 0)
        delete this;
}

ChartControl::HandlerGuard::HandlerGuard(ChartControl* c) : control_(c)
{
    ++c->handlers_;
}

// The control is deleted later, from the event loop: Qt itself still refers to it while the event that
// ran the handler is being delivered.
ChartControl::HandlerGuard::~HandlerGuard()
{
    if (control_ && --control_->handlers_ == 0 && control_->discarded_)
        control_->deleteLater();
}

const ChartGeometry& ChartControl::geometryNow() const
{
    if (!geometry_ || geometryVersion_ != model_.version() || geometry_->size != size()) {
        geometry_ = ChartRenderer::layout(model_, size(), font());
        geometryVersion_ = model_.version();
    }
    return *geometry_;
}

bool ChartControl::pixelToData(QPoint px, double& x, double& y) const
{
    geometryNow().toData(QPointF(px), x, y);
    return true;
}

QPoint ChartControl::dataToPixel(double x, double y) const
{
    const QPointF p = geometryNow().toPixel(x, y);
    auto clampRound = [](double v) {
        if (!std::isfinite(v))
            return 0;
        return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
    };
    return QPoint(clampRound(p.x()), clampRound(p.y()));
}

bool ChartControl::loadBlock(std::span<const std::uint8_t> block)
{
    const bool ok = model_.loadBlock(block);
    geometry_.reset();
    return ok;
}

void ChartControl::paintTo(QPainter& p)
{
    renderer_.paint(p, model_, geometryNow(), font());
}

void ChartControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTo(p);
}

// The receiver may rebuild the chart, this control with it: the handler that sends holds a HandlerGuard,
// and the call runs on a copy of the callback, which the control's deletion would destroy.
void ChartControl::send(int code)
{
    if (discarded_ || !notify_)
        return;
    const Notify notify = notify_;
    notify(controlId_, code);
}

void ChartControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    model_.setCursorPos(pos.x(), pos.y());
    HandlerGuard running(this);
    send(e_chartNotifyMouseMove);
}

void ChartControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    model_.setCursorPos(pos.x(), pos.y());
    HandlerGuard running(this);
    QPointer<ChartControl> self(this);
    if (e->button() == Qt::RightButton)
        send(e_chartNotifyRightClick);
    if (self)
        QWidget::mousePressEvent(e);
}

void ChartControl::keyPressEvent(QKeyEvent* e)
{
    const int vk = virtualKey(e->key());
    if (vk == 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    model_.setKeyRecord(vk, std::max(1, e->count()), e->isAutoRepeat() ? KEY_FLAG_REPEAT : 0);
    HandlerGuard running(this);
    send(e_chartNotifyKeyDown);
}

// The right click is reported by mousePressEvent; the context-menu event must not reach the parent too.
void ChartControl::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}

void ChartControl::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange)
        geometry_.reset();
    QWidget::changeEvent(e);
}

int ChartControl::virtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 0x70 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}
