/*
 * Sorts the process arguments into three groups: the program's own switches, options for Qt, and
 * operands. It then acts on the result. parseProgramCommandLine has no side effects: it records an
 * action, and runProgram does the printing and picks the exit status. Only a command line that
 * parses cleanly and names or finds a display reaches AfxWinMain, with a rebuilt argument vector
 * for Qt and a separate list for the application. The option table drives the parsing, while the
 * usage text repeats its names by hand, so the two change together.
 */
#include "qtx2gui/source/ui/ProgramMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qtx2gui/platform/window/CWinApp.h"
#include "qtx2gui/source/regopts/ProgramIdentity.h"

namespace {

// The options Qt's application takes (Qt 6: QGuiApplication, QApplication and the X11 platform's). Qt
// reads each with one dash or two; the X11 ones only when it runs on X11, so they are taken here whatever
// the platform and left unread elsewhere.
// How an option takes its value: none (-reverse), the next argument (-session ID), either the next argument
// or after "=" (-style NAME, -style=NAME), after "=" only (-qmljsdebugger=...).
enum class QtForm { e_flag, e_value, e_valueOrEquals, e_equalsOnly };

// One accepted option. The name is stored without dashes, because the parser strips one or two of
// them before the lookup.
struct QtOption {
    const char* name;
    QtForm form;
};

constexpr QtOption QT_OPTIONS[] = {
    {"platform", QtForm::e_value},
    {"platformpluginpath", QtForm::e_value},
    {"platformtheme", QtForm::e_value},
    {"plugin", QtForm::e_value},
    {"qwindowgeometry", QtForm::e_value},
    {"qwindowtitle", QtForm::e_value},
    {"qwindowicon", QtForm::e_value},
    {"session", QtForm::e_value},
    {"style", QtForm::e_valueOrEquals},
    {"stylesheet", QtForm::e_valueOrEquals},
    {"reverse", QtForm::e_flag},
    {"widgetcount", QtForm::e_flag},
    {"testability", QtForm::e_flag},
    {"qmljsdebugger", QtForm::e_equalsOnly},
    {"display", QtForm::e_value},
    {"geometry", QtForm::e_value},
    {"title", QtForm::e_value},
    {"icon", QtForm::e_value},
    {"name", QtForm::e_value},
    {"visual", QtForm::e_value},
    {"nograb", QtForm::e_flag},
    {"dograb", QtForm::e_flag},
};

// Compares whole names, case included, so abbreviations such as "plat" find nothing. The result
// points into the constant table, needs no release, and is null for an unknown name.
const QtOption* findQtOption(const std::string& name)
{
    for (const QtOption& option : QT_OPTIONS)
        if (name == option.name)
            return &option;
    return nullptr;
}

// An environment variable set to an empty string counts as not set, so DISPLAY= is treated like no
// DISPLAY at all.
bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

ProgramCommandLine parseProgramCommandLine(const std::vector<std::string>& args)
{
    ProgramCommandLine line;
    // A process can be started with an empty argument vector. The fallback name keeps qtArgs at
    // one entry or more, so Qt's options start at index 1.
    line.qtArgs.push_back(args.empty() ? std::string("qtx2gui") : args.front());
    // Returns a copy of the result gathered so far with the action and reason filled in, so a
    // caller can write "return refuse(...)" and stop at the first error.
    const auto refuse = [&line](std::string why) {
        line.action = ProgramCommandLine::e_refuse;
        line.error = std::move(why);
        return line;
    };
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument are operands, since both are shorter than two
        // characters. Once "--" has been seen, everything is an operand, a second "--" included.
        // Before that, options and operands may be mixed in any order.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only these exact spellings match. "-help" with one dash falls through to the table
        // lookup and is refused as unknown.
        if (arg == "--help" || arg == "-h") {
            line.action = ProgramCommandLine::e_help;
            return line;
        }
        if (arg == "--version") {
            line.action = ProgramCommandLine::e_version;
            return line;
        }
        // Strips the dashes and cuts the value off for the lookup only: "--style=fusion" becomes
        // "style=fusion", the '=' is found at 5, and the name is "style". The untouched argument
        // is what goes to Qt.
        std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
        const std::size_t equals = name.find('=');
        const bool hasEquals = equals != std::string::npos;
        if (hasEquals)
            name.erase(equals);
        const QtOption* p_option = findQtOption(name);
        // The spelling must match the option's form. "-style=fusion" passes, "-platform=xcb" is
        // refused because platform takes its value as the next argument, and a bare
        // "-qmljsdebugger" is refused because it needs the '='.
        const bool formFits = p_option != nullptr && (hasEquals ? p_option->form == QtForm::e_valueOrEquals ||
                                                                      p_option->form == QtForm::e_equalsOnly
                                                                : p_option->form != QtForm::e_equalsOnly);
        if (!formFits)
            return refuse("unknown option '" + arg + "'");
        line.qtArgs.push_back(arg);
        // The next argument is taken as the value whatever it looks like: in "-title --help" the
        // title is "--help" and no help is printed. Advancing i here keeps the loop from reading
        // the value again as an option or operand.
        if (!hasEquals && p_option->form != QtForm::e_flag) {
            if (i + 1 == args.size())
                return refuse("option '" + arg + "' needs a value");
            line.qtArgs.push_back(args[++i]);
        }
        // Remembered so that runProgram does not demand an environment variable when the display
        // was chosen by option.
        if (name == "platform" || name == "display")
            line.namesDisplay = true;
    }
    return line;
}

