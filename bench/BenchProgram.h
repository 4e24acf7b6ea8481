// What the benchmarks that run the program itself in their own process share: a scratch registry and
// instance folder with the dialogs answered, the event loop run for a while with its longest gap timed,
// and the program started against the stand-in host and connected.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "support/ReachabilityCheck.h"
#include "qtx2gui/platform/window/CCmdTarget.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "support/MessageBoxHooks.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"

#include "FreeRunSetup.h"

namespace benchprogram {

// The registry and the instance slots in a fresh folder under /tmp (named from prefix), every host
// reachable, every message box answered OK, and the offscreen platform unless another is set.
inline void useScratchSetup(const char* prefix)
{
    std::string dir = std::string("/tmp/") + prefix + "-XXXXXX";
    ::mkdtemp(dir.data());
    ::setenv("QTX2_REGISTRY", (dir + "/registry.reg").c_str(), 1);
    ::setenv("QTX2_INSTANCE_DIR", dir.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setReachabilityCheck([](const char*) { return 0; });
    setMessageBoxHook([](const MessageBoxRequest&) { return IDOK; });
}

// Runs the event loop for ms as the program's loop runs it, timing the gaps between the ticks of a 1 ms
// timer.
inline void pump(int ms, qint64& longestGap)
{
    QElapsedTimer tick;
    tick.start();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { longestGap = std::max(longestGap, tick.restart()); });
    timer.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program, its main frame and its capture document.
struct Program {
    std::unique_ptr<CQTXGUIApp> app;
    CMainFrame* p_frame = nullptr;
    CQTXGUIDoc* p_doc = nullptr;
};

// The program started with its registry seeded for a free run against the host on port (5 or 48 records,
// the display data rate given), its window at 1100 x 760, and connected with Connection > Open.
inline Program startConnectedProgram(int port, bool large, int dataRateMs)
{
    benchhost::seedFreeRun(port, large, dataRateMs);
    Program program;
    program.app = std::make_unique<CQTXGUIApp>();
    program.app->InitInstance();
    program.p_frame = static_cast<CMainFrame*>(program.app->m_pMainWnd);
    program.p_frame->widget()->resize(1100, 760);
    program.p_frame->OnConnectionOpen();
    program.p_doc = dynamic_cast<CQTXGUIDoc*>(program.app->GetDocuments().front());
    return program;
}

// Closes the program without asking to save its capture, deletes its windows and disconnects.
inline void closeProgram(Program& program)
{
    program.p_doc->SetModifiedFlag(FALSE);
    program.p_frame->DestroyWindow();
    QCoreApplication::processEvents();
    flushDeferredDeletes();
    program.app->m_pMainWnd = nullptr;
    program.app.reset();
    QTXMngr::getInstance()->disconnect();
}

}  // namespace benchprogram
