# Helpers shared by every folder of the build.
#
# Decision: a library's sources are globbed (CONFIGURE_DEPENDS) from its folder rather than
# listed by hand. Several units land in parallel in one library; a glob keeps them from
# colliding in one list, and CONFIGURE_DEPENDS makes a new file re-run the configure step.

# replivo_sources(<out-var> <dir>...): every .cpp/.h below the given folders.
function(replivo_sources out)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE part CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.c ${dir}/*.h)
    list(APPEND found ${part})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# replivo_add_gtest(<name> LABEL <label> [SOURCES ...] [DIR <dir>] [LIBS ...] [FIXTURE <fixture>])
# One test executable; every gtest case is registered with ctest under the label.
# With DIR, every .cpp directly in that folder is a source; FIXTURE is a ctest fixture every case
# requires (update_pki: the update signing set in ${CMAKE_BINARY_DIR}/update-pki). One fixture only:
# a list does not survive gtest_discover_tests' expansion of its properties.
function(replivo_add_gtest name)
  cmake_parse_arguments(T "" "LABEL;DIR;FIXTURE" "SOURCES;LIBS" ${ARGN})
  set(srcs ${T_SOURCES})
  if(T_DIR)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${T_DIR}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endif()
  add_executable(${name} ${srcs})
  if(CMAKE_AUTOMOC)
    replivo_autogen_follows_sources(${name} ${srcs})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(fixtures "")
  if(T_FIXTURE)
    set(fixtures FIXTURES_REQUIRED ${T_FIXTURE})
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${fixtures}
    DISCOVERY_TIMEOUT 60)
endfunction()

# replivo_autogen_follows_sources(<target> <sources...>)
# With globbed sources, a new header with Q_OBJECT re-runs the configure step but not the target's
# moc step: its inputs are moc itself and the headers it saw last time, so the link then misses the
# new class's meta-object. The configure step therefore keeps the source list and, when it changes,
# removes the moc step's stamp, which makes the next build run moc again.
function(replivo_autogen_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" content "${ARGN}")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# replivo_add_component_module(<target> <file name> <core library>)
# A stand-in component module "<file name>.so" in the build tree's modules/ folder: module_entry.cpp
# over the core library, which holds the rest. Only the export oruGetObjectFactory is visible; the
# framework linked statically is kept out of the dynamic symbol table, so that the module's objects
# and live-object count never mix with the program's.
function(replivo_add_component_module target file_name core)
  add_library(${target} MODULE module_entry.cpp)
  set_target_properties(${core} ${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${file_name}
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  target_link_libraries(${target} PRIVATE ${core})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()

# replivo_tune_test_builds(<dir>)
# Decision: a test file spends most of its build in optimising its own code (GoogleTest's assertions
# expand to much of it) and in the headers of GoogleTest and Qt, which every test file of an executable
# includes again; neither is what the tests test. So for every executable defined below <dir> (the
# tests' folder):
# - a test executable (one that links GoogleTest) compiles its own sources without optimisation (-O0
#   in every configuration; the libraries it tests keep theirs);
# - one with at least three C++ sources precompiles the common headers once: cmake/pch/gtest.h when it
#   links GoogleTest, else cmake/pch/qt_and_std.h (each takes a Qt module's headers only where the
#   target reaches that module).
# Called once after every test folder has added its targets, so that new tests get it as well.
# REPLIVO_PRECOMPILED_HEADERS=OFF builds without precompiled headers (to see that each file includes
# what it uses).
function(replivo_tune_test_builds dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    replivo_tune_test_builds(${sub})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(libs ${target} LINK_LIBRARIES)
    set(links_gtest OFF)
    if("GTest::gtest" IN_LIST libs)
      set(links_gtest ON)
      target_compile_options(${target} PRIVATE -O0)
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(NOT REPLIVO_PRECOMPILED_HEADERS OR count LESS 3)
      continue()
    endif()
    set(header ${PROJECT_SOURCE_DIR}/cmake/pch/qt_and_std.h)
    if(links_gtest)
      set(header ${PROJECT_SOURCE_DIR}/cmake/pch/gtest.h)
    endif()
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
endfunction()
