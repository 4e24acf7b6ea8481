#pragma once

#include "qtx2gui/platform/window/CCmdTarget.h"

#include <memory>
#include <string>
#include <vector>

class AppProfile;
class CDocTemplate;
class CDocument;
class CWnd;

// What the command line asks for: File New (no argument), open a file (a path), or nothing.
class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing };
    virtual ~CCommandLineInfo() = default;
    // One argument; `flag`: it began with "-" or "/" (which is removed). The base takes the
    // first plain argument as the file to open.
    virtual void ParseParam(const std::string& param, BOOL flag, BOOL last);
    int m_nShellCommand = FileNew;
    std::string m_strFileName;
};

// The application: the program's one CWinApp-derived object (constructed before the Qt
// application exists). AfxWinMain runs it: InitInstance, the event loop, ExitInstance.
// It handles File New (57600) and App Exit (57665) by default, at the end of the route.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const std::string& appName = std::string());
    ~CWinApp() override;

    virtual BOOL InitInstance() { return TRUE; }
    // Returns the exit code.
    virtual int ExitInstance();
    // The idle pass: updates every frame's bars. FALSE: no more idle work.
    virtual BOOL OnIdle(LONG count);
    // The event loop until the main window is destroyed; then ExitInstance.
    virtual int Run();

    void EnableControlContainer() {}
    // The profile root "Software\<company>\<application name>" of the registry store.
    void SetRegistryKey(const std::string& company);
    // Reads the recent-file list (at most `maxMRU` entries).
    void LoadStdProfileSettings(UINT maxMRU = 4);
    AppProfile& profile() const;
    int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) const;
    BOOL WriteProfileInt(const std::string& section, const std::string& entry, int value);
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = std::string()) const;
    BOOL WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);

    // The application owns its templates.
    void AddDocTemplate(CDocTemplate* docTemplate);
    int GetDocTemplateCount() const { return static_cast<int>(templates_.size()); }
    CDocTemplate* GetDocTemplate(int index) const;
    // Every open document of every template.
    std::vector<CDocument*> GetDocuments() const;

    // A new document of the first template.
    virtual void OnFileNew();
    // Opens the file as a document (an open document of that path is activated instead); null
    // when it is refused.
    virtual CDocument* OpenDocumentFile(const std::string& path);
    void AddToRecentFileList(const std::string& path);
    const std::vector<std::string>& GetRecentFileList() const { return recent_; }
    // SaveModified of every document; FALSE when one was cancelled.
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);

    // The arguments after the program name (AfxWinMain sets them); those after "--" are never flags.
    void SetCommandLine(std::vector<std::string> args) { args_ = std::move(args); }
    void ParseCommandLine(CCommandLineInfo& info) const;
    // File New, or open the file; FALSE when that failed (start-up then ends, without a message
    // of its own).
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    const std::string& appName() const { return appName_; }
    // Ends the event loop of Run (nothing when it does not run).
    void quitLoop();

    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1;  // SW_SHOWNORMAL

private:
    void saveRecentFiles();
    std::string appName_;
    std::unique_ptr<AppProfile> profile_;
    std::vector<CDocTemplate*> templates_;
    std::vector<std::string> args_;
    std::vector<std::string> recent_;
    UINT maxRecent_ = 4;
    bool running_ = false;
};

CWinApp* AfxGetApp();
// Runs the application object: a Qt application over argc and argv (Qt's options), the application's
// command line set to args (what ParseCommandLine reads), InitInstance (FALSE ends at once, with
// ExitInstance's code or 1 when that is 0), the event loop, ExitInstance; returns the exit code.
int AfxWinMain(int argc, char** argv, std::vector<std::string> args);
