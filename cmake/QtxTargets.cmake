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

# qtx_library(<name> [DIRS <dir>...] [FILES <file>...] [EXCLUDE <file>...] [DEPS <target>...])
# One static library made of every .cpp in the given folders (each must exist) and the files named,
# less the files excluded (those another library of the same folders holds).
function(qtx_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
  qtx_require_dirs(qtx_library ${name} ${ARG_DIRS})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(file IN LISTS ARG_FILES)
    list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/libraries ${PROJECT_SOURCE_DIR}/client ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name} PUBLIC qtx_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/libraries ${PROJECT_SOURCE_DIR}/client ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(${name} INTERFACE qtx_options ${ARG_DEPS})
  endif()
endfunction()

# qtx_tests(<name> DIRS <dir>... [DEPS <target>...] [LABELS <label>...])
# One GoogleTest executable made of every *_test.cpp in the given folders (recursively; each must exist).
function(qtx_tests name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;LABELS" ${ARGN})
  qtx_require_dirs(qtx_tests ${name} ${ARG_DIRS})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Fuzz builds instrument every library for coverage; the fuzz targets add the libFuzzer driver.
if(QTX_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
