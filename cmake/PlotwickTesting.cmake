# plotwick_add_test(NAME SOURCES src... LIBS lib...)
# One GoogleTest executable, registered with CTest test by test. Tests run from the
# source tree's tests/data through PLOTWICK_TEST_DATA so that a clone alone suffices.
include(GoogleTest)
find_package(GTest REQUIRED)

function(plotwick_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES PLOTWICK_FAULT_INJECTION ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          plotwick_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        PLOTWICK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# plotwick_add_qt_test(NAME SOURCES src... LIBS lib...)
# One Qt Test executable on the offscreen platform, so that no display is needed.
function(plotwick_add_qt_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON PLOTWICK_FAULT_INJECTION ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test plotwick_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        PLOTWICK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
