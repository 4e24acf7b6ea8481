# The programs' command lines, run as a user runs them:
#   cmake -DGUI=<qtx2gui> -DHOST=<qtx2host> -DVERSION_LINE=<expected --version line> -DWORK=<scratch folder>
#         -P command_line_test.cmake
# Every case runs without a display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset) unless it names
# the offscreen platform, and must end by itself: a case that opened a window would run into the time-out.

cmake_minimum_required(VERSION 3.25)
foreach(var GUI HOST VERSION_LINE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "usage: cmake -DGUI=... -DHOST=... -DVERSION_LINE=... -DWORK=... -P command_line_test.cmake")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/instances")
file(WRITE "${WORK}/not-a-capture.txt" "nothing this program wrote\n")

# run_case(<name> EXIT <code>|NONZERO [OFFSCREEN] ARGS <arg>... [STDOUT <regex>] [STDERR <regex>]
#          [NO_STDOUT] [NO_STDERR] [PROGRAM <path>])
function(run_case name)
  cmake_parse_arguments(C "OFFSCREEN;NO_STDOUT;NO_STDERR" "EXIT;STDOUT;STDERR;PROGRAM" "ARGS" ${ARGN})
  if(NOT C_PROGRAM)
    set(C_PROGRAM "${GUI}")
  endif()
  set(env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          QTX2_REGISTRY=${WORK}/registry.reg QTX2_INSTANCE_DIR=${WORK}/instances)
  if(C_OFFSCREEN)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${C_PROGRAM} ${C_ARGS}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(wrong)
  if(C_EXIT STREQUAL "NONZERO")
    if(NOT code MATCHES "^[1-9][0-9]*$")
      list(APPEND wrong "exit code '${code}', expected a non-zero exit code")
    endif()
  elseif(NOT code STREQUAL C_EXIT)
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

run_case("qtx2gui --help" EXIT 0 ARGS --help NO_STDERR
         STDOUT "^usage: qtx2gui \\[FILE\\]\n.*--help.*--version.*FILE.*QTX2_REGISTRY.*XDG_CONFIG_HOME.*DISPLAY")
run_case("qtx2gui --version" EXIT 0 ARGS --version NO_STDERR STDOUT "^${version_regex}\n$")
run_case("qtx2gui --version after a file name" EXIT 0 ARGS capture.csv --version NO_STDERR
         STDOUT "^${version_regex}\n$")
run_case("qtx2gui --frobnicate" EXIT 2 ARGS --frobnicate NO_STDOUT
         STDERR "^qtx2gui: unknown option '--frobnicate' \\(run 'qtx2gui --help' for the usage\\)\n$")
run_case("qtx2gui -x before --help" EXIT 2 ARGS -x --help NO_STDOUT STDERR "unknown option '-x'")
run_case("qtx2gui without a display" EXIT 1 NO_STDOUT STDERR "^qtx2gui: no display: .*DISPLAY")
run_case("qtx2gui with a file it cannot open" EXIT NONZERO OFFSCREEN ARGS "${WORK}/missing.csv")
run_case("qtx2gui with a file it does not recognise" EXIT NONZERO OFFSCREEN ARGS "${WORK}/not-a-capture.txt")
run_case("qtx2host --version" EXIT 0 PROGRAM "${HOST}" ARGS --version NO_STDERR
         STDOUT "^qtx2host [0-9]+\\.[0-9]+ \\(build [0-9]+\\)\n$")
run_case("qtx2host --help" EXIT 0 PROGRAM "${HOST}" ARGS --help NO_STDERR STDOUT "^usage: qtx2host ")
