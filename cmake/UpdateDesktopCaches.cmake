# Run by `cmake --install` after the desktop program's files are in place (app/CMakeLists.txt):
# brings the caches up to date from which the desktop reads the SLT file type, the desktop entry
# and the icons, in the prefix installed into, so that file managers open SLT files with the
# program at once. A staged install (DESTDIR set, as cpack and Debian's packaging do) leaves
# them alone: there the caches belong to the system the package is installed on, whose
# triggers update them then.
#   MW_DATADIR  the data folder: relative to the prefix, or absolute

if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${MW_DATADIR}")
  set(mw_share "${MW_DATADIR}")
else()
  set(mw_share "${CMAKE_INSTALL_PREFIX}/${MW_DATADIR}")
endif()

# TOOL FOLDER ARGUMENTS...: what each cache is made with, and from where.
foreach(cache IN ITEMS "update-mime-database;mime" "update-desktop-database;applications;-q"
                       "gtk-update-icon-cache;icons/hicolor;-q;-t;-f")
  list(POP_FRONT cache tool folder)
  find_program(mw_tool_${tool} ${tool})
  if(NOT mw_tool_${tool})
    message(STATUS "${tool} not found: run it on ${mw_share}/${folder} once it is installed")
    continue()
  endif()
  execute_process(COMMAND ${mw_tool_${tool}} ${cache} "${mw_share}/${folder}"
                  RESULT_VARIABLE mw_rc OUTPUT_VARIABLE mw_out ERROR_VARIABLE mw_out)
  if(mw_rc EQUAL 0)
    message(STATUS "Updated: ${mw_share}/${folder} (${tool})")
  else()
    message(WARNING "${tool} ${mw_share}/${folder} failed (${mw_rc}): ${mw_out}")
  endif()
endforeach()
