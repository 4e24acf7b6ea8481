// The program: one application object, run by the window layer. The options that only print and end
// (--help, --version) and a wrong option are handled before the window layer starts, so that they need no
// display and open no window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/source/regopts/ProgramIdentity.h"
#include "qtx2gui/source/ui/CQTXGUIApp.h"

namespace {

void printUsage()
{
    std::printf(
        "usage: qtx2gui [FILE]\n"
        "       qtx2gui --help | --version\n"
        "The desktop client of the QTX2 RF measurement instrument. Without FILE it opens one empty capture\n"
        "document; FILE, a capture file (CSV) this program wrote, opens as an empty document under its title,\n"
        "and a file it does not recognise ends the program.\n"
        "\n"
        "  --help     print this text and exit\n"
        "  --version  print the program's name and version and exit\n"
        "\n"
        "Environment:\n"
        "  QTX2_REGISTRY      the file that keeps the options (default $XDG_CONFIG_HOME/qtx2gui/registry.reg)\n"
        "  XDG_CONFIG_HOME    the configuration folder (default ~/.config); serial port names COMn resolve\n"
        "                     through the links in its qtx2gui/ports/ folder, else to /dev/ttyS(n-1)\n"
        "  QTX2_INSTANCE_DIR  the folder of the instance lock files (default $XDG_RUNTIME_DIR/qtx2gui)\n"
        "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  the display the windows go to\n");
}

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            printUsage();
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %d.%d (build %ld)\n", program_identity::NAME, program_identity::VERSION_MAJOR,
                        program_identity::VERSION_MINOR, program_identity::BUILD);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "qtx2gui: unknown option '%s' (run 'qtx2gui --help' for the usage)\n", arg);
            return 2;
        }
    }
    // Without a display Qt's platform start-up aborts the process; say what is missing instead.
    if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "qtx2gui: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a "
                             "desktop session, or under xvfb-run)\n");
        return 1;
    }
    CQTXGUIApp app;
    return AfxWinMain(argc, argv);
}
