// The program's command line: which arguments go to Qt's application (each with its value), which are
// FILE, and which end the program before any window (--help, --version, a refused option).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "qtx2gui/source/ui/CQTXGUIDoc.h"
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

// FILE's first line decides, read up to 255 characters: the marker that ends at the 255th is seen, one
// character later it is not; a marker on the second line is never seen.
TEST(ProgramCommandLine, FilesFirstLineDecidesWhetherItOpens)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qtx2gui-firstline-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string noMarker =
        "its first line holds none of \"Time (uSecs)\", \"Frequency (Hz)\" or \"document contents\"";
    struct FirstLine {
        std::string text;
        int code;
        std::string why;
    };
    const FirstLine cases[] = {
        {"Time (uSecs), RMS Voltage, RMS Current, Phase (Rad), AttnV, AttnI\r\n0,1,2,3,0,0\r\n", 3, ""},
        {"AttnV, AttnI, Frequency (Hz), RMS Voltage(Volts)\r\n", 2, ""},
        {"Capture CSV1 document contents v1.0 tracking\n", 1, ""},
        {std::string(243, 'x') + "Time (uSecs)\n", 3, ""},
        {std::string(244, 'x') + "Time (uSecs)\n", 4, noMarker},
        {"Firmware Rev,GUI Rev, IP\nTime (uSecs), RMS Voltage\n", 4, noMarker},
        {"", 4, "the file is empty"},
    };
    int n = 0;
    for (const FirstLine& c : cases) {
        const std::string path = (folder / ("case" + std::to_string(n++) + ".csv")).string();
        std::ofstream(path, std::ios::binary) << c.text;
        std::string why;
        EXPECT_EQ(c.code, CQTXGUIDoc::checkFirstLine(path, &why)) << c.text;
        EXPECT_EQ(c.why, why) << c.text;
    }
    std::string why;
    EXPECT_EQ(4, CQTXGUIDoc::checkFirstLine((folder / "missing.csv").string(), &why));
    EXPECT_EQ("cannot read it: No such file or directory", why);
    std::filesystem::remove_all(folder);
}

}  // namespace
