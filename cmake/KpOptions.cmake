# Build options for checking the suite: sanitizers over everything, and
# libFuzzer targets for every reader of outside input (see tests/fuzz/).

# KP_SANITIZE: a comma list for -fsanitize (e.g. "address,undefined"), applied
# to every program, module and test; undefined behaviour stops the program.
set(KP_SANITIZE "" CACHE STRING "Sanitizers for the whole build, e.g. address,undefined")
# KP_FUZZ: build the targets under tests/fuzz/ as libFuzzer programs (clang only).
option(KP_FUZZ "Build the fuzz targets as libFuzzer programs (clang only)" OFF)

if(KP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KP_FUZZ=ON needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(NOT KP_SANITIZE)
    set(KP_SANITIZE "address,undefined" CACHE STRING "" FORCE)
  endif()
  # Coverage for the fuzzer in every object; the fuzzer's own main only in
  # the fuzz programs (kp_fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KP_SANITIZE)
  add_compile_options(-fsanitize=${KP_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KP_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT KP_FUZZ)
    # One shared sanitizer runtime for programs and modules alike, so that
    # modules link without undefined names and share the program's runtime.
    # (Fuzz programs link their runtime statically; they load no modules.)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _kp_asan_rt OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_kp_rt_dir "${_kp_asan_rt}" DIRECTORY)
    add_link_options(-shared-libsan -Wl,-rpath,${_kp_rt_dir})
  endif()
  if(KP_SANITIZE MATCHES "undefined")
    # A report of undefined behaviour fails the test that met it. Null
    # arguments stay recoverable so that cmake/ubsan-suppressions.txt can
    # name the one report in Qt's headers; the scripts halt on all others.
    add_compile_options(-fno-sanitize-recover=undefined -fsanitize-recover=nonnull-attribute)
    # Symbols are hidden per module, so each module has its own type data for
    # the same interface; the dynamic-type checks (vptr, and clang's function
    # type check on entry points found by name) would take those for
    # different types.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      add_compile_options(-fno-sanitize=function,vptr)
    else()
      add_compile_options(-fno-sanitize=vptr)
    endif()
  endif()
endif()

# kp_no_undefined(<target>): a shared library links only with every name it
# uses defined. Not in the fuzz build, whose sanitizer runtime is linked
# into the fuzz programs alone (a library finds it there when loaded).
function(kp_no_undefined target)
  if(NOT KP_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# kp_fuzz(<name> SOURCES ... [LIBS ...])
# A fuzz target: tests/fuzz/<name>.cpp defines LLVMFuzzerTestOneInput (and
# may define LLVMFuzzerInitialize). Its seed inputs are tests/fuzz/corpus/<name>/,
# saved inputs that once failed are tests/fuzz/crashes/<name>/.
# With KP_FUZZ it is a libFuzzer program in build/fuzz/; without, an ordinary
# test that replays every seed and every saved input.
function(kp_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  set(_corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(_crashes ${CMAKE_SOURCE_DIR}/tests/fuzz/crashes/${name})
  if(KP_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp)
    add_test(NAME ${name} COMMAND ${name} ${_corpus} ${_crashes})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 LABELS fuzz)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY KP_FUZZ_TARGETS ${name})
endfunction()
