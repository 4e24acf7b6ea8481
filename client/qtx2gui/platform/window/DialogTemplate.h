#pragma once

#include "qtx2gui/platform/window/WinTypes.h"

#include <string>
#include <type_traits>

class QWidget;

// Dialog layouts by template id. A layout fills an empty dialog widget with its controls;
// every control carries its numeric id in the dynamic property "ctrlId" (int), by which the
// window layer finds it. Layouts are Qt Designer files compiled with uic:
//
//     #include "ui_MsgBoxDlg.h"
//     QTX_DIALOG_TEMPLATE(171, Ui::MsgBoxDlg)
//
// placed in the .cpp of the dialog class that uses the template (so that it is linked with it),
// or a function that builds the controls in code.

using DialogBuilder = void (*)(QWidget* dialog);
void RegisterDialogTemplate(UINT id, DialogBuilder builder);
// Fills `dialog` with the layout; FALSE when the id has none (the dialog stays empty).
BOOL BuildDialogTemplate(UINT id, QWidget* dialog);

struct DialogTemplateInfo {
    std::string caption;  // the layout's window title
    int width = 0;  // its size in pixels
    int height = 0;
};
// Caption and size of a layout without creating a window for it (empty for an unknown id).
DialogTemplateInfo GetDialogTemplateInfo(UINT id);

namespace dialog_template_detail {
template <class U, class R>
R* setupArgument(void (U::*)(R*));
template <class Ui>
void build(QWidget* dialog)
{
    using Root = std::remove_pointer_t<decltype(setupArgument(&Ui::setupUi))>;
    Ui ui;
    ui.setupUi(static_cast<Root*>(dialog));  // the layer's dialog widgets are QDialogs
}
struct Registrar {
    Registrar(UINT id, DialogBuilder builder) { RegisterDialogTemplate(id, builder); }
};
}  // namespace dialog_template_detail

#define QTX_DIALOG_TEMPLATE_CAT2(a, b) a##b
#define QTX_DIALOG_TEMPLATE_CAT(a, b) QTX_DIALOG_TEMPLATE_CAT2(a, b)
#define QTX_DIALOG_TEMPLATE(id, UiClass)                                                                    \
    static const ::dialog_template_detail::Registrar QTX_DIALOG_TEMPLATE_CAT(qtxDialogTemplate_, __LINE__)( \
        (id), &::dialog_template_detail::build<UiClass>);
