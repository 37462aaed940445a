# Brings a copy of the catalogue up to date with the sources, as mw_update_translations does,
# and checks the copy: a text of the sources the catalogue lacks comes in unfinished, one the
# sources no longer have is marked vanished, and either fails.
#   cmake -DLUPDATE=... -DSOURCE_DIR=... -DSOURCES=a;b -DCATALOGUE=... -DWORK_DIR=... -DTEST=... -P ...
cmake_minimum_required(VERSION 3.16)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(name ${CATALOGUE} NAME)
set(copy ${WORK_DIR}/${name})
file(COPY_FILE ${CATALOGUE} ${copy})
execute_process(COMMAND ${LUPDATE} -silent -I ${SOURCE_DIR} -locations none ${SOURCES} -ts ${copy}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MW_CATALOGUE_TS=${copy} ${TEST}
                        --gtest_filter=Catalogue.EveryEntryIsTranslatedAndInUse
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} is not up to date with the sources: cmake --build BUILD --target "
                      "mw_update_translations brings it up to date; then translate what came in unfinished")
endif()
