# What every folder's install rules share. Each folder installs its own files into one of two
# components, which are also the two Debian packages (packaging/CMakeLists.txt):
#   cli   the command line: meshwright-cli, its manual page and completions, and the copyright
#         file and change log in share/doc/meshwright-cli
#   gui   the desktop program and all it alone needs: help page, desktop entry, SLT file type,
#         icons, manual page, and its own share/doc/meshwright
# No file lies in both, so the two packages can be installed side by side.

# Debian wants manual pages and change logs compressed, without names or times inside.
if(UNIX)
  find_program(MW_GZIP gzip)
  if(NOT MW_GZIP)
    message(FATAL_ERROR "gzip not found: it compresses the manual pages and change logs")
  endif()
endif()

# mw_install_gzipped(FILE DESTINATION DIR COMPONENT NAME [RENAME NAME.gz])
# Installs FILE, made in the calling folder at configure or build time, as FILE.gz: compressed
# when the build gets to it, so that a FILE made by a custom command is compressed afresh.
# Not on Windows, which has no use for compressed manual pages.
function(mw_install_gzipped file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESTINATION;COMPONENT;RENAME" "")
  if(NOT arg_DESTINATION OR NOT arg_COMPONENT)
    message(FATAL_ERROR "mw_install_gzipped(${file}): DESTINATION and COMPONENT are needed")
  endif()
  get_filename_component(name "${file}" NAME)
  get_filename_component(dir "${file}" DIRECTORY)
  set(gz "${file}.gz")
  # -n: no name or time inside, so the same page makes the same bytes.
  add_custom_command(OUTPUT "${gz}"
    COMMAND "${MW_GZIP}" -9nkf "${name}"
    DEPENDS "${file}"
    WORKING_DIRECTORY "${dir}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "mw_gzip_${arg_COMPONENT}_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${gz}")
  set(rename)
  if(arg_RENAME)
    set(rename RENAME "${arg_RENAME}")
  endif()
  install(FILES "${gz}" DESTINATION "${arg_DESTINATION}" COMPONENT ${arg_COMPONENT} ${rename})
endfunction()
