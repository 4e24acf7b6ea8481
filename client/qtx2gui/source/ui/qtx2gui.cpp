// The program: one application object, run by the window layer once the command line is read.
#include "qtx2gui/source/ui/CQTXGUIApp.h"
#include "qtx2gui/source/ui/ProgramMain.h"

int main(int argc, char** argv)
{
    CQTXGUIApp app;
    return runProgram(argc, argv);
}
