// The program's start: its command line, read before any window exists, then the application run by the
// window layer. The program's own options (--help, --version) and a wrong option are answered without a
// display; the options Qt's application takes are handed to it with their values; what remains is FILE.
#pragma once

#include <string>
#include <vector>

struct ProgramCommandLine {
    enum Action { e_run, e_help, e_version, e_refuse };
    Action action = e_run;
    // The arguments for Qt's application, the program's name first, each option with its value.
    std::vector<std::string> qtArgs;
    // The operands (FILE): every argument that is no option, and every one after "--".
    std::vector<std::string> operands;
    // -platform or -display was given: the display is named on the command line.
    bool namesDisplay = false;
    // e_refuse: the one line that says why.
    std::string error;
};

// Reads the command line (the program's name first): the first of --help (-h), --version and a refused option decides, in the order
// given; an option Qt takes without its value is refused.
ProgramCommandLine parseProgramCommandLine(const std::vector<std::string>& args);

// The usage that --help prints.
std::string programUsage();

// The program's main, once its one application object is built: answers --help, --version and a refused
// option (exit status 0, 0, 2), refuses a start without a display (1), else runs the application with the
// Qt options and FILE and returns its exit code.
int runProgram(int argc, char** argv);
