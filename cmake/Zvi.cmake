# Shared build rules: every subsystem folder is one static library built from
# the sources it holds, so adding a class means adding its files, nothing more.

function(zvi_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual)
  if(ZVI_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Nearly every file of a window library and of its tests reads the same Qt
# widget headers; with ZVI_PCH they are compiled once per target. Off by
# default: a compile cache cannot keep files built with a precompiled header.
option(ZVI_PCH "Precompile the Qt headers of the window libraries and their tests" OFF)
set(ZVI_BIBLIOTECAS_VENTANAS widgets shell entry bulk exchange masterdata reports)
function(zvi_pch target)
  if(ZVI_PCH)
    target_precompile_headers(${target} PRIVATE
      <QApplication> <QCheckBox> <QComboBox> <QDialog> <QKeyEvent> <QLabel> <QLayout>
      <QLineEdit> <QList> <QPushButton> <QString> <QTimer> <QVariant> <QWidget>)
  endif()
endfunction()

# zvi_subsystem(<name> [DEPS lib...])
function(zvi_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zvi_warnings(${name})
  if(name IN_LIST ZVI_BIBLIOTECAS_VENTANAS)
    zvi_pch(${name})
  endif()
endfunction()

# zvi_test(<name> [VENTANAS] LIBS lib...): one GoogleTest executable from
# tests/<name>/*.cpp. VENTANAS: with the window test fixture, under the
# program's own application object.
function(zvi_test name)
  cmake_parse_arguments(ARG "VENTANAS" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${name})
  add_executable(${exe} ${srcs})
  if(ARG_VENTANAS)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} zvi_testsupport_ventanas zvi_testmain_ventanas)
    zvi_pch(${exe})
  else()
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} zvi_testmain)
  endif()
  target_link_libraries(${exe} PRIVATE zvi_testsupport GTest::gtest GTest::gmock)
  zvi_warnings(${exe})
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZVI_BINARY_DIR=${PROJECT_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60
    DISCOVERY_MODE PRE_TEST)
  # The whole executable once more, in a random order, so that state one test
  # leaks into another shows (the seed is printed for a rerun).
  add_test(NAME ${exe}.barajado COMMAND ${exe} --gtest_shuffle --gtest_brief=1
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${exe}.barajado PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZVI_SOURCE_DIR=${PROJECT_SOURCE_DIR};ZVI_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
