# One line per test: a GoogleTest executable over the core libraries.
function(mw_add_core_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mw_slt mw_lib GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE MW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# A Qt Test executable driving real widgets, on the offscreen platform so it needs no display.
function(mw_add_gui_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mw_ui mw_slt mw_lib Qt6::Test Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE MW_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
