#pragma once

// Shared by the GUI test programs: one QApplication on the offscreen platform (or the one that
// QTX_TEST_QPA_PLATFORM names) for the whole run, event pumping, and recorders for the message-box, beep and
// file-dialog hooks.

#include "qtx2gui/platform/window/CFileDialog.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "support/MessageBoxHooks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The offscreen platform, unless the run asks for a window system (tests of activation and focus run
        // on a private X server, run_on_xvfb.sh).
        const QByteArray platform = qgetenv("QTX_TEST_QPA_PLATFORM");
        qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = QDir::tempPath() + QStringLiteral("/qtx-gui-tests-runtime");
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        }
        // The offscreen platform warns that it cannot pass size hints to a window system.
        previousHandler_ = qInstallMessageHandler(&QtAppEnvironment::filter);
        static int argc = 1;
        static char arg0[] = "gui_tests";
        static char* argv[] = {arg0, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete app_;
        app_ = nullptr;
    }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(QLatin1String("propagateSizeHints")))
            return;
        if (previousHandler_ != nullptr)
            previousHandler_(type, context, message);
    }
    static inline QtMessageHandler previousHandler_ = nullptr;
    QApplication* app_ = nullptr;
};

inline ::testing::Environment* const qtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Delivers what is queued (posted messages, deferred deletes) as an idle event loop would.
inline void pumpEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop until `done` holds; false when it did not within a generous limit.
inline bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Answers message boxes from a queue of results (IDOK when empty) and records each request.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        previous_ = setMessageBoxHook([this](const MessageBoxRequest& r) {
            requests.push_back(r);
            if (onShow)
                onShow(r);
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    ~MessageBoxRecorder() { setMessageBoxHook(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const auto& r : requests)
            out.push_back(r.text);
        return out;
    }

    std::vector<MessageBoxRequest> requests;
    std::deque<int> answers;
    std::function<void(const MessageBoxRequest&)> onShow;

private:
    MessageBoxHook previous_;
};

class BeepRecorder {
public:
    BeepRecorder()
    {
        previous_ = setMessageBeepHook([this](UINT type) { beeps.push_back(type); });
    }
    ~BeepRecorder() { setMessageBeepHook(previous_); }
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    std::vector<UINT> beeps;

private:
    MessageBeepHook previous_;
};

// The folder for review images: beside the test program's working folder.
inline std::string reviewImagePath(const std::string& name)
{
    QDir().mkpath(QStringLiteral("gui-review"));
    return "gui-review/" + name;
}
