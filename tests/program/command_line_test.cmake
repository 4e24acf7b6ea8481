# The programs' command lines, run as a user runs them:
#   cmake -DGUI=<qtx2gui> -DHOST=<qtx2host> -DVERSION_LINE=<expected --version line> -DWORK=<scratch folder>
#         -DMANPAGE=<qtx2gui's manual page source> -P command_line_test.cmake
# Every case runs without a display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) unless it names
# the offscreen platform, and must end by itself: a case that opened a window would run into the time-out.

cmake_minimum_required(VERSION 3.25)
foreach(var GUI HOST VERSION_LINE WORK MANPAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR
            "usage: cmake -DGUI=... -DHOST=... -DVERSION_LINE=... -DWORK=... -DMANPAGE=... -P command_line_test.cmake")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/instances" "${WORK}/runtime")
# Qt warns on standard error about a runtime folder that is missing or open to others.
file(CHMOD "${WORK}/runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/not-a-capture.txt" "nothing this program wrote\n")

# run_case(<name> EXIT <code> [OFFSCREEN] ARGS <arg>... [STDOUT <regex>] [STDERR <regex>]
#          [NO_STDOUT] [NO_STDERR] [PROGRAM <path>])
function(run_case name)
  cmake_parse_arguments(C "OFFSCREEN;NO_STDOUT;NO_STDERR" "EXIT;STDOUT;STDERR;PROGRAM" "ARGS" ${ARGN})
  if(NOT C_PROGRAM)
    set(C_PROGRAM "${GUI}")
  endif()
  set(env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          QTX2_REGISTRY=${WORK}/registry.reg QTX2_INSTANCE_DIR=${WORK}/instances XDG_RUNTIME_DIR=${WORK}/runtime)
  if(C_OFFSCREEN)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${C_PROGRAM} ${C_ARGS}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(wrong)
  if(NOT C_EXIT MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${name}: EXIT takes the exact exit code")
  endif()
  if(NOT code STREQUAL C_EXIT)
    list(APPEND wrong "exit code '${code}', expected ${C_EXIT}")
  endif()
  if(DEFINED C_STDOUT AND NOT out MATCHES "${C_STDOUT}")
    list(APPEND wrong "standard output does not match '${C_STDOUT}'")
  endif()
  if(DEFINED C_STDERR AND NOT err MATCHES "${C_STDERR}")
    list(APPEND wrong "standard error does not match '${C_STDERR}'")
  endif()
  if(C_NO_STDOUT AND NOT out STREQUAL "")
    list(APPEND wrong "standard output is not empty")
  endif()
  if(C_NO_STDERR AND NOT err STREQUAL "")
    list(APPEND wrong "standard error is not empty")
  endif()
  if(wrong)
    list(JOIN wrong "; " text)
    message(SEND_ERROR "${name}: ${text}\n--- standard output:\n${out}--- standard error:\n${err}---")
  else()
    message(STATUS "${name}: passed")
  endif()
endfunction()

string(REPLACE "." "\\." version_regex "${VERSION_LINE}")
string(REPLACE "(" "\\(" version_regex "${version_regex}")
string(REPLACE ")" "\\)" version_regex "${version_regex}")

# First lines: a tracking capture as this program saves it (its revision header first), a time-domain one.
file(WRITE "${WORK}/tracking-capture.csv" "Firmware Rev,GUI Rev, IP\nNot Connected to the QTX2,QTX2 GUI v3.6, 20210420,127.0.0.1\n")
file(WRITE "${WORK}/empty.csv" "")
file(MAKE_DIRECTORY "${WORK}/folder.csv")

run_case("qtx2gui --help" EXIT 0 ARGS --help NO_STDERR
         STDOUT "^usage: qtx2gui \\[QT-OPTION\\.\\.\\.\\] \\[--\\] \\[FILE\\]\n.*--help.*--version.*FILE.*-session.*-display.*QTX2_REGISTRY.*XDG_CONFIG_HOME.*QTX_TRACE.*DISPLAY")
run_case("qtx2gui --version" EXIT 0 ARGS --version NO_STDERR STDOUT "^${version_regex}\n$")
run_case("qtx2gui --version after a file name" EXIT 0 ARGS capture.csv --version NO_STDERR
         STDOUT "^${version_regex}\n$")
run_case("qtx2gui --frobnicate" EXIT 2 ARGS --frobnicate NO_STDOUT
         STDERR "^qtx2gui: unknown option '--frobnicate' \\(run 'qtx2gui --help' for the usage\\)\n$")
run_case("qtx2gui -x before --help" EXIT 2 ARGS -x --help NO_STDOUT STDERR "unknown option '-x'")
run_case("qtx2gui -sync (an X11 option Qt no longer reads)" EXIT 2 ARGS -sync NO_STDOUT
         STDERR "^qtx2gui: unknown option '-sync' ")
run_case("qtx2gui -style without its value" EXIT 2 OFFSCREEN ARGS -style NO_STDOUT
         STDERR "^qtx2gui: option '-style' needs a value ")
run_case("qtx2gui without a display" EXIT 1 NO_STDOUT STDERR "^qtx2gui: no display: .*DISPLAY")
run_case("qtx2gui -session without a display" EXIT 1 ARGS -session 1a2b NO_STDOUT STDERR "^qtx2gui: no display: ")

# A start that gets past the display (the offscreen platform, or one named on the command line) and whose
# FILE is refused: one line on standard error says why, and no display is missing.
set(refused "^qtx2gui: refused '")
run_case("qtx2gui (offscreen) with a file it cannot open" EXIT 1 OFFSCREEN ARGS "${WORK}/missing.csv" NO_STDOUT
         STDERR "${refused}${WORK}/missing\\.csv': cannot read it: No such file or directory\n$")
run_case("qtx2gui (offscreen) with a folder" EXIT 1 OFFSCREEN ARGS "${WORK}/folder.csv" NO_STDOUT
         STDERR "${refused}${WORK}/folder\\.csv': cannot read it: Is a directory\n$")
run_case("qtx2gui (offscreen) with an empty file" EXIT 1 OFFSCREEN ARGS "${WORK}/empty.csv" NO_STDOUT
         STDERR "${refused}${WORK}/empty\\.csv': the file is empty\n$")
set(no_marker "its first line holds none of \"Time \\(uSecs\\)\", \"Frequency \\(Hz\\)\" or \"document contents\"\n$")
run_case("qtx2gui (offscreen) with a file it does not recognise" EXIT 1 OFFSCREEN ARGS "${WORK}/not-a-capture.txt"
         NO_STDOUT STDERR "${refused}${WORK}/not-a-capture\\.txt': ${no_marker}")
run_case("qtx2gui (offscreen) with a tracking capture" EXIT 1 OFFSCREEN ARGS "${WORK}/tracking-capture.csv"
         NO_STDOUT STDERR "${refused}${WORK}/tracking-capture\\.csv': ${no_marker}")
# Qt's options reach Qt with their values (none is taken for FILE), and "--" lets FILE begin with '-'.
run_case("qtx2gui -platform offscreen (no display in the environment)" EXIT 1
         ARGS -platform offscreen "${WORK}/missing.csv" NO_STDOUT STDERR "${refused}${WORK}/missing\\.csv': cannot read")
run_case("qtx2gui -display, -geometry, -style, -session, --" EXIT 1 OFFSCREEN
         ARGS -display :99 -geometry 640x480+10+10 -style fusion -session 1a2b -reverse -- -missing.csv NO_STDOUT
         STDERR "${refused}-missing\\.csv': cannot read it: No such file or directory\n$")
# The manual page names every option and environment variable that --help names.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${GUI} --help OUTPUT_VARIABLE help)
file(READ "${MANPAGE}" man)
string(REPLACE "\\-" "-" man "${man}")
string(REGEX MATCHALL "[\n ,(]--?[a-z][a-z]+" help_options "\n${help}")
string(FIND "${help}" "Environment:\n" env_at)
string(SUBSTRING "${help}" ${env_at} -1 help_environment)
string(REGEX MATCHALL "[A-Z0-9]+_[A-Z0-9_]+|DISPLAY" help_variables "${help_environment}")
set(missing)
foreach(name IN LISTS help_options help_variables)
  string(REGEX REPLACE "^[\n ,(]" "" name "${name}")
  if(NOT man MATCHES "${name}([^a-zA-Z0-9_]|$)")
    list(APPEND missing "${name}")
  endif()
endforeach()
list(LENGTH help_options option_count)
if(missing OR option_count LESS 20)
  message(SEND_ERROR "the manual page ${MANPAGE} does not name what --help names: ${missing}"
                     " (${option_count} options read from --help)")
else()
  message(STATUS "the manual page names every option and variable of --help: passed")
endif()

run_case("qtx2host --version" EXIT 0 PROGRAM "${HOST}" ARGS --version NO_STDERR
         STDOUT "^qtx2host [0-9]+\\.[0-9]+ \\(build [0-9]+\\)\n$")
run_case("qtx2host --help" EXIT 0 PROGRAM "${HOST}" ARGS --help NO_STDERR STDOUT "^usage: qtx2host ")
