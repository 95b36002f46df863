# Declares one test executable: every test is built and registered the same way.
#   kvcps_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=value ...])
include(GoogleTest)
function(kvcps_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    KVCPS_STAGE_DIR="${KVCPS_STAGE_DIR}"
    KVCPS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KVCPS_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}" DISCOVERY_TIMEOUT 60)
endfunction()
