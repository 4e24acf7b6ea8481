// The application: start-up by the command line, new documents and their titles, the menus
// and caption of the main frame as document windows come and go, and the recent-file list
// across a restart.

#include "gui/window/ShellTestSupport.h"

#include "qtx2gui/platform/registry/AppProfile.h"

#include <QMenuBar>
#include <QMainWindow>

namespace {

using namespace shelltest;

// Reads the titles from the Qt menu bar itself, with their & marks, and so checks what the user
// would see. The cast relies on the frame's widget being a QMainWindow.
std::vector<std::string> menuTitles(CFrameWnd* frame)
{
    std::vector<std::string> titles;
    auto* main = qobject_cast<QMainWindow*>(frame->widget());
    for (QAction* a : main->menuBar()->actions())
        titles.push_back(a->text().toStdString());
    return titles;
}

std::vector<std::string> documentTitles(const CWinApp& app)
{
    std::vector<std::string> titles;
    for (CDocument* d : app.GetDocuments())
        titles.push_back(d->GetTitle());
    return titles;
}

TEST(Application, StartsWithOneNewDocumentAndNumbersTheNextOnes)
{
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(std::vector<std::string>{"Capture CSV1"}, documentTitles(app));
    EXPECT_EQ(app.m_pMainWnd, AfxGetMainWnd());
    // A posted command waits in the queue and needs the pump; the sent one below has run by the
    // time SendMessage returns.
    app.frame()->PostMessage(WM_COMMAND, ID_FILE_NEW);  // the document's request for a new one
    pumpEvents();
    app.frame()->SendMessage(WM_COMMAND, ID_NEW_CTRL_N);
    EXPECT_EQ((std::vector<std::string>{"Capture CSV1", "Capture CSV2", "Capture CSV3"}),
              documentTitles(app));
    // A closed document's number is not given again.
    app.GetDocuments().back()->OnCloseDocument();
    pumpEvents();
    // Documents 1 and 2 are open and 3 is closed. The next title is still number 4, since the
    // count goes on rising.
    app.frame()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ((std::vector<std::string>{"Capture CSV1", "Capture CSV2", "Capture CSV4"}),
              documentTitles(app));
    std::string ext;
    ASSERT_TRUE(app.docTemplate()->GetDocString(ext, CDocTemplate::filterExt));
    EXPECT_EQ(".csv", ext);
}

TEST(Application, CommandLineCases)
{
    // Arguments of one start, whether it should succeed, and the titles expected afterwards.
    struct Case {
        std::vector<std::string> args;
        bool started;
        std::vector<std::string> titles;
    };
    // No argument makes a new document. An argument with a dash, like -x, is passed over as a
    // flag, but after -- even -dash.csv is a file name. Titles lose the directory and the
    // extension: /data/run7.csv becomes run7. The last path is turned down by TestDoc.
    const Case cases[] = {
        {{}, true, {"Capture CSV1"}},
        {{"/data/run7.csv"}, true, {"run7"}},
        {{"-x", "/data/other"}, true, {"other"}},
        {{"--", "-dash.csv"}, true, {"-dash"}},
        {{"/data/refused.csv"}, false, {}},
    };
    for (const Case& c : cases) {
        // Declared before the application, so it outlives it and still catches boxes raised while
        // the application shuts down.
        MessageBoxRecorder boxes;
        TestApp app;
        app.SetCommandLine(c.args);
        EXPECT_EQ(c.started, app.InitInstance() != FALSE) << (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(c.titles, documentTitles(app));
        EXPECT_TRUE(boxes.requests.empty()) << "a failed start shows no message of its own";
        if (!c.args.empty() && c.started) {
            auto* doc = static_cast<TestDoc*>(app.GetDocuments().front());
            // The path must reach the document exactly as it was given, extension and directory
            // included.
            EXPECT_EQ(c.args.back(), doc->openedPath);
            EXPECT_EQ(c.args.back(), doc->GetPathName());
        }
    }
    pumpEvents();
    // Covers the refused document as well: it was created before it was asked to open the file,
    // and must not be left behind.
    EXPECT_EQ(0, TestDoc::alive);
}

TEST(Application, MenuAndCaptionFollowTheDocumentWindows)
{
    TestApp app;
    // An unknown flag must not stop start-up or count as a file, so the shell command stays
    // FileNew.
    app.SetCommandLine({"-nothing"});
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(CCommandLineInfo::FileNew, info.m_nShellCommand);
    ASSERT_TRUE(app.InitInstance());
    CMDIFrameWnd* frame = app.frame();
    EXPECT_EQ((std::vector<std::string>{"&File", "&Mode", "&Window"}), menuTitles(frame));
    EXPECT_EQ("QTX2_GUI - Capture CSV1", frame->GetWindowText());
    // Closes the only document, so the frame goes back to its own four menus and to a caption
    // without a document title.
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    pumpEvents();
    EXPECT_EQ((std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}), menuTitles(frame));
    EXPECT_EQ("QTX2_GUI", frame->GetWindowText());
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ((std::vector<std::string>{"&File", "&Mode", "&Window"}), menuTitles(frame));
    EXPECT_EQ("QTX2_GUI - Capture CSV2", frame->GetWindowText());
}

TEST(Application, KeepsFourRecentFilesAcrossARestart)
{
    registryFile();
    // The tests of one program share one registry file, so entries left by an earlier start have
    // to go before the list is compared.
    AppProfile::application().store().deleteKey(AppProfile::application().sectionKey("Recent File List"));
    {
        TestApp app;
        ASSERT_TRUE(app.InitInstance());
        // Five files go into a list of four: the newest comes first and /d/a.csv drops out.
        for (const char* path : {"/d/a.csv", "/d/b.csv", "/d/c.csv", "/d/d.csv", "/d/e.csv"})
            ASSERT_NE(nullptr, app.OpenDocumentFile(path));
        EXPECT_EQ((std::vector<std::string>{"/d/e.csv", "/d/d.csv", "/d/c.csv", "/d/b.csv"}),
                  app.GetRecentFileList());
        // Opening an open file shows its window; opened again after closing, it moves up.
        CDocument* c = app.OpenDocumentFile("/d/c.csv");
        // One document from start-up and five files make six; opening /d/c.csv a second time added
        // none.
        EXPECT_EQ(app.GetDocuments().size(), 6u);
        c->OnCloseDocument();
        pumpEvents();
        ASSERT_NE(nullptr, app.OpenDocumentFile("/d/c.csv"));
        // A path set without the list leaves it alone.
        app.GetDocuments().front()->SetPathName("/d/autosave/run1", FALSE);
        EXPECT_EQ((std::vector<std::string>{"/d/c.csv", "/d/e.csv", "/d/d.csv", "/d/b.csv"}),
                  app.GetRecentFileList());
    }
    // The first application has ended with its block, so the list can only come from the store.
    // Start-up is not run here, just the two calls that read the profile.
    TestApp restarted;
    restarted.SetRegistryKey("Marn");
    restarted.LoadStdProfileSettings(4);
    EXPECT_EQ((std::vector<std::string>{"/d/c.csv", "/d/e.csv", "/d/d.csv", "/d/b.csv"}),
              restarted.GetRecentFileList());
    // Reads the same store through the full key path, which shows where the list lies. File1 is
    // the newest entry; there is no File5, as the list ends at four.
    AppProfile profile(AppProfile::application().store(), "HKEY_CURRENT_USER\\Software\\Marn\\QTX2_GUI");
    EXPECT_EQ("/d/c.csv", profile.getProfileString("Recent File List", "File1"));
    EXPECT_EQ("", profile.getProfileString("Recent File List", "File5"));
}

}  // namespace
