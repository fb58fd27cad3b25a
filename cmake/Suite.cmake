# One helper to add a library and one to add a test executable, so that every
# target gets the same warnings and the test registration stays uniform.

function(suite_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# suite_add_library(name SOURCES ... [QT])
function(suite_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(suite::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  suite_warnings(${name})
endfunction()

# suite_add_test(name SOURCES ... LINKS ... [GUI] [XVFB])
# GUI tests run on the offscreen platform; XVFB tests need a real X server
# (OpenGL does not work offscreen) and are skipped when xvfb-run is missing.
function(suite_add_test name)
  cmake_parse_arguments(ARG "GUI;XVFB" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Tests include the forms' generated headers from the libraries they test.
  set_target_properties(${name} PROPERTIES AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT ARG_GUI AND NOT ARG_XVFB)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    SUITE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    SUITE_SAMPLE_DATA="${PROJECT_SOURCE_DIR}/data")
  suite_warnings(${name})
  if(ARG_XVFB)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS xvfb ENVIRONMENT "QT_QPA_PLATFORM=xcb")
  elseif(ARG_GUI)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
