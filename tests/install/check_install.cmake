# Installs the build folder's components into WORK_DIR, one prefix each, and checks the files.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DGUI=ON|OFF -DHELP_BESIDE_PROGRAM=ON|OFF
#         -DBINDIR=... -DDATADIR=... -DMANDIR=... -DZSH_COMPLETION_DIR=... -P check_install.cmake

cmake_minimum_required(VERSION 3.16)

set(cli_files
  ${BINDIR}/meshwright-cli
  ${MANDIR}/man1/meshwright-cli.1.gz
  ${DATADIR}/bash-completion/completions/meshwright-cli
  ${ZSH_COMPLETION_DIR}/_meshwright-cli
  ${DATADIR}/doc/meshwright-cli/copyright
  ${DATADIR}/doc/meshwright-cli/changelog.gz)
set(cli_optional)
set(gui_files
  ${BINDIR}/meshwright
  ${MANDIR}/man1/meshwright.1.gz
  ${DATADIR}/doc/meshwright/Meshwright_Help.html
  ${DATADIR}/meshwright/translations/meshwright_de.qm
  ${DATADIR}/meshwright/translations/meshwright_en.qm
  ${DATADIR}/doc/meshwright/copyright
  ${DATADIR}/doc/meshwright/changelog.gz
  ${DATADIR}/applications/meshwright.desktop
  ${DATADIR}/mime/packages/meshwright.xml
  ${DATADIR}/icons/hicolor/scalable/apps/meshwright.svg
  ${DATADIR}/icons/hicolor/256x256/apps/meshwright.png
  ${DATADIR}/icons/hicolor/scalable/mimetypes/application-x-meshwright-slt.svg
  ${DATADIR}/icons/hicolor/256x256/mimetypes/application-x-meshwright-slt.png)
set(gui_optional)
if(HELP_BESIDE_PROGRAM)
  list(APPEND gui_files ${BINDIR}/Meshwright_Help.html)
endif()

set(failures 0)
macro(fail)
  message(SEND_ERROR ${ARGN})
  math(EXPR failures "${failures} + 1")
endmacro()

# What a plain install of the desktop program adds: the desktop's caches, each where its tool is
# there to make it (the tools make more files in mime/ than these, which are allowed beside).
set(gui_caches)
foreach(cache IN ITEMS "update-mime-database;mime/mime.cache;mime/application/x-meshwright-slt.xml"
                       "update-desktop-database;applications/mimeinfo.cache"
                       "gtk-update-icon-cache;icons/hicolor/icon-theme.cache")
  list(POP_FRONT cache tool)
  find_program(tool_${tool} ${tool})
  if(tool_${tool})
    foreach(file IN LISTS cache)
      list(APPEND gui_caches ${DATADIR}/${file})
    endforeach()
  endif()
endforeach()

# check_install(NAME COMPONENT|"" FILES... [OPTIONAL FILES...] [STAGED] [CACHES]): installs, then
# wants every file before OPTIONAL and nothing outside both lists. STAGED: as packaging does,
# below DESTDIR with the prefix /usr. CACHES: the desktop's caches are wanted too.
function(check_install name component)
  cmake_parse_arguments(PARSE_ARGV 2 arg "STAGED;CACHES" "" "OPTIONAL")
  if(arg_STAGED)
    set(prefix ${WORK_DIR}/${name}/usr)
    set(args -E env DESTDIR=${WORK_DIR}/${name} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
  else()
    set(prefix ${WORK_DIR}/${name})
    set(args --install ${BUILD_DIR} --prefix ${prefix})
  endif()
  if(component)
    list(APPEND args --component ${component})
  endif()
  if(arg_CACHES)
    list(APPEND arg_UNPARSED_ARGUMENTS ${gui_caches})
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    fail("${name}: cmake ${args} failed (${rc}):\n${out}")
    set(failures ${failures} PARENT_SCOPE)
    return()
  endif()
  file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  foreach(file IN LISTS arg_UNPARSED_ARGUMENTS)
    if(NOT file IN_LIST installed)
      fail("${name}: ${file} is not installed")
    endif()
  endforeach()
  foreach(file IN LISTS installed)
    if(arg_CACHES AND file MATCHES "^${DATADIR}/mime/" AND NOT file MATCHES "^${DATADIR}/mime/packages/")
      continue()
    endif()
    if(NOT file IN_LIST arg_UNPARSED_ARGUMENTS AND NOT file IN_LIST arg_OPTIONAL)
      fail("${name}: ${file} does not belong here")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
check_install(cli cli ${cli_files} OPTIONAL ${cli_optional})
if(GUI)
  check_install(gui gui ${gui_files} OPTIONAL ${gui_optional} CACHES)
  check_install(all "" ${cli_files} ${gui_files} OPTIONAL ${cli_optional} ${gui_optional} CACHES)
  # Staged for a package: no caches, which are the installed system's.
  check_install(staged "" ${cli_files} ${gui_files} OPTIONAL ${cli_optional} ${gui_optional} STAGED)
else()
  # The build without the desktop program installs the command line, whole.
  check_install(all "" ${cli_files} OPTIONAL ${cli_optional})
endif()

# The command line runs without a window system: Qt Core, and nothing that draws.
set(cli ${WORK_DIR}/cli/${BINDIR}/meshwright-cli)
if(EXISTS ${cli})
  file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${cli} RESOLVED_DEPENDENCIES_VAR libraries
       UNRESOLVED_DEPENDENCIES_VAR unresolved)
  if(unresolved)
    fail("meshwright-cli: libraries not found: ${unresolved}")
  endif()
  foreach(library IN LISTS libraries)
    get_filename_component(library ${library} NAME)
    if((library MATCHES "^libQt6" AND NOT library MATCHES "^libQt6Core\\.")
       OR library MATCHES "^lib(X11|xcb|xkbcommon|GL|EGL|OpenGL|wayland)")
      fail("meshwright-cli loads ${library}")
    endif()
  endforeach()
endif()

if(failures)
  message(FATAL_ERROR "${failures} install layout faults")
endif()
message(STATUS "install layout as expected")
