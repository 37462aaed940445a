# The Windows build's tests run under wine on the build machine (tools/dev.sh test-windows).
#
# Included from the top-level CMakeLists.txt when cross-building for Windows, after Qt is found
# and before any target is made: CMAKE_CROSSCOMPILING_EMULATOR reaches only targets made later.
# It writes wine-env.sh into the build folder (the prefix, the folders of the DLLs the programs
# load) and makes tools/windows/wine-run.sh the emulator, so that plain `ctest` runs every .exe
# under wine and a shell can `. build-windows/wine-env.sh` to run one by hand.

set(MESHWRIGHT_WINE_PREFIX "" CACHE PATH
    "wine prefix the tests run in (tools/windows/setup-wine.sh makes one); empty: tests not run")
if(NOT MESHWRIGHT_WINE_PREFIX OR CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

find_program(MW_WINE NAMES wine64 wine PATHS /usr/lib/wine DOC "wine for 64-bit programs")
find_program(MW_WINESERVER NAMES wineserver PATHS /usr/lib/wine DOC "wine's server")
if(NOT MW_WINE OR NOT MW_WINESERVER)
  message(FATAL_ERROR "wine not found: install wine64, or set MW_WINE and MW_WINESERVER")
endif()

# mw_windows_path(OUT UNIX_PATH): the path as the programs see it; wine maps / to drive Z:.
function(mw_windows_path out path)
  string(REPLACE "/" "\\" path "${path}")
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# Qt's DLLs, and the compiler's run-time DLLs they and the programs load.
get_target_property(mw_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(mw_qt_bin "${mw_qt_core_dll}" DIRECTORY)
set(mw_dll_dirs "${mw_qt_bin}")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE mw_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${mw_dll}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
  endif()
  get_filename_component(mw_dll "${mw_dll}" REALPATH)
  get_filename_component(mw_dll_dir "${mw_dll}" DIRECTORY)
  list(APPEND mw_dll_dirs "${mw_dll_dir}")
endforeach()
list(REMOVE_DUPLICATES mw_dll_dirs)
set(mw_winepath)
foreach(dir IN LISTS mw_dll_dirs)
  mw_windows_path(dir "${dir}")
  list(APPEND mw_winepath "${dir}")
endforeach()

file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/wine-env.sh" @ONLY CONTENT
"# Written by CMake (cmake/WineTests.cmake): the environment the Windows programs run in.
export WINEPREFIX='@MESHWRIGHT_WINE_PREFIX@'
export WINEARCH=win64
export WINEDEBUG=-all
# No debugger on a crash (it would wait for minutes), no prompts to install Mono or Gecko.
export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d'
# Semicolons separate the folders, as in a CMake list; the quotes keep the backslashes.
export WINEPATH='@mw_winepath@'
export MW_WINE='@MW_WINE@'
export MW_WINESERVER='@MW_WINESERVER@'
")
# Paths compiled into the tests name the build machine's files through drive Z:.
set(MW_TEST_PATH_PREFIX "Z:")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tools/windows/wine-run.sh"
    "${CMAKE_BINARY_DIR}/wine-env.sh")
