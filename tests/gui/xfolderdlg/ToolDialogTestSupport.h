#pragma once

// Shared by the tests of the tool dialogs and the folder picker: a registry file and a home
// folder of the test's own (documents below it), and ways to drive a modal dialog through its
// controls as a user would.

#include "gui/GuiTestSupport.h"
#include "qtxcomm/regopts/RegOptsTestUtil.h"

#include "qtx2gui/platform/window/CDialog.h"
#include "support/RecordsProfile.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

class ToolDialogTest : public ProfileTest {
protected:
    ToolDialogTest()
    {
        saveEnv("HOME", savedHome_);
        saveEnv("XDG_CONFIG_HOME", savedConfig_);
        home_ = dir_.path() + "/home";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(dir_.path() + "/config");
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    }
    ~ToolDialogTest() override
    {
        restoreEnv("HOME", savedHome_);
        restoreEnv("XDG_CONFIG_HOME", savedConfig_);
    }

    // Makes the folder (and its parents) below home; returns its path.
    std::string makeFolder(const std::string& relative)
    {
        const std::string path = home_ + "/" + relative;
        std::filesystem::create_directories(path);
        return path;
    }
    std::string makeFile(const std::string& relative)
    {
        const std::string path = home_ + "/" + relative;
        std::ofstream(path) << "x\n";
        return path;
    }

    // A profile on a store whose writes all fail (its folder is a file).
    void useFailingStore()
    {
        std::ofstream(dir_.file("not-a-folder")) << "x";
        failingStore_.emplace(dir_.file("not-a-folder") + "/registry.reg");
        failingProfile_.emplace(*failingStore_);
        recordsprofile::set(&*failingProfile_);
    }

    std::string home_;

private:
    static void saveEnv(const char* name, std::optional<std::string>& out)
    {
        if (const char* v = std::getenv(name))
            out = v;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> savedHome_;
    std::optional<std::string> savedConfig_;
    std::optional<RegistryStore> failingStore_;
    std::optional<AppProfile> failingProfile_;
};

// Runs the dialog modally; `steps` runs once the dialog shows. A dialog the steps leave open is
// cancelled, so a failing test never hangs.
inline INT_PTR runModal(CDialog& dialog, const std::function<void()>& steps)
{
    QTimer::singleShot(0, [&dialog, steps] {
        pumpEvents();  // the window becomes active
        steps();
        if (dialog.GetSafeHwnd() != nullptr && dialog.IsWindowVisible())
            dialog.EndDialog(-99);
    });
    return dialog.DoModal();
}

inline QWidget* item(CWnd& dialog, int id)
{
    CWnd* w = dialog.GetDlgItem(id);
    return w != nullptr ? w->widget() : nullptr;
}

// A click on the button as the mouse gives it.
inline void click(CWnd& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(item(dialog, id));
    ASSERT_NE(button, nullptr) << "button " << id;
    button->click();
}

inline void sendKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// The edit field of an edit or editable combo box.
inline QLineEdit* lineEditOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->lineEdit();
    return nullptr;
}

// Replaces the text by typing: select all, then the keys of the text.
inline void typeText(CWnd& dialog, int id, const std::string& text)
{
    QLineEdit* e = lineEditOf(item(dialog, id));
    ASSERT_NE(e, nullptr) << "edit " << id;
    e->selectAll();
    sendKey(e, Qt::Key_Delete);
    for (QChar c : QString::fromStdString(text))
        sendKey(e, 0, QString(c));
}

inline void pressEnter(CWnd& dialog, int id)
{
    QWidget* w = item(dialog, id);
    if (QLineEdit* e = lineEditOf(w))
        w = e;
    sendKey(w, Qt::Key_Return);
}

inline void pressEscape(CWnd& dialog)
{
    sendKey(dialog.widget(), Qt::Key_Escape);
}

// Grabs the window into gui-review/<name>.png.
inline void saveReview(CWnd& dialog, const std::string& name)
{
    if (QWidget* w = dialog.widget())
        w->grab().save(QString::fromStdString(reviewImagePath(name + ".png")));
}
