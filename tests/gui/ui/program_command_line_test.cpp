// The program's command line: which arguments go to Qt's application (each with its value), which are
// FILE, and which end the program before any window (--help, --version, a refused option).
#include <gtest/gtest.h>

#include "qtx2gui/source/ui/ProgramMain.h"

namespace {

using Args = std::vector<std::string>;

struct Case {
    Args args;  // after the program's name
    ProgramCommandLine::Action action;
    Args qtArgs;  // after the program's name
    Args operands;
    bool namesDisplay;
    std::string error;
};

TEST(ProgramCommandLine, QtOptionsGoToQtWithTheirValuesAndTheRestIsFile)
{
    using P = ProgramCommandLine;
    const Case cases[] = {
        {{}, P::e_run, {}, {}, false, ""},
        {{"run7.csv"}, P::e_run, {}, {"run7.csv"}, false, ""},
        // The options a session manager and X11 give a program, with the value as the next argument.
        {{"-session", "1a2b", "run7.csv"}, P::e_run, {"-session", "1a2b"}, {"run7.csv"}, false, ""},
        {{"-display", ":1", "-geometry", "800x600+0+0"},
         P::e_run,
         {"-display", ":1", "-geometry", "800x600+0+0"},
         {},
         true,
         ""},
        {{"--style", "fusion", "-style=windows", "-stylesheet=a.qss", "-reverse", "x.csv"},
         P::e_run,
         {"--style", "fusion", "-style=windows", "-stylesheet=a.qss", "-reverse"},
         {"x.csv"},
         false,
         ""},
        {{"-platform", "offscreen"}, P::e_run, {"-platform", "offscreen"}, {}, true, ""},
        {{"-qmljsdebugger=port:1", "-nograb"}, P::e_run, {"-qmljsdebugger=port:1", "-nograb"}, {}, false, ""},
        // A value is taken whatever it looks like, so "-title --help" names a title.
        {{"-title", "--help"}, P::e_run, {"-title", "--help"}, {}, false, ""},
        // "--" ends the options; "-" alone is a file name.
        {{"--", "-odd.csv", "--help"}, P::e_run, {}, {"-odd.csv", "--help"}, false, ""},
        {{"-"}, P::e_run, {}, {"-"}, false, ""},
        // The first of --help, --version and a refused option decides.
        {{"x.csv", "--version", "--help"}, P::e_version, {}, {"x.csv"}, false, ""},
        {{"-h", "-x"}, P::e_help, {}, {}, false, ""},
        {{"-x", "--help"}, P::e_refuse, {}, {}, false, "unknown option '-x'"},
        // Neither Qt's nor the program's: the X11 options Qt 6 no longer reads, a flag given a value, a
        // value-taking option without its value, and Qt's names with a wrong form.
        {{"-sync"}, P::e_refuse, {}, {}, false, "unknown option '-sync'"},
        {{"-reverse=1"}, P::e_refuse, {}, {}, false, "unknown option '-reverse=1'"},
        {{"-session=1a2b"}, P::e_refuse, {}, {}, false, "unknown option '-session=1a2b'"},
        {{"-qmljsdebugger"}, P::e_refuse, {}, {}, false, "unknown option '-qmljsdebugger'"},
        {{"---style", "x"}, P::e_refuse, {}, {}, false, "unknown option '---style'"},
        {{"x.csv", "-style"}, P::e_refuse, {"-style"}, {"x.csv"}, false, "option '-style' needs a value"},
    };
    for (const Case& c : cases) {
        Args args = {"/usr/bin/qtx2gui"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Args qtArgs = {"/usr/bin/qtx2gui"};
        qtArgs.insert(qtArgs.end(), c.qtArgs.begin(), c.qtArgs.end());
        std::string shown;
        for (const std::string& a : c.args)
            shown += " " + a;
        const ProgramCommandLine line = parseProgramCommandLine(args);
        EXPECT_EQ(c.action, line.action) << shown;
        EXPECT_EQ(c.error, line.error) << shown;
        if (c.action == P::e_run) {
            EXPECT_EQ(qtArgs, line.qtArgs) << shown;
            EXPECT_EQ(c.operands, line.operands) << shown;
            EXPECT_EQ(c.namesDisplay, line.namesDisplay) << shown;
        }
    }
}

}  // namespace
