# One set of warning rules for every library and executable of the project.
add_library(tallomer_warnings INTERFACE)
target_compile_options(tallomer_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(TALLOMER_WERROR)
  target_compile_options(tallomer_warnings INTERFACE -Werror)
endif()

# A sanitized build instruments every target, the build-time generators included. Its Debug build
# keeps the assertions and is optimised a little (-O1), so that the instrumented tests keep a usable
# speed.
if(TALLOMER_SANITIZE)
  set(TALLOMER_SANITIZE_COMPILE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${TALLOMER_SANITIZE_COMPILE} -fno-omit-frame-pointer $<$<CONFIG:Debug>:-O1>)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test code is compiled for a short build rather than for speed (-O1 compiles a fifth faster than
# -O2 and the tests' time goes into the libraries they call, which keep their optimisation). A
# precompiled set is only taken by code compiled at its level, so the test sets get it too.
function(tallomer_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1>)
endfunction()

# The linker: lld, else gold, links the test programs several times faster than the default one,
# which on a two-core machine is minutes of each build.
option(TALLOMER_FAST_LINKER "Link with lld (or gold) when the compiler can" ON)
if(TALLOMER_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld TALLOMER_LINKER_LLD)
  if(TALLOMER_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    check_linker_flag(CXX -fuse-ld=gold TALLOMER_LINKER_GOLD)
    if(TALLOMER_LINKER_GOLD)
      add_link_options(-fuse-ld=gold)
    endif()
  endif()
endif()

# Precompiled headers: most of a translation unit's time here is spent parsing the same standard,
# Qt and test headers again. Only headers from outside the project go in (and the end-to-end fixture,
# which every end-to-end test includes first), so that a change to one of our headers does not
# rebuild a library's every file. The libraries share one precompiled set, as do the test programs
# of each kind: a set takes as long to compile as twenty of our files, and the targets sharing one
# are compiled with the same definitions and options (GCC refuses a set made otherwise, and
# -Winvalid-pch says so).
option(TALLOMER_PCH "Precompile the common headers of the libraries and test programs" ON)
set(TALLOMER_PCH_STD <algorithm> <functional> <map> <memory> <optional> <string> <vector>)
set(TALLOMER_PCH_QT <QAction> <QApplication> <QDir> <QFile> <QFileInfo> <QImage> <QMenu> <QMimeData>
  <QPainter> <QString> <QWidget>)
set(TALLOMER_QT_MODULES Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Pdf)

# tallomer_pch_set(name LIBS libs... HEADERS headers...): a precompiled set of its own target, for
# targets that link the same libraries to take with tallomer_precompile(target name).
function(tallomer_pch_set name)
  if(NOT TALLOMER_PCH)
    return()
  endif()
  cmake_parse_arguments(PS "" "" "LIBS;HEADERS" ${ARGN})
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The translation unit that a shared precompiled header set is made with.\n")
  endif()
  add_library(${name} OBJECT ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${PS_LIBS} tallomer_warnings)
  target_precompile_headers(${name} PRIVATE ${PS_HEADERS})
endfunction()

# tallomer_precompile(target set) takes a shared set; tallomer_precompile(target HEADERS h...)
# precompiles a set of the target's own.
function(tallomer_precompile target)
  if(NOT TALLOMER_PCH)
    return()
  endif()
  cmake_parse_arguments(TP "" "" "HEADERS" ${ARGN})
  if(TP_HEADERS)
    target_precompile_headers(${target} PRIVATE ${TP_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM ${ARGV1})
  endif()
endfunction()

# A header added later must make moc run again in an incremental build, which the generated build
# does not notice by itself: when a target's list of sources changes, its moc stamp is dropped.
function(tallomer_restamp_autogen name srcs)
  string(JOIN "\n" source_list ${srcs})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
  set(old_list "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old_list)
  endif()
  if(NOT old_list STREQUAL source_list)
    file(WRITE ${list_file} "${source_list}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
  endif()
endfunction()

# tallomer_library(name [QT]) builds a static library from every source below the
# current folder (new files need no CMake edit; CONFIGURE_DEPENDS re-globs).
function(tallomer_library name)
  cmake_parse_arguments(TL "" "" "DIRS" ${ARGN})
  if(NOT TL_DIRS)
    set(TL_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${TL_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  tallomer_restamp_autogen(${name} "${srcs}")
  target_link_libraries(${name} PRIVATE tallomer_warnings)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# tallomer_test_batches(name sources out) writes the batches of a test program's files, each file
# of TALLOMER_UNITY_BATCH included by its path from the project's root, and sets out to what the
# program compiles: the batches, the files left out of them and the headers. CMake's own unity
# files include by absolute path, so that a clone in another folder (a CI's clean clone) missed the
# compiler cache for nearly every test file; paths from the root (found through the root's include
# folder, which the cache's base folder makes relative) hit it. A file that includes its own moc
# output is compiled alone, where the moc step finds it.
function(tallomer_test_batches name sources out)
  set(cpps ${sources})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  set(rest ${sources})
  list(FILTER rest EXCLUDE REGEX "\\.cpp$")
  set(batched)
  foreach(f ${cpps})
    file(STRINGS ${f} mocs REGEX "^#include \".*\\.moc\"")
    if(mocs)
      list(APPEND rest ${f})
    else()
      list(APPEND batched ${f})
    endif()
  endforeach()
  set(size ${TALLOMER_UNITY_BATCH})
  list(LENGTH batched count)
  if(size LESS_EQUAL 0)
    set(size ${count})
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches)
  set(index 0)
  set(in_batch 0)
  set(content "")
  set(batches)
  foreach(f ${batched})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${f})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size)
      # Written only when it changes, so that a new configure rebuilds nothing that stayed.
      file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${content}" @ONLY)
      list(APPEND batches ${dir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${content}" @ONLY)
    list(APPEND batches ${dir}/batch_${index}.cpp)
  endif()
  # The batched files stay listed, as text, for the moc step and for editors.
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out} ${batches} ${batched} ${rest} PARENT_SCOPE)
endfunction()

# tallomer_test(name LIBS ...) builds every *.cpp of the current tests folder into one
# GoogleTest binary registered with CTest.
function(tallomer_test name)
  cmake_parse_arguments(TT "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(TALLOMER_UNITY_TESTS AND name IN_LIST TALLOMER_UNITY_TEST_PROGRAMS)
    tallomer_test_batches(${name} "${s}" compiled)
    add_executable(${name} ${compiled})
    # In a batch every test file is an included file, so GCC takes a fixture of a file's unnamed
    # namespace under a test class of the global one for a header's type leaking out: the file is
    # still included exactly once, and nothing can leak.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  else()
    add_executable(${name} ${s})
  endif()
  tallomer_test_optimisation(${name})
  tallomer_restamp_autogen(${name} "${s}")
  target_link_libraries(${name} PRIVATE ${TT_LIBS} tallomer_testsupport GTest::gtest GTest::gmock tallomer_warnings)
  add_dependencies(test_programs ${name})
  if(name MATCHES "^(runtime|engine)_tests$")
    tallomer_precompile(${name} tallomer_pch_test)
  elseif(name STREQUAL "e2e_tests")
    # Its fixture is the largest header every one of its files includes: a set of its own.
    tallomer_precompile(${name} HEADERS ${TALLOMER_PCH_STD} ${TALLOMER_PCH_QT} <gtest/gtest.h> <QTest>
      ${PROJECT_SOURCE_DIR}/tests/e2e/E2EFixture.h)
  else()
    tallomer_precompile(${name} tallomer_pch_qt_test)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The discovered tests' environment is set from a file of our own, read after the list of
  # tests: a several-variable ENVIRONMENT handed to gtest_discover_tests loses all but the first
  # variable on its way through the build step.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    [==[QT_QPA_PLATFORM=offscreen;TALLOMER_SOURCE_DIR=${PROJECT_SOURCE_DIR};TALLOMER_BUILD_DIR=${PROJECT_BINARY_DIR}]==])\n"
    "endif()\n")
  if(TALLOMER_SANITIZE AND name STREQUAL "e2e_tests")
    # After a download cut off mid-body (the disk filled), Qt's HTTP thread sometimes ends (with
    # the program) still holding that request's objects, which it frees only through events it
    # never runs: a cycle of Qt's own blocks, in about one run in four under load. A full unwind
    # tells them apart as allocated through Qt's network library; what our code allocates counts.
    set(net_leak "Fetch.OnASmallDiskWhatFitsIsDownloadedAndWhatDoesNotIsToldAsAFullDisk")
    file(APPEND ${env_file}
      "list(FIND ${name}_TESTS [==[${net_leak}]==] net_leak_at)\n"
      "if(NOT net_leak_at EQUAL -1)\n"
      "  set_tests_properties([==[${net_leak}]==] PROPERTIES ENVIRONMENT\n"
      "    [==[QT_QPA_PLATFORM=offscreen;TALLOMER_SOURCE_DIR=${PROJECT_SOURCE_DIR};TALLOMER_BUILD_DIR=${PROJECT_BINARY_DIR};"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions-network.txt:use_tls=0:fast_unwind_on_malloc=0]==])\n"
      "endif()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# Qt's test library defines the test's build and source folders on every file that links it. No
# test here asks for them, and as absolute paths they made every such compile miss the compiler
# cache in any other clone (CI's among them): they are dropped.
macro(tallomer_qt_test)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  get_target_property(_tallomer_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  if(_tallomer_test_defs)
    list(FILTER _tallomer_test_defs EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_tallomer_test_defs}")
  endif()
endmacro()
