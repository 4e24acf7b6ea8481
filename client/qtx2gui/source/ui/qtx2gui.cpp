// The program: one application object, run by the window layer.
#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"

int main(int argc, char** argv)
{
    CQTXGUIApp app;
    return AfxWinMain(argc, argv);
}
