# vorn_add_qtest(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [LABELS ...])
# A QtTest executable registered with CTest; runs offscreen, with its own HOME and XDG folders.
# VORN_ROOT=/ keeps the paths of a test that names no root of its own where they are, instead of
# under the install prefix.
function(vorn_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  if(VORN_SANITIZE)
    # A sanitized build runs several times slower.
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 4")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  file(MAKE_DIRECTORY ${home})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VORN_ROOT=/;HOME=${home};XDG_CONFIG_HOME=${home}/.config;VORN_BUILD_DIR=${CMAKE_BINARY_DIR};VORN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
