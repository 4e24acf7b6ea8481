# Tests of the layer check: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check_layers_test.cmake
#
# Copies a small part of the tree into a scratch folder, plants faults in the copy and expects the check
# to fail naming the file and line of each (and to pass on the untouched copy and on what is allowed).

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT OR NOT DEFINED WORK)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check_layers_test.cmake")
endif()
set(table "${ROOT}/tests/layers/layers.txt")
set(check "${ROOT}/tests/layers/check_layers.cmake")
set(failures 0)

# A fresh scratch copy: the foundation library, the registry stand-in, the option records, a window
# header and the stand-in host.
function(fresh_copy)
  file(REMOVE_RECURSE "${WORK}")
  foreach(dir libraries/common client/qtx2gui/platform/registry client/qtx2gui/source/regopts tools/qtx2host)
    get_filename_component(parent "${WORK}/${dir}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(COPY "${ROOT}/${dir}" DESTINATION "${parent}")
  endforeach()
  file(MAKE_DIRECTORY "${WORK}/client/qtx2gui/platform/window")
  file(COPY "${ROOT}/client/qtx2gui/platform/window/CWnd.h" DESTINATION "${WORK}/client/qtx2gui/platform/window")
endfunction()

# Appends a line to a file of the copy; sets <out_line> to its line number.
function(plant file text out_line)
  set(path "${WORK}/${file}")
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  else()
    get_filename_component(parent "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
  endif()
  if(NOT old STREQUAL "" AND NOT old MATCHES "\n$")
    string(APPEND old "\n")
  endif()
  string(REGEX MATCHALL "\n" breaks "${old}")
  list(LENGTH breaks count)
  math(EXPR line "${count} + 1")
  file(WRITE "${path}" "${old}${text}\n")
  set(${out_line} ${line} PARENT_SCOPE)
endfunction()

# Runs the check on the copy and compares: expect PASS, or FAIL with every expected text in its output.
function(expect what outcome)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -DTABLE=${table} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  set(ok TRUE)
  if(outcome STREQUAL "PASS" AND NOT rc EQUAL 0)
    set(ok FALSE)
  elseif(outcome STREQUAL "FAIL")
    if(rc EQUAL 0)
      set(ok FALSE)
    endif()
    foreach(expected IN LISTS ARGN)
      string(FIND "${text}" "${expected}" at)
      if(at LESS 0)
        set(ok FALSE)
        message(NOTICE "  missing: ${expected}")
      endif()
    endforeach()
  endif()
  if(ok)
    message(STATUS "ok: ${what}")
  else()
    message(NOTICE "FAILED: ${what} (expected ${outcome}, exit code ${rc})\n${text}")
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  endif()
endfunction()

fresh_copy()
expect("the untouched copy passes" PASS)

fresh_copy()
plant(libraries/common/util/String.h "#include \"qtx2gui/source/regopts/AppOpts.h\"" line)
expect("an upward include fails with its file and line" FAIL
       "libraries/common/util/String.h:${line}: includes \"qtx2gui/source/regopts/AppOpts.h\""
       "(layer 30) from libraries/common/util (layer 10)")

fresh_copy()
plant(client/qtx2gui/source/regopts/AppOpts.cpp "#  include <QString>" line)
expect("a Qt header below the GUI layers fails" FAIL
       "client/qtx2gui/source/regopts/AppOpts.cpp:${line}: includes the Qt header <QString>")

fresh_copy()
plant(client/qtx2gui/source/regopts/AppOpts.cpp "#include \"qtx2gui/platform/window/CWnd.h\"" line)
expect("the window layer is above the settings" FAIL
       "client/qtx2gui/source/regopts/AppOpts.cpp:${line}: includes \"qtx2gui/platform/window/CWnd.h\"")

fresh_copy()
plant(libraries/qtxnew/Thing.h "#pragma once" line)
expect("a folder without an entry fails" FAIL "folder libraries/qtxnew has no layer")

fresh_copy()
plant(client/qtx2gui/platform/registry/RegKey.h "#include \"qtx2host/lib/HostCall.h\"" line)
expect("the stand-in host is included only by tools" FAIL
       "client/qtx2gui/platform/registry/RegKey.h:${line}: includes \"qtx2host/lib/HostCall.h\"")

# The display records listed at the documents' layer may be included by the documents, and include
# only what the documents may; any other file of the spectral and time-domain folders stays a graph file.
fresh_copy()
plant(client/qtx2gui/source/datasets/SweepDoc.h "#include \"qtx2gui/source/spectral/SweepDispData.h\"" doc_line)
expect("listed display records may be included by the documents" PASS)
plant(client/qtx2gui/source/spectral/PeakList.h "#include \"common/util/String.h\"" line)
plant(client/qtx2gui/source/datasets/SweepDoc.h "#include \"qtx2gui/source/spectral/PeakList.h\"" doc_line)
expect("other spectral files may not" FAIL
       "client/qtx2gui/source/datasets/SweepDoc.h:${doc_line}: includes \"qtx2gui/source/spectral/PeakList.h\" of client/qtx2gui/source/spectral (layer 50)")
fresh_copy()
plant(client/qtx2gui/source/timedomain/TdDispData.h "#include \"qtx2gui/platform/window/CWnd.h\"" line)
expect("display records include nothing above the documents" FAIL
       "client/qtx2gui/source/timedomain/TdDispData.h:${line}: includes \"qtx2gui/platform/window/CWnd.h\"")

# A commented-out include is no include; an include in a GUI layer may name Qt.
fresh_copy()
plant(client/qtx2gui/source/regopts/AppOpts.h "// #include <QString>" line)
plant(client/qtx2gui/platform/window/CWnd.h "#include <QtWidgets/QWidget>" line)
expect("comments and GUI layers pass" PASS)

file(REMOVE_RECURSE "${WORK}")
if(failures GREATER 0)
  message(FATAL_ERROR "layer check tests: ${failures} failed")
endif()
