# Build helpers shared by every module of the suite.

# kp_add_source_tree(): add_subdirectory() for every folder holding a
# CMakeLists.txt (the top folder, build folders and cmake/ excepted).
function(kp_add_source_tree)
  file(GLOB_RECURSE _lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT _lists)
  foreach(_l IN LISTS _lists)
    if(_l MATCHES "^(build[^/]*|cmake|\\.[^/]*)/")
      continue()
    endif()
    if(NOT KP_BUILD_TESTS AND _l MATCHES "^tests/")
      continue()
    endif()
    if(NOT KP_BUILD_BENCH AND _l MATCHES "^bench/")
      continue()
    endif()
    get_filename_component(_d ${_l} DIRECTORY)
    add_subdirectory(${_d})
  endforeach()
endfunction()

# kp_library(<name> SOURCES ... [LIBS ...] [PUBLIC_INCLUDE dir])
# A static library (position independent) that modules and tests link.
function(kp_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${A_INCLUDES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# kp_module(<Name> CORE <static lib> [SOURCES ...] [PLUGIN])
# A run-time loaded module Name.so in the program folder (or in Plugin/).
# The whole static library goes in, so its exported entry points are kept.
function(kp_module name)
  cmake_parse_arguments(A "PLUGIN" "CORE" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  if(A_PLUGIN)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KP_PLUGIN_DIR})
  endif()
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${A_CORE}>" ${A_LIBS})
  kp_no_undefined(${name})
endfunction()

# kp_test(<name> SOURCES ... [LIBS ...])
# A GoogleTest program in the program folder (so it finds the modules the way
# the product does); every test case becomes a CTest test run offscreen.
# Its main is the shared one of tests/support/KpTestMain.cpp: one widget
# application for the process, each case isolated from the ones before.
function(kp_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock kp_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    # One value a property: the properties are a list of names and values,
    # so a value holding a list (";") would run into the names after it.
    # Board searches on the network are sent to this machine only.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "KP_LAN_BROADCAST=set:127.0.0.1" TIMEOUT ${A_TIMEOUT})
endfunction()

# kp_bench(<name> SOURCES ... [LIBS ...]): a Google Benchmark program.
function(kp_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kp_add_products_target(): the target kp_products builds every program and
# module of the product (executables, modules and shared libraries outside
# tests/ and bench/), so that starting the product does not build the tests.
function(kp_add_products_target)
  set(_products)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _d)
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_d})
    if(_rel MATCHES "^(tests|bench)(/|$)")
      continue()
    endif()
    get_property(_targets DIRECTORY ${_d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE" OR _type STREQUAL "MODULE_LIBRARY" OR _type STREQUAL "SHARED_LIBRARY")
        list(APPEND _products ${_t})
      endif()
    endforeach()
  endwhile()
  add_custom_target(kp_products)
  if(_products)
    add_dependencies(kp_products ${_products})
  endif()
endfunction()

# The command that runs a test program on an X server of its own
# (tests/support/x-session): ${KP_X_SESSION} [--screen WxH] [--wm]
# [--compositor] program args... Empty when Xvfb is not installed.
find_program(KP_XVFB Xvfb)
if(KP_XVFB)
  set(KP_X_SESSION ${CMAKE_SOURCE_DIR}/tests/support/x-session --ready $<TARGET_FILE:kp_xready>)
endif()
