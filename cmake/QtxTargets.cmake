# Build conventions shared by every target of the tree.

add_library(qtx_options INTERFACE)
target_compile_options(qtx_options INTERFACE -Wall -Wextra)
if(QTX_WERROR)
  target_compile_options(qtx_options INTERFACE -Werror)
endif()
# gcc 12 reports impossible overlaps in inlined std::string concatenation at -O2 and above
# (a known false positive of that release); the warning stays on for every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qtx_options INTERFACE -Wno-restrict)
endif()
find_package(Threads REQUIRED)
target_link_libraries(qtx_options INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

if(QTX_SANITIZE)
  list(JOIN QTX_SANITIZE "," _qtx_san)
  add_compile_options(-fsanitize=${_qtx_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_qtx_san})
endif()

# lld links a test program in about a third of GNU ld's time. When it is installed, the test programs, the
# benchmarks and every program of a sanitizer or fuzz build (none of which ships) link with it; the programs
# of a build without sanitizers, those that ship, link with the system's linker. QTX_LLD=OFF: no lld.
option(QTX_LLD "Link the test programs, the benchmarks and the sanitizer builds with lld when installed" ON)
find_program(QTX_LLD_PROGRAM ld.lld)
set(QTX_LLD_OPTIONS)
if(QTX_LLD AND QTX_LLD_PROGRAM)
  set(QTX_LLD_OPTIONS -fuse-ld=lld)
  if(QTX_SANITIZE OR QTX_BUILD_FUZZ)
    add_link_options(${QTX_LLD_OPTIONS})
  endif()
endif()
# qtx_fast_link(<target>...): the targets link with lld when QTX_LLD allows it.
function(qtx_fast_link)
  foreach(target IN LISTS ARGN)
    target_link_options(${target} PRIVATE ${QTX_LLD_OPTIONS})
  endforeach()
endfunction()

# Precompiled headers for the targets whose sources spend most of their compile time in the same big
# headers: the Qt layers (Qt Widgets) and the test programs (GoogleTest and GoogleMock, and Qt for the GUI
# tests). Each kind is compiled once and shared by every target of that kind (their compile options are
# the same; gcc's -Winvalid-pch, which CMake adds, and -Werror stop the build if they ever differ). They go
# through ccache too (its sloppiness is set in the top-level file; clang needs PCH files without a time
# stamp). A target's own headers stay out, so that each header still has to include what it uses.
# QTX_PCH=OFF builds without them.
option(QTX_PCH "Precompile the Qt and GoogleTest headers of the targets that use them most" ON)
set(QTX_PCH_STD_HEADERS <algorithm> <atomic> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <mutex>
                        <string> <thread> <vector>)
set(QTX_PCH_QT_HEADERS
    <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QEvent> <QHeaderView>
    <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMenu> <QMenuBar> <QMouseEvent>
    <QPainter> <QPixmap> <QPointer> <QPushButton> <QString> <QTimer> <QToolBar> <QTreeWidget> <QWidget>)
set(QTX_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# The libraries built over Qt Widgets; a test program that links one of them gets the Qt headers too.
set(QTX_QT_TARGETS window chart graph xfolderdlg ui)
# A target with fewer sources than this compiles faster without the shared header.
set(QTX_PCH_MIN_SOURCES 3)

# qtx_precompile(<target> <kind>): gives the target the precompiled headers of its kind: QT_LIBRARY (the
# first such target compiles them), TESTS or QT_TESTS (a small program of their own compiles them, so
# that building one test program never builds another).
function(qtx_precompile target kind)
  # gcc 12 at -O2 and above reports false string overflows in inlined std::string code when the standard
  # headers come from a precompiled header (a Release build of the window layer shows it); optimised
  # builds compile without them.
  if(NOT QTX_PCH OR (CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"))
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS QTX_PCH_MIN_SOURCES)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY QTX_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set(headers ${QTX_PCH_STD_HEADERS})
  if(kind STREQUAL "QT_LIBRARY")
    set(owner ${target})
    list(APPEND headers ${QTX_PCH_QT_HEADERS})
  else()
    string(TOLOWER "qtx_pch_${kind}" owner)
    add_executable(${owner} ${PROJECT_SOURCE_DIR}/cmake/pch_owner.cpp)
    qtx_fast_link(${owner})
    target_link_libraries(${owner} PRIVATE qtx_options GTest::gtest GTest::gmock GTest::gtest_main)
    list(APPEND headers ${QTX_PCH_TEST_HEADERS})
    if(kind STREQUAL "QT_TESTS")
      target_link_libraries(${owner} PRIVATE window)
      list(APPEND headers ${QTX_PCH_QT_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
  target_precompile_headers(${owner} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${owner} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  set_property(GLOBAL PROPERTY QTX_PCH_OWNER_${kind} ${owner})
endfunction()

# Stops the configure step when a folder given to a target does not exist: a folder joins its
# target in the commit that creates it, so a misspelt or missing folder is never skipped in silence.
function(qtx_require_dirs function_name target_name)
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
      message(FATAL_ERROR "${function_name}(${target_name}): the folder ${CMAKE_CURRENT_SOURCE_DIR}/${dir} "
                          "does not exist (add a folder to a target when the folder is created)")
    endif()
  endforeach()
endfunction()

# qtx_library(<name> [DIRS <dir>...] [FILES <file>...] [EXCLUDE <file>...] [DEPS <target>...] [FILE_BY_FILE]
#             [ALONE <file>...])
# One static library made of every .cpp in the given folders (each must exist) and the files named,
# less the files excluded (those another library of the same folders holds). FILE_BY_FILE: never batched.
# ALONE: files of those folders compiled on their own in every build, each an object of the library by itself:
# a file that holds one default of the program (the free space of a folder, the clock of the display timers)
# that a test program links a definition of its own for. The linker takes an object out of a library only
# for a name still undefined, so the program's default is left out of that test program as long as its
# object holds nothing else.
function(qtx_library name)
  cmake_parse_arguments(ARG "FILE_BY_FILE" "" "DIRS;FILES;EXCLUDE;DEPS;ALONE" ${ARGN})
  qtx_require_dirs(qtx_library ${name} ${ARG_DIRS})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE ARG_ALONE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(alone)
  foreach(file IN LISTS ARG_ALONE)
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(sources OR alone)
    set(batch ${QTX_LIBRARY_BATCH})
    if(ARG_FILE_BY_FILE)
      set(batch 1)
    endif()
    qtx_batch_sources(batched ${name} ${batch} ${sources})
    add_library(${name} STATIC ${batched} ${alone})
    qtx_batch_options(${name} ${batch})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/libraries ${PROJECT_SOURCE_DIR}/client ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name} PUBLIC qtx_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/libraries ${PROJECT_SOURCE_DIR}/client ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name} INTERFACE qtx_options ${ARG_DEPS})
  endif()
endfunction()

# Batched sources (a unity build): a target's files are compiled a batch at a time, each batch one generated
# file that includes them, so that the GoogleTest, Qt and standard headers are read and their inline code
# compiled once per batch rather than once per file (about two and a half times less work for the tests).
# The generated files include the sources by paths relative to themselves, so that every clone with its
# build folder in the same place compiles the same text and shares the compiler cache. The files of one
# target therefore share one scope: helpers in anonymous namespaces need names of their own in the whole
# target, whatever batch a file falls in (a batch size of 0 puts each target in one batch, which shows every
# clash at once). gcc's -Wsubobject-linkage is meant for headers, and an included source file looks like one
# to it, so batched targets compile without it. A batch size of 1 compiles file by file.
# The test programs are batched in every build. The libraries are batched only where asked (CI's sanitizer
# stage): the Release build, which makes the package, compiles them file by file as they ship.
set(QTX_TEST_BATCH 8 CACHE STRING "Test files compiled together as one (0: a whole test program, 1: none)")
set(QTX_LIBRARY_BATCH 1 CACHE STRING "Library files compiled together as one (0: a whole library, 1: none)")

# qtx_batch_sources(<out_var> <target> <batch size> <source>...): the batch files standing for the .cpp
# sources, the other sources as they are, and the .cpp sources themselves listed but not compiled.
function(qtx_batch_sources out_var target size)
  set(sources ${ARGN})
  set(others ${sources})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER others EXCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  list(LENGTH sources count)
  if(size EQUAL 1 OR count LESS 2)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.batches)
  set(batches)
  set(text "")
  set(in_batch 0)
  set(index 0)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size)
      file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${text}" @ONLY)
      list(APPEND batches ${dir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(text "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${text}" @ONLY)
    list(APPEND batches ${dir}/batch_${index}.cpp)
  endif()
  set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out_var} ${batches} ${others} ${sources} PARENT_SCOPE)
endfunction()

# qtx_batch_options(<target> <batch size>): what a batched target compiles with.
function(qtx_batch_options target size)
  if(NOT size EQUAL 1 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# How the GoogleTest programs run under CTest. By default each program runs as one CTest test, or as a few
# when it runs long (COST), each a process that runs its share of the program's tests (GoogleTest's
# sharding: the program's n-th test falls to shard n modulo the count). The start and exit of a process
# (Qt, the sanitizers' set-up, LeakSanitizer's scan at exit: up to a second under AddressSanitizer) are then
# paid a few times per program rather than once per test. A failing shard's output names the failing tests
# in GoogleTest's list at its end. QTX_TEST_EACH_CASE=ON runs every test in a process of its own, as a CTest
# test of its own name (for `ctest -R <Suite.Test>`; the programs list their tests when CTest runs them).
option(QTX_TEST_EACH_CASE "Run every GoogleTest test as a CTest test and process of its own" OFF)
set(QTX_TEST_SHARD_SECONDS 20 CACHE STRING "About how long one shard of a test program runs (seconds)")

# qtx_tests(<name> DIRS <dir>... [DEPS <target>...] [LABELS <label>...] [ALONE <file>...] [COST <seconds>])
# One GoogleTest executable made of every *_test.cpp in the given folders (recursively; each must exist),
# compiled in batches; the files named ALONE (those with compile definitions of their own) on their own.
# COST: about how long the whole program runs in one process under AddressSanitizer on a busy machine; it
# runs as COST / QTX_TEST_SHARD_SECONDS shards (rounded up). A parallel CTest run without timings of its own
# (a fresh build folder) starts the costlier tests first; later runs go by the times CTest kept.
function(qtx_tests name)
  cmake_parse_arguments(ARG "" "COST" "DIRS;DEPS;LABELS;ALONE" ${ARGN})
  qtx_require_dirs(qtx_tests ${name} ${ARG_DIRS})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(alone)
  foreach(file IN LISTS ARG_ALONE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  qtx_batch_sources(batched ${name} ${QTX_TEST_BATCH} ${sources})
  add_executable(${name} ${batched} ${alone})
  qtx_batch_options(${name} ${QTX_TEST_BATCH})
  qtx_fast_link(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(pch_kind TESTS)
  foreach(dep IN LISTS ARG_DEPS)
    if(dep IN_LIST QTX_QT_TARGETS)
      set(pch_kind QT_TESTS)
    endif()
  endforeach()
  qtx_precompile(${name} ${pch_kind})
  set(properties)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(QTX_TEST_EACH_CASE)
    if(properties)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
    endif()
    return()
  endif()
  set(shards 1)
  if(ARG_COST)
    math(EXPR shards "(${ARG_COST} + ${QTX_TEST_SHARD_SECONDS} - 1) / ${QTX_TEST_SHARD_SECONDS}")
    math(EXPR shard_cost "(${ARG_COST} + ${shards} - 1) / ${shards}")
    list(APPEND properties COST ${shard_cost})
  endif()
  if(shards EQUAL 1)
    add_test(NAME ${name} COMMAND ${name})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    return()
  endif()
  foreach(index RANGE 1 ${shards})
    math(EXPR gtest_index "${index} - 1")
    set(shard ${name}.${index}of${shards})
    add_test(NAME ${shard} COMMAND ${name})
    set_tests_properties(${shard} PROPERTIES ${properties}
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${gtest_index}")
  endforeach()
endfunction()

# Fuzz builds instrument every library for coverage; the fuzz targets add the libFuzzer driver.
if(QTX_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
