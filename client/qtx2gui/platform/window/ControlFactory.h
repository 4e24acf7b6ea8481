#pragma once

#include <memory>

class CWnd;
class QWidget;

// The dynamic property that holds a widget's numeric control id in the dialog layouts
// (Qt Designer: a dynamic property "ctrlId" of type int on the widget).
inline constexpr const char* kCtrlIdProperty = "ctrlId";

// The window object that fits a widget's kind (edit, combo box, list box, button, static,
// list view, progress bar; a plain CWnd otherwise), attached to the widget.
std::unique_ptr<CWnd> createWindowObjectFor(QWidget* widget);
