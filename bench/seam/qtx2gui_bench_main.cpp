// qtx2gui as the eight-programs benchmark runs it: the program's own start-up and command line, with the
// benchmark's measuring seam opened once the main window shows. Built with the benchmarks only, never
// installed.
#include "BenchSeam.h"

#include "qtx2gui/source/ui/CMainFrame.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/ProgramMain.h"

namespace {

class BenchApp : public CQTXGUIApp {
public:
    BOOL InitInstance() override
    {
        if (!CQTXGUIApp::InitInstance())
            return FALSE;
        bench_seam::attachIfAsked(dynamic_cast<CMainFrame*>(m_pMainWnd));
        return TRUE;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    BenchApp app;
    return runProgram(argc, argv);
}
