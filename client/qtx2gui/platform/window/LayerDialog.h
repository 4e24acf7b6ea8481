#pragma once

#include <QDialog>

class CWnd;

// The widget of every dialog, page and sheet. The dialog's own ends (Escape, the close button,
// Enter on a default button) become WM_COMMAND IDCANCEL / IDOK to the window object, which
// decides; a page inside a sheet leaves those keys to the sheet.
class LayerDialog : public QDialog {
public:
    LayerDialog(CWnd* owner, QWidget* parent, bool child);

    void reject() override;
    void accept() override;
    // Ends the widget's own modal state without going through the window object.
    void finish(int result) { QDialog::done(result); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CWnd* owner_;
};
