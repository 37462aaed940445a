# Build options every target of the project gets, and the helpers that add tests.
#
# Included from the top-level CMakeLists.txt before any target is made, so the compile and link
# options below reach every target of every folder without each one asking for them.

# --- Warnings ------------------------------------------------------------------------------------
# A warning is a fault to fix; MESHWRIGHT_WERROR (CI turns it on) makes it stop the build.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(MESHWRIGHT_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

# Qt's deprecation warnings are on (we never define QT_NO_DEPRECATED_WARNINGS), and API that
# Qt 6.4 or earlier marked deprecated is left out of the headers, so using it fails to compile.
# Qt 6.4 reads QT_DISABLE_DEPRECATED_BEFORE (QT_DISABLE_DEPRECATED_UP_TO only from 6.5 on).
add_compile_definitions(QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# --- The same bytes from every build -------------------------------------------------------------
# mingw-w64's linker writes the time of the link into each program's header; without it two builds
# of one commit make the same programs.
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# --- Sanitizers and fuzzing ----------------------------------------------------------------------
set(MW_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(MESHWRIGHT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MESHWRIGHT_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
  endif()
  # Every object gets the coverage feedback; only the fuzz targets link libFuzzer's main.
  add_compile_options(${MW_SANITIZER_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
elseif(MESHWRIGHT_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "MESHWRIGHT_SANITIZE needs gcc or clang")
  endif()
  add_compile_options(${MW_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# --- Tests ---------------------------------------------------------------------------------------
# A core test runs in well under a second; the limit only stops a hang from holding up the run.
set(MW_CORE_TEST_TIMEOUT 60)
# A GUI test that waits longer than this is stuck on a window nobody answers.
set(MW_GUI_TEST_TIMEOUT 30)

# How a test program names a path of the build machine: as it is, or under wine on drive Z:
# (set by WineTests.cmake), so that it stays right when the test changes its current drive.
if(NOT DEFINED MW_TEST_PATH_PREFIX)
  set(MW_TEST_PATH_PREFIX "")
endif()

# The fixtures of a test (support/TestFiles.h): its folder's data/, and tests/data, which the suites share.
function(mw_test_data name)
  target_compile_definitions(${name} PRIVATE MW_TEST_DATA_DIR="${MW_TEST_PATH_PREFIX}${CMAKE_CURRENT_SOURCE_DIR}/data"
                                             MW_TEST_SHARED_DATA_DIR="${MW_TEST_PATH_PREFIX}${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# One line per test: a GoogleTest executable over the core libraries.
function(mw_add_core_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mw_jobs mw_desktop mw_test_gtest GTest::gtest GTest::gtest_main)
  mw_test_data(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${MW_CORE_TEST_TIMEOUT})
endfunction()

# A Qt Test executable driving real widgets, on the offscreen platform so it needs no display.
function(mw_add_gui_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mw_ui mw_jobs mw_desktop mw_test_qttest Qt6::Test Qt6::Widgets)
  mw_test_data(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                          TIMEOUT ${MW_GUI_TEST_TIMEOUT})
endfunction()

# A libFuzzer target (MESHWRIGHT_FUZZ): its own main from libFuzzer, the sanitizers on.
function(mw_add_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
