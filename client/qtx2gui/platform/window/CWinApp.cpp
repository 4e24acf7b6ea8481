/*
 * Carries one application object from start-up to exit code: its constructor makes it the object
 * AfxGetApp returns, AfxWinMain builds the QApplication around it, and Run holds the event loop.
 * Files to create or open go to the first document template added. Settings and the recent-file
 * list go through profile(), so SetRegistryKey has to come before LoadStdProfileSettings, or the
 * list is read from the default root.
 */
#include "qtx2gui/platform/window/CWinApp.h"

#include "qtx2gui/platform/window/CDocTemplate.h"
#include "qtx2gui/platform/window/CDocument.h"
#include "qtx2gui/platform/window/CFrameWnd.h"
#include "qtx2gui/platform/window/CView.h"
#include "qtx2gui/platform/window/MessageBox.h"

#include "qtx2gui/platform/registry/AppProfile.h"

#include <QApplication>

#include <algorithm>

namespace {

CWinApp*& theApp()
{
    static CWinApp* app = nullptr;
    return app;
}

const char* const kRecentSection = "Recent File List";

}  // namespace

CWinApp* AfxGetApp()
{
    return theApp();
}

// The base passes over flags. The first plain parameter wins because it changes m_nShellCommand:
// "a.txt" followed by "b.txt" leaves a.txt.
void CCommandLineInfo::ParseParam(const std::string& param, BOOL flag, BOOL)
{
    if (flag || m_nShellCommand == FileOpen)
        return;
    m_nShellCommand = FileOpen;
    m_strFileName = param;
}

CWinApp::CWinApp(const std::string& appName) : appName_(appName.empty() ? AfxGetAppName() : appName)
{
    theApp() = this;
    onCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    // Exit goes through the main window's own handling of WM_CLOSE; without a main window the
    // command has no effect.
    onCommand(ID_APP_EXIT, [this] {
        if (m_pMainWnd != nullptr)
            m_pMainWnd->PostMessage(WM_CLOSE);
    });
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* t : templates_)
        delete t;
    // A newer application object may have taken the place, and it must stay registered.
    if (theApp() == this)
        theApp() = nullptr;
}

int CWinApp::ExitInstance()
{
    return 0;
}

BOOL CWinApp::OnIdle(LONG)
{
    AfxRunIdleUpdate();
    return FALSE;
}

int CWinApp::Run()
{
    running_ = true;
    // The loop needs a main window with a live handle; without one, control goes straight to
    // ExitInstance.
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        QApplication::exec();
    running_ = false;
    const int code = ExitInstance();
    // The QApplication in AfxWinMain still exists here, which widgets awaiting deletion need.
    flushDeferredDeletes();
    return code;
}

void CWinApp::quitLoop()
{
    if (running_)
        QCoreApplication::exit(0);  // quit() would first ask the windows to close
}

void CWinApp::SetRegistryKey(const std::string& company)
{
    // A second call destroys the earlier profile, so a reference taken from profile() must not be
    // kept across it.
    profile_ = std::make_unique<AppProfile>(AppProfile::application().store(),
                                            "HKEY_CURRENT_USER\\Software\\" + company + "\\" + appName_);
}

AppProfile& CWinApp::profile() const
{
    return profile_ ? *profile_ : AppProfile::application();
}

int CWinApp::GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    return profile().getProfileInt(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    return profile().writeProfileInt(section, entry, value) ? TRUE : FALSE;
}

std::string CWinApp::GetProfileString(const std::string& section, const std::string& entry,
                                      const std::string& defaultValue) const
{
    return profile().getProfileString(section, entry, defaultValue);
}

BOOL CWinApp::WriteProfileString(const std::string& section, const std::string& entry,
                                 const std::string& value)
{
    return profile().writeProfileString(section, entry, value) ? TRUE : FALSE;
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU)
{
    maxRecent_ = maxMRU;
    recent_.clear();
    // Empty slots close up: with only File1 and File3 filled, the list has two entries.
    for (UINT i = 1; i <= maxMRU; ++i) {
        const std::string path = profile().getProfileString(kRecentSection, "File" + std::to_string(i));
        if (!path.empty())
            recent_.push_back(path);
    }
}

