# zelvin_add_test(<name> SOURCES <files...>)
# A Qt Test executable linked to the program library, run headless by ctest.
function(zelvin_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zelvin zelvin_testsupport Qt6::Test ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # The chat service of every test is a closed port on this machine unless the
  # test starts its own server: no test reaches the network.
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZELVIN_CHAT_HOST=127.0.0.1:9;ZELVIN_CHAT_API_KEY=;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()

# zelvin_add_benchmark(<name> SOURCES <files...>)
function(zelvin_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zelvin benchmark::benchmark ${ARG_LIBS})
endfunction()

# zelvin_add_module(<name> SOURCES <files...> LIBS <libs...>)
# A module of our own, lib<name>.so beside the program, that OwnModule loads
# on first use: the heavy libraries it links stay out of start-up.
function(zelvin_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # Whatever links the program's code finds its modules built.
  add_dependencies(zelvin ${name})
endfunction()
