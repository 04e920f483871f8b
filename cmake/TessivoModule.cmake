# tessivo_library(<name> <folder> [DEPS libs...])
# One static library from every .cpp under <folder> (recursively). Includes are
# written from the source root: #include "platform/rtl/String.h".
function(tessivo_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tessivo_tests(<name> <folder> [DEPS libs...] [SHARDS n])
# One GoogleTest executable from every .cpp under tests/<folder>; each test case
# becomes a ctest entry. In the sanitizer builds the program instead runs in <n> shards
# of its tests (default 4), a ctest entry each: a sanitized program takes a second or
# more to start, which once a test made the suite's run hours long.
function(tessivo_tests name folder)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  if(TESSIVO_SANITIZE OR TESSIVO_TSAN)
    if(NOT ARG_SHARDS)
      set(ARG_SHARDS 4)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(i RANGE ${last})
      # Brief output: a failing shard prints its failures and the sanitizer's report.
      add_test(NAME ${name}.Shard${i}of${ARG_SHARDS} COMMAND ${name} --gtest_brief=1)
      set_tests_properties(${name}.Shard${i}of${ARG_SHARDS} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}"
        TIMEOUT 5400)
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tessivo_soname(<var> <library file>)
# The name the dynamic linker knows <library file> by (its SONAME), for a library the
# platform layer opens the first time it is needed instead of linking it.
function(tessivo_soname var file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT dump MATCHES "SONAME +([^ \t\n]+)")
    message(FATAL_ERROR "no SONAME in ${file}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
