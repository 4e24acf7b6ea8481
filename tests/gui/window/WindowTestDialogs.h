/*
 * Records window traffic so that tests can compare it with what they sent. Both window classes
 * override WindowProc, note the message first and then pass it to the base class, so recording
 * does not change how it is handled. The dialog gets its controls from buildTestControls, which it
 * registers under its template number, and offers callbacks for acting during initialisation or on
 * a command.
 */
#pragma once

// Small windows the window-layer tests drive: a plain window that records what it receives,
// and a dialog with one control of each kind.

#include "qtx2gui/platform/window/CDialog.h"
#include "qtx2gui/platform/window/ControlFactory.h"
#include "qtx2gui/platform/window/DialogTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <tuple>
#include <vector>

// One message as it arrived. The comparison covers all three values, so a test can check a whole
// sequence by comparing vectors.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received& o) const
    {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// A top-level window that logs every message above WM_USER and every WM_COMMAND.
class RecordingWindow : public CWnd {
public:
    RecordingWindow() { attach(new QWidget); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range starts at WM_USER itself. WM_COMMAND lies below it and is let in by name.
        if (message >= WM_USER || message == WM_COMMAND)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Received> received;
};

enum TestIds : int {
    IDC_TEST_EDIT = 100,
    IDC_TEST_COMBO = 101,
    IDC_TEST_LIST = 102,
    IDC_TEST_BUTTON = 103,
    IDC_TEST_CHECK = 104,
    IDC_TEST_LISTVIEW = 105,
};
inline constexpr UINT IDD_TEST_CONTROLS = 9001;

// Fills the dialog with plain Qt widgets. The parent d owns them, so nothing here is deleted by
// hand. The kCtrlIdProperty value ties each widget to its control id; a control added without it
// would have no id.
inline void buildTestControls(QWidget* d)
{
    d->setWindowTitle(QStringLiteral("Controls"));
    d->resize(320, 260);
    auto* edit = new QLineEdit(d);
    edit->setGeometry(10, 10, 120, 24);
    edit->setProperty(kCtrlIdProperty, IDC_TEST_EDIT);
    auto* combo = new QComboBox(d);
    combo->setGeometry(10, 40, 120, 24);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    combo->setProperty(kCtrlIdProperty, IDC_TEST_COMBO);
    auto* list = new QListWidget(d);
    list->setGeometry(10, 70, 120, 80);
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list->setProperty(kCtrlIdProperty, IDC_TEST_LIST);
    auto* button = new QPushButton(QStringLiteral("Push"), d);
    button->setGeometry(140, 10, 80, 24);
    button->setProperty(kCtrlIdProperty, IDC_TEST_BUTTON);
    auto* check = new QCheckBox(QStringLiteral("Check"), d);
    check->setGeometry(140, 40, 80, 24);
    check->setProperty(kCtrlIdProperty, IDC_TEST_CHECK);
    auto* view = new QTreeWidget(d);
    view->setGeometry(140, 70, 170, 120);
    view->setProperty(kCtrlIdProperty, IDC_TEST_LISTVIEW);
    auto* ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setGeometry(140, 220, 80, 24);
    // The standard id, not one of TestIds, so that the button counts as the dialog's OK.
    ok->setProperty(kCtrlIdProperty, IDOK);
}

// A dialog over the controls above that logs the commands and notifications it receives.
class ControlsDialog : public CDialog {
public:
    explicit ControlsDialog(CWnd* parent = nullptr) : CDialog(IDD_TEST_CONTROLS, parent)
    {
        // The base constructor only receives the number, so registering in the body is early
        // enough as long as it happens before the dialog is opened. Each further dialog registers
        // the same function again.
        RegisterDialogTemplate(IDD_TEST_CONTROLS, &buildTestControls);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            // The low word is the control id and the high word the notification code: 0x00030065
            // is logged as (101, 3). The entry is added before the callback, which therefore finds
            // it at the back of commands and runs before the dialog's own handling.
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
            if (onCommandReceived)
                onCommandReceived(LOWORD(wParam), HIWORD(wParam));
        }
        if (message == WM_NOTIFY) {
            const auto* h = reinterpret_cast<const NMHDR*>(lParam);
            notifies.emplace_back(static_cast<int>(h->idFrom), h->code);
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    // Set it before the dialog is opened; an empty function is skipped.
    std::function<void()> onInit;
    std::function<void(int id, int code)> onCommandReceived;
    std::vector<std::pair<int, int>> commands;  // (control id, notification code)
    std::vector<std::pair<int, int>> notifies;  // (control id, WM_NOTIFY code)

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so onInit can change what its initialisation has set.
        CDialog::OnInitDialog();
        if (onInit)
            onInit();
        return TRUE;
    }
};
