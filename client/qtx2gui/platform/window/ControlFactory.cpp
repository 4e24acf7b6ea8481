/*
 * Chooses a window object by the Qt class of a widget and attaches it to that widget before
 * handing it to the caller, who owns it. The class tests run in order and the first match wins; a
 * widget that matches none gets the generic control.
 */
#include "qtx2gui/platform/window/ControlFactory.h"

#include "qtx2gui/platform/window/CButton.h"
#include "qtx2gui/platform/window/CComboBox.h"
#include "qtx2gui/platform/window/CEdit.h"
#include "qtx2gui/platform/window/CListBox.h"
#include "qtx2gui/platform/window/CListCtrl.h"
#include "qtx2gui/platform/window/CProgressCtrl.h"
#include "qtx2gui/platform/window/CStatic.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>

namespace {

// A window object for a widget of no known kind: a control that only has text and state.
class CGenericControl : public CWnd {
public:
    // Marked as a control so that its notifications go to GetParent, as with the known kinds.
    CGenericControl() { setControl(true); }
};

}  // namespace

std::unique_ptr<CWnd> createWindowObjectFor(QWidget* widget)
{
    std::unique_ptr<CWnd> wnd;
    // Order matters: QPlainTextEdit, QListWidget and QTreeWidget all derive from QFrame, so the
    // QFrame test must stay behind them, or a list would become a CStatic. QLabel is caught by
    // that same test.
    if (qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QPlainTextEdit*>(widget) != nullptr)
        wnd = std::make_unique<CEdit>();
    else if (qobject_cast<QComboBox*>(widget) != nullptr)
        wnd = std::make_unique<CComboBox>();
    else if (qobject_cast<QListWidget*>(widget) != nullptr)
        wnd = std::make_unique<CListBox>();
    else if (qobject_cast<QTreeWidget*>(widget) != nullptr)
        wnd = std::make_unique<CListCtrl>();
    else if (qobject_cast<QAbstractButton*>(widget) != nullptr)
        wnd = std::make_unique<CButton>();
    else if (qobject_cast<QProgressBar*>(widget) != nullptr)
        wnd = std::make_unique<CProgressCtrl>();
    else if (qobject_cast<QFrame*>(widget) != nullptr || qobject_cast<QGroupBox*>(widget) != nullptr)
        wnd = std::make_unique<CStatic>();
    else
        wnd = std::make_unique<CGenericControl>();
    wnd->SubclassWidget(widget);
    return wnd;
}