void CWinApp::AddToRecentFileList(const std::string& path)
{
    if (path.empty() || maxRecent_ == 0)
        return;
    // Removing the path first keeps it from being listed twice: adding c to a b c d gives c a b d,
    // while adding a new e with four slots drops d and gives e a b c.
    recent_.erase(std::remove(recent_.begin(), recent_.end(), path), recent_.end());
    recent_.insert(recent_.begin(), path);
    if (recent_.size() > maxRecent_)
        recent_.resize(maxRecent_);
    saveRecentFiles();
}

void CWinApp::saveRecentFiles()
{
    // Slots past the end of the list are deleted: with two paths and four slots, File3 and File4
    // go, so no dropped path returns at the next load.
    for (UINT i = 1; i <= maxRecent_; ++i) {
        const std::string key = "File" + std::to_string(i);
        if (i <= recent_.size())
            profile().writeProfileString(kRecentSection, key, recent_[i - 1]);
        else
            profile().deleteProfileValue(kRecentSection, key);
    }
}

// Add a template only once, because the destructor deletes each entry.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    if (docTemplate != nullptr)
        templates_.push_back(docTemplate);
}

CDocTemplate* CWinApp::GetDocTemplate(int index) const
{
    return index >= 0 && index < GetDocTemplateCount() ? templates_[static_cast<std::size_t>(index)]
                                                       : nullptr;
}

// The result is a copy, so a loop over it holds even if closing a document changes a template's
// own list.
std::vector<CDocument*> CWinApp::GetDocuments() const
{
    std::vector<CDocument*> all;
    for (CDocTemplate* t : templates_)
        all.insert(all.end(), t->GetDocuments().begin(), t->GetDocuments().end());
    return all;
}

void CWinApp::OnFileNew()
{
    if (!templates_.empty())
        templates_.front()->OpenDocumentFile(std::string());
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path)
{
    for (CDocument* d : GetDocuments()) {
        // Untitled documents are passed over, and paths match by exact text.
        if (!d->GetPathName().empty() && d->GetPathName() == path) {
            if (!d->GetViews().empty())
                if (auto* child = dynamic_cast<CMDIChildWnd*>(d->GetViews().front()->GetParentFrame()))
                    child->MDIActivate();
            return d;
        }
    }
    return templates_.empty() ? nullptr : templates_.front()->OpenDocumentFile(path);
}

BOOL CWinApp::SaveAllModified()
{
    // Stops at the first refusal; documents before it may have been saved already.
    for (CDocument* d : GetDocuments())
        if (!d->SaveModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL)
{
    for (CDocument* d : GetDocuments())
        d->OnCloseDocument();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args_.size(); ++i) {
        std::string arg = args_[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        // For the arguments -x -- -y, x is passed as a flag and -y as plain. A lone - is plain
        // too, and --x loses one dash and arrives as the flag -x.
        const bool flag = !optionsEnded && arg.size() > 1 && arg[0] == '-';  // "/" begins a path here
        if (flag)
            arg.erase(0, 1);
        info.ParseParam(arg, flag ? TRUE : FALSE, i + 1 == args_.size() ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew: {
        CmdRequest request;
        // The command route comes first, so a handler found there takes the place of the direct
        // call.
        if (!OnCmdMsg(ID_FILE_NEW, request))
            OnFileNew();
        // OnFileNew returns nothing, so the presence of a main window is what counts as success.
        return m_pMainWnd != nullptr ? TRUE : FALSE;
    }
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr ? TRUE : FALSE;
    default:
        return TRUE;
    }
}

int AfxWinMain(int argc, char** argv, std::vector<std::string> args)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    QApplication qapp(argc, argv);
    // Set before InitInstance, so that ParseCommandLine can already read the arguments there.
    app->SetCommandLine(std::move(args));
    if (!app->InitInstance()) {
        const int code = app->ExitInstance();
        flushDeferredDeletes();
        return code != 0 ? code : 1;  // a start-up that failed never ends as a success
    }
    return app->Run();
}
