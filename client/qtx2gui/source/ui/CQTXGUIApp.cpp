#include "qtx2gui/source/ui/CQTXGUIApp.h"

#include <QWidget>

#include <cstdio>
#include <csignal>
#include <vector>

#include "common/net/Socket.h"
#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CWaitCursor.h"
#include "qtx2gui/platform/window/MessageBox.h"
#include "qtx2gui/qtxcomm/QTXMngr.h"
#include "qtx2gui/source/docfmt/QTXContentFormat.h"
#include "qtx2gui/source/ui/CAboutDlg.h"
#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIDoc.h"
#include "qtx2gui/source/ui/FileNameUtil.h"
#include "qtx2gui/source/ui/ShellIds.h"
#include "qtx2gui/source/ui/ShellResources.h"
#include "qtx2gui/source/ui/qtxview/CChildFrame.h"
#include "qtx2gui/source/ui/qtxview/CQTXGUIView.h"

using namespace shell_ids;

namespace {

// The receiver's identity for the revision header of saved captures, from the connection manager.
class MngrCaptureHostInfo : public CaptureHostInfo {
public:
    bool isConnected() override { return QTXMngr::getInstance()->isConnected(); }
    MCT_Identity getHostIdentity() override { return QTXMngr::getInstance()->getHostIdentity()->identity; }
};

// A FILE the start refused: the program ends without a window, so one line on standard error says why.
void reportRefusedFile(const std::string& path)
{
    std::string why;
    if (CQTXGUIDoc::checkFirstLine(path, &why) != 4)
        why = "it cannot be opened as a document";
    std::fprintf(stderr, "qtx2gui: refused '%s': %s\n", path.c_str(), why.c_str());
}

}  // namespace

CQTXGUIApp::CQTXGUIApp() : CWinApp("QTX2_GUI")
{
    onCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    onCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    onCommand(ID_FILE_NEW_CTRL_N, [this] { OnFileNew(); });
    onCommand(ID_FILE_OPEN, [] {});
}

BOOL CQTXGUIApp::InitInstance()
{
    registerShellResources();
    AfxSetAppName("QTX2_GUI");
    EnableControlContainer();
    SetRegistryKey("Marn");
    LoadStdProfileSettings(4);
    winsockStartup();
    // A file-size limit (ulimit -f) reached while a capture is saved fails that write with EFBIG, which the
    // save reports and rolls back, instead of ending the program with a file cut mid-row.
    std::signal(SIGXFSZ, SIG_IGN);
    // The folders a save makes show the wait cursor (when the GUI thread makes them).
    setFileNameWaitCursorHook(waitCursorScope);
    static MngrCaptureHostInfo hostInfo;  // lives as long as the manager it reads
    setCaptureHostInfo(&hostInfo);
    AddDocTemplate(CMultiDocTemplate::create<CQTXGUIDoc, CChildFrame, CQTXGUIView>(IDR_QTX2GUITYPE));
    auto* p_frame = new CMainFrame;
    if (!p_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete p_frame;
        return FALSE;
    }
    m_pMainWnd = p_frame;
    AfxSetMainWnd(p_frame);
    // A first size that shows the table and the graphs whole; set before the first capture window
    // opens, which takes its size from the main window's client area.
    if (QWidget* p_window = p_frame->widget())
        p_window->resize(1100, 800);
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) {
        if (info.m_nShellCommand == CCommandLineInfo::FileOpen)
            reportRefusedFile(info.m_strFileName);
        return FALSE;
    }
    p_frame->ShowWindow(m_nCmdShow);
    p_frame->UpdateWindow();
    return TRUE;
}

int CQTXGUIApp::ExitInstance()
{
    winsockCleanup();
    return CWinApp::ExitInstance();
}

BOOL CQTXGUIApp::SaveAllModified()
{
    std::vector<CQTXGUIDoc*> captures;
    for (CDocument* p_doc : GetDocuments()) {
        if (auto* p_capture = dynamic_cast<CQTXGUIDoc*>(p_doc))
            captures.push_back(p_capture);
        else if (!p_doc->SaveModified())
            return FALSE;
    }
    return CQTXGUIDoc::passGate(captures) ? TRUE : FALSE;
}

void CQTXGUIApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}
