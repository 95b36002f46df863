# Declares one test executable: every test is built and registered the same way.
#   kvcps_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=value ...])
include(GoogleTest)
function(kvcps_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}" DISCOVERY_TIMEOUT 60)
endfunction()