// The option names and exit statuses here are plain text: a change to QT_OPTIONS or to the returns
// in runProgram has to be repeated in it.
std::string programUsage()
{
    return "usage: qtx2gui [QT-OPTION...] [--] [FILE]\n"
           "       qtx2gui --help | --version\n"
           "The desktop client of the QTX2 RF measurement instrument. Without FILE it opens one empty\n"
           "capture document. FILE is judged by its first line alone, and its data are never read: a first\n"
           "line holding \"Time (uSecs)\" (a time-domain capture this program saved), \"Frequency (Hz)\" or\n"
           "\"document contents\" opens one empty capture document under the file's title. Any other file,\n"
           "the tracking and sweep captures this program saves among them (they begin with their revision\n"
           "header), and a file that cannot be read are refused: the program prints why on standard error\n"
           "and exits with status 1.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the program's name and version and exit\n"
           "  --         end of the options: what follows is FILE, even when it begins with '-'\n"
           "\n"
           "Qt's options go to Qt (with one dash or two): -platform NAME, -platformpluginpath PATH,\n"
           "-platformtheme NAME, -plugin NAME, -qwindowgeometry GEOMETRY, -qwindowtitle TITLE,\n"
           "-qwindowicon FILE, -session ID, -style NAME (or -style=NAME), -stylesheet FILE (or\n"
           "-stylesheet=FILE), -reverse, -widgetcount, -testability, -qmljsdebugger=..., and on X11\n"
           "-display DISPLAY, -geometry GEOMETRY, -title TITLE, -icon FILE, -name NAME, -visual ID, -nograb,\n"
           "-dograb. Any other option is refused.\n"
           "\n"
           "Environment:\n"
           "  QTX2_REGISTRY      the file that keeps the options (default $XDG_CONFIG_HOME/qtx2gui/registry.reg)\n"
           "  XDG_CONFIG_HOME    the configuration folder (default ~/.config); serial port names COMn resolve\n"
           "                     through the links in its qtx2gui/ports/ folder, else to /dev/ttyS(n-1)\n"
           "  QTX2_INSTANCE_DIR  the folder of the instance lock files (default $XDG_RUNTIME_DIR/qtx2gui)\n"
           "  QTX_TRACE          set to anything but 0: a Release build prints its trace lines on standard\n"
           "                     error (a Debug build always does)\n"
           "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM  the display the windows go to\n"
           "\n"
           "Exit status: 0 when the program ends normally and after --help or --version; 1 when start-up\n"
           "fails (no display, FILE refused); 2 for a refused option.\n";
}

int runProgram(int argc, char** argv)
{
    const ProgramCommandLine line = parseProgramCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.action) {
    case ProgramCommandLine::e_help:
        std::fputs(programUsage().c_str(), stdout);
        return 0;
    case ProgramCommandLine::e_version:
        std::printf("%s %d.%d (build %ld)\n", program_identity::NAME, program_identity::VERSION_MAJOR,
                    program_identity::VERSION_MINOR, program_identity::BUILD);
        return 0;
    case ProgramCommandLine::e_refuse:
        std::fprintf(stderr, "qtx2gui: %s (run 'qtx2gui --help' for the usage)\n", line.error.c_str());
        return 2;
    case ProgramCommandLine::e_run:
        break;
    }
    // Without a display Qt's platform start-up aborts the process; say what is missing instead.
    if (!line.namesDisplay && !isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        // Reached when neither an option nor one of the three variables names a display.
        // "-platform offscreen" therefore starts with none of them set.
        std::fprintf(stderr, "qtx2gui: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a "
                             "desktop session, or under xvfb-run)\n");
        return 1;
    }
    // Qt's application keeps the argument vector it was given for its whole life.
    std::vector<std::string> qtArgs = line.qtArgs;
    // The pointers refer to the characters inside qtArgs, so that vector must not grow or be
    // changed after this loop. Both are locals of this function and so outlive the AfxWinMain
    // call.
    std::vector<char*> qtArgv;
    for (std::string& arg : qtArgs)
        qtArgv.push_back(arg.data());
    // Like the argv of main, the vector ends in a null pointer, which the count below leaves out:
    // two arguments give three pointers and a count of 2.
    qtArgv.push_back(nullptr);
    const int qtArgc = static_cast<int>(qtArgs.size());
    // The application reads its operands after "--", so that a FILE beginning with '-' stays a file.
    std::vector<std::string> appArgs;
    // With no operand the list stays empty, without a lone "--". With the operand "-a.csv" it
    // becomes "--", "-a.csv".
    if (!line.operands.empty()) {
        appArgs.push_back("--");
        appArgs.insert(appArgs.end(), line.operands.begin(), line.operands.end());
    }
    return AfxWinMain(qtArgc, qtArgv.data(), std::move(appArgs));
}
